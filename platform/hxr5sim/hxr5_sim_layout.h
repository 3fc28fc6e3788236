// The records that the simulated driver keeps in shared memory: one bus
// object per bus (the present cards) and one object per card (profile,
// register file, mailbox FIFOs, interrupts, faults, trace, flash and frame
// memory). Every process maps them the same way; all fields are guarded by
// the object's lock except the atomics, which are futex words. A build only
// opens objects of its own layout version.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

constexpr uint32_t kHXR5SimLayoutVersion = 7;
constexpr uint32_t kHXR5SimBusMagic = 0x48585342;   // "HXSB"
constexpr uint32_t kHXR5SimCardMagic = 0x48585343;  // "HXSC"

// Slots of a bus; a driver interface opens indexes 0..31.
constexpr uint32_t kHXR5SimMaxCards = 32;
constexpr uint32_t kHXR5SimInterruptKinds = 41;
// Registers 0 .. kHXR5SimDenseRegisters-1 are stored densely (the register
// window maps them); the others in an open-addressed table.
constexpr uint32_t kHXR5SimDenseRegisters = 16384;
constexpr uint32_t kHXR5SimMaxFaults = 16;
constexpr uint32_t kHXR5SimMaxOpeners = 32;
constexpr uint32_t kHXR5SimVirtualDataSlots = 16;
constexpr uint32_t kHXR5SimVirtualDataBytes = 4096;
constexpr uint32_t kHXR5SimAutoCirculateChannels = 32;
// Frames of a ring that keep a time stamp (from its first frame on).
constexpr uint32_t kHXR5SimRingStampFrames = 512;
// Frames whose playout time codes are kept for the captures that read them.
constexpr uint32_t kHXR5SimFrameTimeCodeSlots = 64;
constexpr uint32_t kHXR5SimTimeCodeBytes = 27 * 12;  // 27 RP188 triples by time-code index
// Bytes of each request kept by the trace: the largest record (1136).
constexpr uint32_t kHXR5SimTraceRequestBytes = 1136;

// Storage of a process-shared robust mutex (see HXR5SimMutex).
struct HXR5SimMutexStorage {
    alignas(8) uint8_t bytes[64];
};

struct HXR5SimBusSlot {
    uint32_t present;  // 1 while the card is on the bus
    uint32_t reserved;
    uint64_t cardUid;     // the card's identity, never reused on a bus
    char objectName[96];  // the card's shared-object name, NUL-terminated
    char instanceID[96];  // the device instance ID the driver's interface reports
};

struct HXR5SimBusShared {
    std::atomic<uint32_t> magic;  // kHXR5SimBusMagic once set up
    uint32_t layoutVersion;
    HXR5SimMutexStorage lock;
    uint64_t nextUid;                        // uid of the next card
    std::atomic<uint32_t> generation;        // raised at every add and remove
    std::atomic<uint32_t> destroyed;         // 1 once the bus was taken down; open it anew by name
    HXR5SimBusSlot slots[kHXR5SimMaxCards];  // by slot number; members are the present slots in order
};

// The card's identity as the driver reports it.
struct HXR5SimProfileRecord {
    char preset[32];          // preset name
    uint32_t deviceID;        // register 50
    uint32_t driverVersion;   // virtual register 10000, packed
    uint32_t serialWords[4];  // registers 54 to 57
    uint32_t serialDelayMs;   // the serial registers read 0 until this long after creation
    uint16_t pciVendor;
    uint16_t pciDevice;
    uint32_t pciSubsystem;
    uint32_t slot;         // bus slot
    uint32_t mailboxBase;  // byte address of the mailbox register block
    uint32_t flashID;      // what the flash identification command answers (low 24 bits)
    uint32_t reserved;
    char firmwareDate[16];      // "yyyy/mm/dd"
    char firmwareTime[16];      // "hh:mm:ss"
    uint8_t bitFileInfo[1108];  // what the bitfile-information request answers
    uint8_t pad[4];
};

struct HXR5SimFifoShared {
    uint64_t head;                      // words taken out since creation
    uint64_t tail;                      // words put in since creation
    uint64_t wordsOffset;               // of the word ring, from the object's start
    uint32_t depth;                     // words the ring holds
    std::atomic<uint32_t> changes;      // futex word: raised at every put, take, clear and finished copy
    uint64_t cleared;                   // words discarded by clears
    std::atomic<uint32_t> wordWaiters;  // threads waiting for words, in any process
    std::atomic<uint32_t> roomWaiters;  // threads waiting for room, in any process
    std::atomic<uint32_t> putter;       // process copying a block in behind the tail now (0: none)
    std::atomic<uint32_t> taker;        // process copying a block out from the head now (0: none)
    uint32_t clears;                    // raised at every clear
    uint32_t reserved;
    uint64_t takeFrom;     // the first word of the take on its way (while taker is set)
    uint64_t putterStart;  // start time of the putter's process (HXR5SimProcess::StartTime), 0: unknown
    uint64_t takerStart;   // the same for the taker
};

struct HXR5SimInterruptShared {
    uint32_t enabled[kHXR5SimInterruptKinds];
    uint32_t count[kHXR5SimInterruptKinds];         // interrupts delivered, wraps
    uint64_t tickPeriodNs[kHXR5SimInterruptKinds];  // 0: no ticker
    uint64_t tickStartNs[kHXR5SimInterruptKinds];   // steady-clock time the ticker started
    uint64_t ticksApplied[kHXR5SimInterruptKinds];  // ticks already delivered
    std::atomic<uint32_t> sequence;                 // futex word: raised at every interrupt and ticker change
    uint32_t reserved;
};

// What a fault applies to.
enum HXR5SimFaultKind : uint32_t {
    kHXR5SimFaultNone = 0,
    kHXR5SimFaultRegister = 1,       // key: register number (reads, writes and batch entries)
    kHXR5SimFaultControlCode = 2,    // key: control code
    kHXR5SimFaultMessage = 3,        // key: message kind FourCC
    kHXR5SimFaultOpen = 4,           // key unused: opens of this card fail
    kHXR5SimFaultRegisterWrite = 5,  // key: register number (writes and batch writes only)
};

struct HXR5SimFault {
    uint32_t kind;  // HXR5SimFaultKind
    uint32_t key;
    uint32_t error;      // the error number the failing call returns
    uint32_t remaining;  // 0: every time; n: the next n times, then the fault is gone
};

struct HXR5SimOpener {
    uint32_t pid;        // 0: free
    uint32_t handles;    // handles that process holds
    uint32_t exclusive;  // of them, opened without sharing
    uint32_t reserved;
};

struct HXR5SimVirtualData {
    uint32_t used;
    uint32_t tag;
    uint32_t byteCount;
    uint32_t reserved;
    uint8_t bytes[kHXR5SimVirtualDataBytes];
};

// One AutoCirculate ring, by crosspoint (see HXR5SimAutoCirculate).
struct HXR5SimAutoCirculateChannel {
    uint32_t state;  // 0 idle, 1 initialised, 2 running, 3 paused
    uint32_t lastCommand;
    uint32_t commands;      // records taken for this channel
    uint32_t startFrame;    // first frame of the ring, from the init
    uint32_t endFrame;      // last frame of the ring, from the init
    uint32_t audioSystem;   // the init's audio-system word (8: none)
    uint32_t channels;      // the init's audio channel count (1 on the short init)
    uint32_t activeFrame;   // the ring's current frame: its first once started
    uint64_t startTime;     // of a start at a time; 0 for a start now
    int64_t prerolled;      // pre-rolled frames not yet passed (each passing frame uses one up)
    uint32_t flushes;       // since the init
    uint32_t stopsIgnored;  // stops taken while the ignore-stop fault stood
    uint64_t processed;     // frames passed while running, since the init
    uint64_t dropped;       // passed frames with no frame to play (output) or no free frame (input)
    uint64_t bufferLevel;   // frames waiting: captured, not yet taken (input); ready to play (output)
    uint64_t lastFrameNs;   // clock time at which the active frame became active (0: none yet)
    uint64_t frameNs[kHXR5SimRingStampFrames];  // per frame from the first: when it last became active
};

// The output time codes the last playout transfer of a frame carried; slot
// frame % kHXR5SimFrameTimeCodeSlots (see HXR5SimTransfer).
struct HXR5SimFrameTimeCodes {
    uint32_t used;   // 1 once a playout wrote the frame
    uint32_t frame;  // the frame they belong to
    uint8_t codes[kHXR5SimTimeCodeBytes];
};

struct HXR5SimTraceEntry {
    uint64_t sequence;  // 1, 2, 3, ... over the card's life
    uint32_t pid;
    uint32_t controlCode;
    uint32_t inSize;
    uint32_t outSize;
    uint32_t bytesReturned;
    uint32_t error;
    uint32_t detail;  // register number, message kind or record id, by record
    uint32_t reserved;
    uint8_t request[kHXR5SimTraceRequestBytes];  // the request's first bytes
};

// The card's NOR flash and its two front ends: the flash controller behind
// registers 58-61 and the AXI SPI core (HXR5SimFlash).
constexpr uint32_t kHXR5SimSpiFifoBytes = 256;
struct HXR5SimFlashShared {
    uint32_t status;       // NOR status: bit 0 busy, 1 write enable latch, 2-4 block protect, 7 status write protect
    uint32_t busyLeft;     // status reads left before the running erase or program ends
    uint32_t busyReads;    // status reads an erase, program or status write stays busy
    uint32_t sectorBytes;  // erase sector of the chip
    uint32_t stuckController;  // 1: the controller's busy bit never clears (fault)
    uint32_t stuckSpi;         // 1: the SPI NOR's write-in-progress bit never clears (fault)
    uint32_t erases;           // sectors erased
    uint32_t programs;         // pages programmed
    uint32_t refused;          // erases and programs refused (no write enable, or protected)
    uint32_t pageWords;        // DIN writes since the last page program
    uint32_t page[64];         // the controller's page buffer (DIN writes)
    // The AXI SPI core.
    uint32_t spiPresent;  // 1: the core answers at its registers
    uint32_t spiControl;
    uint32_t spiSelect;  // bit 0: 1 releases the flash
    uint32_t txCount;
    uint32_t rxHead;
    uint32_t rxCount;
    uint32_t spiLost;  // bytes lost to a full FIFO
    uint8_t tx[kHXR5SimSpiFifoBytes];
    uint8_t rx[kHXR5SimSpiFifoBytes];
    uint8_t spiID[8];  // what 0x9F answers (six bytes)
    // The SPI transaction while the flash is selected.
    uint32_t spiBytes;      // bytes shifted in this transaction
    uint32_t spiCommand;    // its first byte
    uint64_t spiAddress;    // 4-byte address of the command
    uint32_t spiPageCount;  // page program: bytes taken (the page buffer wraps at 256)
    uint8_t spiPage[256];   // page program: the bytes by their position in the page
    uint32_t spiTransactions;
    uint32_t spiLargestTransfer;  // most bytes shifted with one inhibit release
};

// Reconfiguration of a card whose design takes partial bitstreams.
struct HXR5SimDesignShared {
    uint32_t userID;        // the running design's UserID (0: not reconfigurable)
    uint32_t cleared;       // 1 after a clear bitstream, until a partial one
    uint32_t baseDeviceID;  // the device of the base design
    uint32_t reserved;
};

struct HXR5SimCardShared {
    std::atomic<uint32_t> magic;  // kHXR5SimCardMagic, written last at creation
    uint32_t layoutVersion;
    uint64_t objectSize;
    uint64_t cardUid;
    uint64_t createdNs;  // steady clock
    HXR5SimMutexStorage lock;
    std::atomic<uint32_t> removed;  // 1 after a hot remove: every handle call fails
    uint32_t exclusiveOpen;         // 1: an open that is not shared fails while any other is open
    uint32_t shortP2PReply;         // 1: the peer-to-peer target reply is one byte short
    uint32_t ignoreStop;            // 1: AutoCirculate stops are taken and leave the ring running
    uint32_t farSidePid;            // the process whose bridge serves the far side, 0 when none
    uint32_t traceEnabled;
    HXR5SimProfileRecord profile;

    // Register file.
    uint64_t denseValuesOffset;    // u32 values of registers 0 .. kHXR5SimDenseRegisters-1 (page aligned)
    uint64_t denseReadOnlyOffset;  // u32 masks of bits a write leaves alone
    uint64_t denseHooksOffset;     // u16 hook numbers
    uint64_t sparseOffset;         // HXR5SimSparseRegister table
    uint32_t sparseCapacity;       // a power of two
    uint32_t sparseUsed;

    HXR5SimFifoShared toCard;  // host to far side (the host's send FIFO)
    HXR5SimFifoShared toHost;  // far side to host (the host's receive FIFO)
    uint32_t lastControl;      // last value written to the mailbox control register
    uint32_t controlWrites;

    HXR5SimInterruptShared interrupts;

    HXR5SimFault faults[kHXR5SimMaxFaults];
    HXR5SimOpener openers[kHXR5SimMaxOpeners];

    uint32_t mailboxLockPid;  // holder of the mailbox lock, 0 when free
    uint32_t flashBank;       // bank register of the flash controller
    uint32_t bitstreamLoads;  // 'btst' requests that carried data
    uint32_t bitstreamFlags;  // flags of the last 'btst'
    uint32_t bitstreamBytes;  // byte count of the last load
    uint32_t streamMessages;  // 'stch' messages taken
    uint32_t lastStreamCommand;
    uint32_t lastStream;

    HXR5SimVirtualData virtualData[kHXR5SimVirtualDataSlots];
    HXR5SimAutoCirculateChannel autoCirculate[kHXR5SimAutoCirculateChannels];
    uint32_t autoCirculateRecords;  // AutoCirculate requests taken
    uint32_t reserved2;

    uint64_t traceOffset;  // HXR5SimTraceEntry ring
    uint32_t traceCapacity;
    uint32_t reserved3;
    uint64_t traceNext;  // sequence of the next entry

    uint64_t flashOffset;  // flash contents (page aligned)
    uint64_t flashSize;
    uint64_t frameMemoryOffset;  // frame memory (page aligned)
    uint64_t frameMemorySize;

    uint64_t lutMemoryOffset;  // LUT tables (HXR5SimLutMemory)
    uint32_t lutVersion;       // the register layout of the LUT controls: 3, 2, else the first one
    uint32_t lutCount;         // LUTs the card has (at most 8)

    HXR5SimFlashShared flash;
    HXR5SimDesignShared design;

    HXR5SimFrameTimeCodes frameTimeCodes[kHXR5SimFrameTimeCodeSlots];
    uint32_t transfers;  // 'xfer' messages that moved a frame
    uint32_t reserved4;
};

struct HXR5SimSparseRegister {
    uint32_t number;
    uint32_t value;
    uint32_t readOnly;  // bits a write leaves alone
    uint16_t hook;
    uint16_t used;  // 1 once the slot holds a register
};

static_assert(std::atomic<uint32_t>::is_always_lock_free);
static_assert(sizeof(std::atomic<uint32_t>) == 4);
static_assert(sizeof(HXR5SimSparseRegister) == 16);
