/*
 * Stamps the header with the transfer-status type and size and zeroes every payload word.
 */
#include "hxr5_auto_circulate_transfer_status.h"

HXR5AutoCirculateTransferStatus::HXR5AutoCirculateTransferStatus()
    : fHeader(HXR5_TYPE_AC_TRANSFER_STATUS, kSize), fWords32{0, 0, 0, 0, 0}, fWord256(0), fWord264(0) {}
