// HXR5SimRegisterHooks: the registers of a simulated card whose reads or
// writes do more than store a value: the mailbox block, the serial words,
// the line counter and status registers, the flash controller, and the
// driver's mailbox-lock and stream-ownership virtual registers. A cell names
// its hook by number; the table of hooks is code, one entry per number, so a
// new behaviour is a new number and entry. Hooks run with the card's lock held.
#pragma once

#include <cstdint>

#include "hxr5_register_names.h"

class HXR5SimCard;

enum HXR5SimHookNumber : uint16_t {
    kHXR5SimHookNone = 0,
    kHXR5SimHookMailboxWrite,    // WrData: a write puts the word into the host's send FIFO
    kHXR5SimHookMailboxRead,     // RdData: a read takes a word from the host's receive FIFO
    kHXR5SimHookMailboxStatus,   // Status: bit 0 receive FIFO empty, bit 1 send FIFO full
    kHXR5SimHookMailboxControl,  // Control: bit 0 clears the send FIFO, bit 1 the receive FIFO
    kHXR5SimHookSerial,          // serial words: 0 until the profile's delay has passed
    kHXR5SimHookLineCount,       // line counter: moves with time
    kHXR5SimHookFieldStatus,     // status registers holding field-ID bits: tickers are brought up to date
    kHXR5SimHookFlashControl,    // flash command register: commands act on the flash contents, busy bit
    kHXR5SimHookMailboxLockAcquire,
    kHXR5SimHookMailboxLockRelease,
    kHXR5SimHookMailboxLockAbort,
    kHXR5SimHookStreamCode,        // a write asks for the stream; refused while another live process owns it
    kHXR5SimHookStreamRelease,     // a write of the owner's process id gives the stream back
    kHXR5SimHookStreamForceCode,   // forced owner: code
    kHXR5SimHookStreamForcePid,    // forced owner: process id
    kHXR5SimHookReferenceAcquire,  // 0 clears the reference count, 1 adds one
    kHXR5SimHookReferenceRelease,  // 1 takes one away
    kHXR5SimHookLut10Bit,          // 10-bit LUT registers: the tables selected for host access
    kHXR5SimHookLutWindow,         // 12-bit LUT window: the table of the selected page
    kHXR5SimHookFlashDataIn,       // flash data in: fills the controller's page buffer
    kHXR5SimHookSpiControl,        // AXI SPI core: control (FIFO resets, inhibit)
    kHXR5SimHookSpiStatus,         // AXI SPI core: FIFO status
    kHXR5SimHookSpiTransmit,       // AXI SPI core: transmit FIFO
    kHXR5SimHookSpiReceive,        // AXI SPI core: receive FIFO
    kHXR5SimHookSpiSelect,         // AXI SPI core: slave select
    kHXR5SimHookCount
};

struct HXR5SimRegisterHook {
    const char* name;
    // Either may be null (the cell then behaves as plain storage). read may
    // replace the raw value before mask and shift; write gets the value the
    // cell would hold after the write (mask and read-only bits applied) and
    // may clear `store` to keep the old one. Both return 0 or an error number.
    // With both set, the value lives behind the hook: a write's merge starts
    // from what read gives.
    uint32_t (*read)(HXR5SimCard& card, uint32_t number, uint32_t& raw);
    uint32_t (*write)(HXR5SimCard& card, uint32_t number, uint32_t merged, bool& store);
};

class HXR5SimRegisterHooks {
public:
    // The hook of a number; the empty hook for kHXR5SimHookNone and unknown numbers.
    static const HXR5SimRegisterHook& Get(uint16_t number);
};

// Register numbers that the hooks and profiles use and that have no name of
// their own among the card's registers (hxr5_register_names.h, whose names
// the simulator uses for all others).
enum HXR5SimRegister : uint32_t {
    kHXR5SimRegSerial54 = 54,
    kHXR5SimRegSerial57 = 57,
    kHXR5SimRegReady = 83,
    kHXR5SimRegSDIReceivers = 2048,  // 8 per input: status, CRC counts, frame counts, reference counts
    kHXR5SimRegWebAddress = 14080,
    kHXR5SimRegIPFlashAccess = kRegIPFlashAccess,
    kHXR5SimRegIPState = 0x40004,
    kHXR5SimRegIPReady = 0x40005,
    kHXR5SimRegIPValid = 0x4000C,
};

// Word offsets of the mailbox registers from the block's base register (byte base / 4).
constexpr uint32_t kHXR5SimMailboxWrData = 0;
constexpr uint32_t kHXR5SimMailboxRdData = 2;
constexpr uint32_t kHXR5SimMailboxStatus = 4;
constexpr uint32_t kHXR5SimMailboxControl = 11;
