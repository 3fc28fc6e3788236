// ZOKAutoLock: holds a ZOKLock from construction to destruction, also while an
// exception passes. A null lock makes it do nothing. The lock must outlive it.
#pragma once

#include "zok_lock.h"

class ZOKAutoLock {
public:
    explicit ZOKAutoLock(ZOKLock* lock = nullptr);
    virtual ~ZOKAutoLock();

    ZOKAutoLock(const ZOKAutoLock&) = delete;
    ZOKAutoLock& operator=(const ZOKAutoLock&) = delete;

private:
    ZOKLock* mLock;  // not owned; may be null
};
