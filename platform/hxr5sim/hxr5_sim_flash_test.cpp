// The simulated card's flash through its two front ends and its partial
// reconfiguration: the flash controller's commands, busy bit, bank register,
// write enable and protection; the AXI SPI core's FIFOs, slave select and
// inhibit in front of a NOR whose page program wraps within 256 bytes; the
// stuck-busy faults; and a design that becomes another device after a clear
// and a partial bitstream.
#include "hxr5_sim_flash.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "hxr5_bitstream_message.h"
#include "hxr5_sim_port_test_support.h"

namespace {

// These numbers are written out here rather than taken from the simulator's headers, so a changed
// register number there shows up as a failure.
constexpr uint32_t kControl = 58;
constexpr uint32_t kAddress = 59;
constexpr uint32_t kDataIn = 60;
constexpr uint32_t kDataOut = 61;

// The AXI SPI core's registers: (0x300000 + byte offset) / 4.
constexpr uint32_t kSpiControl = (0x300000 + 0x60) / 4;
// For example 0x300064 / 4 is register 0xC0019.
constexpr uint32_t kSpiStatus = (0x300000 + 0x64) / 4;
constexpr uint32_t kSpiTransmit = (0x300000 + 0x68) / 4;
constexpr uint32_t kSpiReceive = (0x300000 + 0x6C) / 4;
constexpr uint32_t kSpiSelect = (0x300000 + 0x70) / 4;

// Reads the memory behind both front ends, so it uses up no busy polls. The guard is needed
// because the Locked call expects the card's lock.
std::vector<uint8_t> FlashBytes(HXR5SimCard& card, uint64_t offset, uint32_t count) {
    std::vector<uint8_t> bytes(count);
    HXR5SimCard::Guard guard(card);
    card.ReadFlashLocked(offset, bytes.data(), count);
    return bytes;
}

// Goes round write enable, protection and the AND of a program, so it can set bits as well as
// clear them.
void SetFlashBytes(HXR5SimCard& card, uint64_t offset, const std::vector<uint8_t>& bytes) {
    HXR5SimCard::Guard guard(card);
    card.WriteFlashLocked(offset, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The flash controller of a card without the AXI SPI core (a 32 MiB chip of 64 KiB sectors).
class HXR5SimFlashControllerTest : public HXR5SimPortFixture {
public:
    HXR5SimProfile::Options Options() override {
        HXR5SimProfile::Options options;
        options.preset = "flash-header";
        // The busy count expected by the erase test below is this number.
        options.flashBusyReads = 3;
        return options;
    }
    // A failed assertion returns from this helper only; the test goes on after it.
    void Write(uint32_t number, uint32_t value) { ASSERT_EQ(card->WriteRegister(number, value), 0u); }
    // Reads of register 58 until bit 8 clears; how many showed it set (bounded).
    uint32_t BusyReads() {
        // Reading the register is what makes the busy time pass: with a count of 3 it takes four
        // reads and returns 3. The bound of 100 ends the loop when the busy bit is stuck.
        uint32_t busy = 0;
        while (busy < 100 && (Register(kControl) & 0x100) != 0)
            ++busy;
        return busy;
    }
    // Waits the busy time out and drops the count, so a test that measures it writes the control
    // register itself.
    void Command(uint32_t command) {
        Write(kControl, command);
        BusyReads();
    }
    // Write enable goes first because each command empties the page buffer. The 64 words fill one
    // page of 256 bytes, word i holding firstWord + i.
    void ProgramPage(uint32_t address, uint32_t firstWord) {
        Command(6);
        for (uint32_t i = 0; i < 64; ++i)
            Write(kDataIn, firstWord + i);
        Write(kAddress, address);
        Command(2);
    }
    // The address must be in its register before the command, which puts the word in the data-out
    // register.
    uint32_t ReadWord(uint32_t address) {
        Write(kAddress, address);
        Command(11);
        return Register(kDataOut);
    }
    // The counter belongs to the card's shared state, hence the guard.
    uint32_t Refused() {
        HXR5SimCard::Guard guard(*card);
        return card->Shared().flash.refused;
    }
};

TEST_F(HXR5SimFlashControllerTest, EraseSetsTheSectorTo0xFFAndProgramOnlyClearsBits) {
    SetFlashBytes(*card, 0x20000 - 4, std::vector<uint8_t>(8, 0x00));  // straddles the sectors at 0x10000 and 0x20000
    Command(6);
    Write(kAddress, 0x12345);  // anywhere in the sector
    // Written without Command so that the busy reads are still there to count.
    Write(kControl, 216);
    EXPECT_EQ(BusyReads(), 3u) << "an erase is busy for the profile's reads";
    // 0x1FFFC is the last word of the erased sector; the four zeros after it belong to the next
    // sector and must survive.
    EXPECT_EQ(FlashBytes(*card, 0x1FFFC, 8), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));

    ProgramPage(0x10000, 0xF0F0F0F0);
    EXPECT_EQ(ReadWord(0x10000), 0xF0F0F0F0u);
    // Offset 0xFC is word 63, the last of the page, so this shows that the whole buffer arrived:
    // 0xF0F0F12F.
    EXPECT_EQ(ReadWord(0x100FC), 0xF0F0F0F0u + 63);
    ProgramPage(0x10000, 0x0F0F0F0F);  // over programmed bytes: ANDed
    EXPECT_EQ(ReadWord(0x10000), 0x00000000u);
    // Word 1 of both patterns leaves 0x00000010: only bit 4 is set in both 0xF1 and 0x10, and the
    // other bytes have no bit in common.
    EXPECT_EQ(ReadWord(0x10004), (0xF0F0F0F1u & 0x0F0F0F10u));
}

TEST_F(HXR5SimFlashControllerTest, WritesNeedWriteEnableAndNoProtection) {
    const std::vector<uint8_t> header = FlashBytes(*card, 0, 16);  // the installed bitstream's header
    // If the header were already blank, an erase that wrongly went through would not be noticed
    // below.
    ASSERT_NE(header, std::vector<uint8_t>(16, 0xFF));
    Write(kAddress, 0);
    Command(216);  // no write enable
    EXPECT_EQ(Refused(), 1u);
    EXPECT_EQ(FlashBytes(*card, 0, 16), header);
    // Protection bits (0x1C) keep the flash as it is until a status write clears them.
    Command(6);
    Write(kDataIn, 0x9C);
    Command(1);
    // The helper sends write enable itself, so it is the protection bits alone that refuse this
    // program.
    ProgramPage(0x40000, 0);
    EXPECT_EQ(Refused(), 2u);
    EXPECT_EQ(ReadWord(0x40000), 0xFFFFFFFFu);
    // A status write needs write enable but is not held up by the protection bits, which is how
    // they can be cleared here.
    Command(6);
    Write(kDataIn, 0);
    Command(1);
    ProgramPage(0x40000, 0x11);
    EXPECT_EQ(ReadWord(0x40000), 0x11u);
}

TEST_F(HXR5SimFlashControllerTest, TheBankRegisterPlacesCommandsIn16MiBBanks) {
    Command(6);
    // For the bank command the address register holds the bank number, so 1 here is not a flash
    // address.
    Write(kAddress, 1);
    Command(23);
    Command(22);
    EXPECT_EQ(Register(kDataOut), 1u);
    ProgramPage(0x100, 0xA0);
    // Bank 1 starts at 16 MiB, and the word 0xA0 lies there with its low byte first.
    EXPECT_EQ(FlashBytes(*card, (16u << 20) + 0x100, 4), (std::vector<uint8_t>{0xA0, 0, 0, 0}));
    Command(159);
    EXPECT_EQ(Register(kDataOut), 0x010219u);
}

TEST_F(HXR5SimFlashControllerTest, StuckBusyKeepsBit8Set) {
    {
        HXR5SimCard::Guard guard(*card);
        card->Shared().flash.stuckController = 1;
    }
    // A word read starts no busy time, so the busy bit seen next comes from the fault alone.
    Write(kControl, 11);
    EXPECT_EQ(BusyReads(), 100u) << "still busy after every read";
    // The fault is lifted through the command line tool, which has to reach the same card by the
    // bus name.
    const HXR5SimToolResult off = HXR5SimRunTool(bus.name, "fault 0 flash-busy off");
    ASSERT_EQ(off.exitCode, 0) << off.out;
    EXPECT_EQ(BusyReads(), 0u);
}

// The AXI SPI core of the mailbox card (0x11001400) and its NOR.
class HXR5SimSpiFlashTest : public HXR5SimPortFixture {
public:
    HXR5SimProfile::Options Options() override {
        HXR5SimProfile::Options options;
        options.flashBusyReads = 2;
        return options;
    }
    void Write(uint32_t number, uint32_t value) { ASSERT_EQ(card->WriteRegister(number, value), 0u); }
    // One transaction: the bytes in, as many out (the FIFO's whole answer).
    std::vector<uint8_t> Transaction(const std::vector<uint8_t>& bytes) {
        // Holds the core inhibited and empties both FIFOs, so no bytes of an earlier transaction
        // mix into this one. The bytes must fit the FIFO, since all of them wait there before any
        // is sent.
        Write(kSpiControl, 0x1E6);
        for (uint8_t b : bytes)
            Write(kSpiTransmit, b);
        EXPECT_EQ(Register(kSpiStatus) & 0x5, 0x1u) << "held back while inhibited: rx empty, tx not";
        // Selected while still inhibited, so that lifting the inhibit sends the whole transaction
        // in one go.
        Write(kSpiSelect, 0);
        // The value is 0x86: the inhibit is off, and the two reset bits are masked out because
        // they would discard the bytes just queued.
        Write(kSpiControl, 0x0E6 & ~0x60);
        EXPECT_NE(Register(kSpiStatus) & 0x4, 0u) << "tx empty once shifted";
        // The release is what makes the NOR carry out a program, an erase or a latch change.
        Write(kSpiSelect, 1);
        // Inhibits again without the reset bits, so the answer stays in the receive FIFO.
        Write(kSpiControl, 0x186);
        std::vector<uint8_t> out;
        uint32_t value = 0;
        // The read of an empty FIFO returns an error, which ends the loop.
        while (card->ReadRegister(kSpiReceive, value) == 0)
            out.push_back(static_cast<uint8_t>(value));
        return out;
    }
    // Command byte, then the address most significant byte first: 0x1F40000 goes out as 01 F4 00
    // 00.
    static std::vector<uint8_t> Command(uint8_t command, uint32_t address, std::vector<uint8_t> tail = {}) {
        std::vector<uint8_t> bytes = {command, uint8_t(address >> 24), uint8_t(address >> 16), uint8_t(address >> 8),
                                      uint8_t(address)};
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    }
    uint32_t StatusReadsWhileBusy() {
        uint32_t busy = 0;
        // Element 0 is the answer to the command byte; element 1 is the status. With one status
        // byte per transaction, each round is one poll.
        while (busy < 100 && (Transaction({0x05, 0})[1] & 1) != 0)
            ++busy;
        return busy;
    }
};

TEST_F(HXR5SimSpiFlashTest, IdentifiesAndReadsThroughTheFifos) {
    const std::vector<uint8_t> id = Transaction({0x9F, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(id.size(), 7u);
    // The first byte came out while the command went in, so the identification starts at the
    // second.
    EXPECT_EQ(std::vector<uint8_t>(id.begin() + 1, id.end()),
              (std::vector<uint8_t>{0x01, 0x02, 0x19, 0x4D, 0x00, 0x80}));
    // Above 16 MiB, so the read finds it only if all four address bytes count.
    SetFlashBytes(*card, 0x1F40000, {'Z', 'O', 'K'});
    const std::vector<uint8_t> read = Transaction(Command(0x0C, 0x1F40000, {0, 0, 0, 0}));  // dummy, then 3 bytes
    // One command, four address and four tail bytes; the data follows six bytes that carry none.
    ASSERT_EQ(read.size(), 9u);
    EXPECT_EQ(std::vector<uint8_t>(read.begin() + 6, read.end()), (std::vector<uint8_t>{'Z', 'O', 'K'}));
}

TEST_F(HXR5SimSpiFlashTest, PageProgramWrapsWithinItsPageAndNeedsWriteEnable) {
    // From 0x10F0 only 16 of the 32 bytes fit before the page ends at 0x10FF; the other 16 go to
    // 0x1000.
    std::vector<uint8_t> data(32);
    for (uint32_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(0x40 + i);
    Transaction(Command(0x12, 0x10F0, data));
    EXPECT_EQ(FlashBytes(*card, 0x10F0, 16), std::vector<uint8_t>(16, 0xFF)) << "no write enable";
    // The latch is set when this one-byte transaction is released, so it has to be a transaction
    // of its own.
    Transaction({0x06});
    Transaction(Command(0x12, 0x10F0, data));
    EXPECT_EQ(StatusReadsWhileBusy(), 2u) << "busy for the profile's two status reads";
    EXPECT_EQ(FlashBytes(*card, 0x10F0, 16), std::vector<uint8_t>(data.begin(), data.begin() + 16));
    EXPECT_EQ(FlashBytes(*card, 0x1000, 16), std::vector<uint8_t>(data.begin() + 16, data.end())) << "wrapped";
    EXPECT_EQ(FlashBytes(*card, 0x1100, 1)[0], 0xFF) << "the next page is untouched";
}

TEST_F(HXR5SimSpiFlashTest, SectorEraseCovers256KiBAndBusyIgnoresCommands) {
    SetFlashBytes(*card, 0x3FFFF, {0, 0});  // the last byte of sector 0 and the first of sector 1
    Transaction({0x06});
    // 0x12345 rounds down to 0 with 256 KiB sectors, so the erase ends at 0x3FFFF.
    Transaction(Command(0xDC, 0x12345));
    // This write enable is ignored as well, since the first erase is still running.
    Transaction({0x06});
    Transaction(Command(0xDC, 0x40000));  // while busy: ignored
    // Looking at the memory directly keeps the busy count at 2 for the next check.
    EXPECT_EQ(FlashBytes(*card, 0x3FFFF, 2), (std::vector<uint8_t>{0xFF, 0x00}));
    EXPECT_EQ(StatusReadsWhileBusy(), 2u) << "the first erase's busy time; the second was ignored";
    {
        HXR5SimCard::Guard guard(*card);
        card->Shared().flash.stuckSpi = 1;
    }
    Transaction({0x06});
    // The fault reports busy although no erase is running, so the loop stops at its bound.
    EXPECT_EQ(StatusReadsWhileBusy(), 100u);
}

TEST_F(HXR5SimSpiFlashTest, NothingShiftsWhileTheFlashIsReleased) {
    Write(kSpiControl, 0x1E6);
    Write(kSpiTransmit, 0x9F);
    // Running needs both the inhibit off and select bit 0 clear; here only the first holds.
    Write(kSpiControl, 0x086);  // inhibit off, flash still released
    EXPECT_EQ(Register(kSpiStatus) & 0x5, 0x1u);
    // The select write itself starts the shift; no further control write is needed.
    Write(kSpiSelect, 0);
    EXPECT_EQ(Register(kSpiStatus) & 0x5, 0x4u) << "shifted once selected";
}

// A design of design ID 3, version 1, bitfile ID 3 (TIBU5_2X4K) that takes partial bitstreams.
class HXR5SimReconfigurationTest : public HXR5SimPortFixture {
public:
    HXR5SimProfile::Options Options() override {
        HXR5SimProfile::Options options;
        options.preset = "0x10798403";
        // The UserID the partial bitstreams below are measured against; they must match its upper
        // half, 0x0301.
        options.designUserID = 0x03010300;
        return options;
    }
    // Configuration data whose AXSS write carries the UserID.
    static std::vector<uint8_t> Data(uint32_t userID) {
        // The UserID follows these bytes most significant byte first, 0x03010300 as 03 01 03 00,
        // and filler brings the data to 64 bytes.
        std::vector<uint8_t> bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x99, 0x55, 0x66, 0x30, 0x01, 0xA0, 0x01};
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(uint8_t(userID >> shift));
        bytes.resize(64, 0x20);
        return bytes;
    }
    // Taken by value because the message's buffer is built on the vector's memory, which has to
    // last until the message returns.
    uint32_t Load(std::vector<uint8_t> bytes, uint32_t flags) {
        HXR5BitstreamMessage m(HXR5Buffer(bytes.data(), static_cast<uint32_t>(bytes.size())), flags);
        return HXR5SimTestMessage(*port, handle, m);
    }
    // Each call sends a new status message, so it shows the state at that moment.
    uint32_t StatusWord(uint32_t i) {
        HXR5BitstreamMessage status(HXR5Buffer(), 32);
        EXPECT_EQ(HXR5SimTestMessage(*port, handle, status), 0u);
        return status.fStatus[i];
    }
};

TEST_F(HXR5SimReconfigurationTest, AClearAndAPartialBitstreamMakeAnotherDevice) {
    EXPECT_EQ(StatusWord(3), 0x03010000u) << "design ID and version";
    EXPECT_EQ(Register(195), 0x03010300u);
    EXPECT_EQ(Register(10640), 0x10798403u);
    EXPECT_EQ(Load(Data(0x03010501), 5), uint32_t(EIO)) << "a partial bitstream needs a clear one first";
    ASSERT_EQ(Load(Data(0x03010300), 7), 0u);
    EXPECT_EQ(Register(50), 0x10798403u) << "a clear bitstream alone changes no device";
    // The version byte is 02 where the card has 01. The refusal does not use up the clear, as the
    // later load succeeds without another one.
    EXPECT_EQ(Load(Data(0x03020501), 5), uint32_t(EIO)) << "another design version";
    EXPECT_EQ(Load(std::vector<uint8_t>(64, 0), 5), uint32_t(EIO)) << "no UserID";
    ASSERT_EQ(Load(Data(0x03010501), 5), 0u);
    EXPECT_EQ(Register(50), 0x10798405u) << "DEVICE_ID_TIBU5_OE1";
    EXPECT_EQ(Register(195), 0x03010501u);
    // The clear and the accepted partial count; the three refused loads do not.
    EXPECT_EQ(StatusWord(0), 2u) << "loads taken";
    EXPECT_EQ(Register(10640), 0x10798403u) << "the base design stays";
}

// The same partial load as above, without a clear before it, on a card with no designUserID set:
// here it returns 0 instead of EIO.
TEST(HXR5SimReconfiguration, ACardWithoutThatDesignReportsZero) {
    HXR5SimTestBus bus;
    HXR5SimProfile::Options options;
    options.preset = "0x10798403";
    ASSERT_EQ(bus.Add(options), 0) << bus.error;
    HXR5SimDevicePort port(bus.name);
    HXR5DevicePort::Handle handle = HXR5DevicePort::kInvalidHandle;
    ASSERT_EQ(port.Open(HXR5SimDevicePort::DevicePath(bus.name, 0), false, handle), 0u);
    // Kept in a local so that the bytes outlive the message that uses them.
    std::vector<uint8_t> bytes = HXR5SimReconfigurationTest::Data(0x03010501);
    HXR5BitstreamMessage load(HXR5Buffer(bytes.data(), 64), 5);
    EXPECT_EQ(HXR5SimTestMessage(port, handle, load), 0u) << "taken and counted, nothing changes";
    HXR5BitstreamMessage status(HXR5Buffer(), 32);
    ASSERT_EQ(HXR5SimTestMessage(port, handle, status), 0u);
    EXPECT_EQ(status.fStatus[3], 0u);
    uint32_t device = 0;
    // Read from the card directly rather than through the port, to show that the device ID itself
    // is unchanged.
    EXPECT_EQ(bus.Card(0)->ReadRegister(50, device), 0u);
    EXPECT_EQ(device, 0x10798403u);
    port.Close(handle);
}

}  // namespace
