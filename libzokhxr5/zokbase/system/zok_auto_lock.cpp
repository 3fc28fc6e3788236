#include "zok_auto_lock.h"

ZOKAutoLock::ZOKAutoLock(ZOKLock* lock) : mLock(lock) {
    // A wait without limit always ends with the lock held.
    if (mLock)
        mLock->Lock(ZOKLock::kWaitForever);
}

ZOKAutoLock::~ZOKAutoLock() {
    if (mLock)
        mLock->Unlock();
}
