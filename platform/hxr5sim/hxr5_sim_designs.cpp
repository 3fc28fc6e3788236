/*
 * Maps a (design ID, bitfile ID) pair to a device ID by searching a constant table, with kNoDevice
 * as the answer for pairs it does not hold.
 */
#include "hxr5_sim_designs.h"

#include "hxr5_device_id.h"

namespace {

struct Design {
    uint32_t designID;
    uint32_t bitfileID;
    HXR5DeviceID device;
};

// In ascending order of the pair, design ID first.
constexpr Design kDesigns[] = {
    {1, 0, DEVICE_ID_TIBU5},           {1, 1, DEVICE_ID_TIBU5_8KMK},    {1, 2, DEVICE_ID_TIBU5_8K},
    {1, 3, DEVICE_ID_TIBU5_2X4K},      {1, 4, DEVICE_ID_TIBU5_3DLUT},   {1, 5, DEVICE_ID_TIBU5_OE1},
    {1, 32, DEVICE_ID_TIBU5_8K_MV_TX}, {2, 0, DEVICE_ID_MAGLEN44_8KMK}, {2, 1, DEVICE_ID_MAGLEN44_8K},
    {2, 2, DEVICE_ID_MAGLEN44_2X4K},   {2, 3, DEVICE_ID_MAGLEN44_PLNR}, {3, 3, DEVICE_ID_TIBU5_2X4K},
    {3, 4, DEVICE_ID_TIBU5_3DLUT},     {3, 5, DEVICE_ID_TIBU5_OE1},     {3, 6, DEVICE_ID_TIBU5_OE2},
    {3, 7, DEVICE_ID_TIBU5_OE3},       {3, 8, DEVICE_ID_TIBU5_OE4},     {3, 9, DEVICE_ID_TIBU5_OE5},
    {3, 10, DEVICE_ID_TIBU5_OE6},      {3, 11, DEVICE_ID_TIBU5_OE7},    {3, 12, DEVICE_ID_TIBU5_OE8},
    {3, 13, DEVICE_ID_TIBU5_OE9},      {3, 14, DEVICE_ID_TIBU5_OE10},   {3, 15, DEVICE_ID_TIBU5_OE11},
    {3, 16, DEVICE_ID_TIBU5_OE12},     {3, 17, DEVICE_ID_TAVU_OE1},     {3, 18, DEVICE_ID_TAVU_OE2},
    {3, 19, DEVICE_ID_TAVU_OE3},       {3, 20, DEVICE_ID_TAVU_OE4},     {3, 21, DEVICE_ID_TAVU_OE5},
    {3, 22, DEVICE_ID_TAVU_OE6},       {3, 23, DEVICE_ID_TAVU_OE7},     {3, 24, DEVICE_ID_TAVU_3DLUT},
};

}  // namespace

// Both IDs have to match, since neither decides alone: (1, 6) is not listed, but (3, 6) is
// DEVICE_ID_TIBU5_OE2. Two pairs may also give one device, as (1, 3) and (3, 3) do. The search
// goes row by row, so it does not depend on the table's order.
uint32_t HXR5SimDesigns::DeviceOf(uint32_t designID, uint32_t bitfileID) {
    for (const Design& d : kDesigns)
        if (d.designID == designID && d.bitfileID == bitfileID)
            return uint32_t(d.device);
    return kNoDevice;
}
