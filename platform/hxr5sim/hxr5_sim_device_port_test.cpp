// The simulated driver's port: its interface members are the present cards
// in slot order, several handles share a card, exclusive-open mode and open
// faults refuse, a removed card fails every call, and the device library's
// default port reaches it through the simulator library.
#include "hxr5_sim_device_port.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "hxr5_sim_port_test_support.h"
#include "hxr5_sim_shared_object.h"

namespace {

// The tests change a simulated bus directly, then look at it through the port: they list the
// members, open a device path and read register 50. That register tells cards apart, since the
// presets used here give different values: 0x11001400 by default, 0x10518400 for flash-header and
// 0x10266400 for legacy. The helper below builds the list by asking for index 0, 1, 2 and so on
// until a call fails, so a missing bus and an empty one both give an empty list.
std::vector<HXR5DeviceInterfaceMember> Members(HXR5DevicePort& port) {
    std::vector<HXR5DeviceInterfaceMember> members;
    HXR5DeviceInterfaceMember member;
    while (port.GetInterfaceMember(HXR5_DRIVER_INTERFACE_GUID, static_cast<uint32_t>(members.size()), member) == 0)
        members.push_back(member);
    return members;
}

// The value comes from offset 28 of the record whether or not the call succeeded, so a caller that
// expects a failure checks error and ignores the result. A first argument of 1 makes the record a
// read, and 2 makes it a write.
uint32_t BoardID(HXR5DevicePort& port, HXR5DevicePort::Handle handle, uint32_t& error) {
    std::vector<uint8_t> record = HXR5SimTestRegister(1, 50);
    error = HXR5SimTestSend(port, handle, 0, record);
    return HXR5SimTestGet32(record, 28);
}

TEST(HXR5SimDevicePortTest, MembersArePresentCardsInSlotOrder) {
    HXR5SimTestBus bus;
    HXR5SimDevicePort port(bus.name);
    EXPECT_TRUE(Members(port).empty());
    HXR5SimProfile::Options flash;
    flash.preset = "flash-header";
    // Slot 3 is filled before slot 1, so a list in order of adding would fail the path checks
    // below.
    ASSERT_EQ(bus.Add(flash, 3), 3) << bus.error;
    ASSERT_EQ(bus.Add({}, 1), 1) << bus.error;
    const std::vector<HXR5DeviceInterfaceMember> members = Members(port);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].devicePath, HXR5SimDevicePort::DevicePath(bus.name, 1));
    EXPECT_EQ(members[1].devicePath, HXR5SimDevicePort::DevicePath(bus.name, 3));
    EXPECT_EQ(members[0].instanceID, "PCI\\VEN_5A4B&DEV_1400&SUBSYS_11001400\\HXR5SIM_" + bus.name + "_1");
    HXR5DeviceInterfaceMember other;
    const HXR5Guid otherGuid = {{1}};
    EXPECT_NE(port.GetInterfaceMember(otherGuid, 0, other), 0u) << "another interface has no members";

    uint32_t error = 0;
    HXR5DevicePort::Handle handle;
    // The second member is slot 3, the flash-header card, so the board ID shows that the path led
    // to that card and not to slot 1.
    ASSERT_EQ(port.Open(members[1].devicePath, false, handle), 0u);
    EXPECT_EQ(BoardID(port, handle, error), 0x10518400u);
    EXPECT_EQ(port.Close(handle), 0u);
    EXPECT_EQ(port.Close(handle), uint32_t(EBADF));
    // These are an empty slot, another bus's name, a valid path with one character too many and an
    // empty path. The third shows that the whole slot text has to match, not just its leading
    // digits.
    for (const std::string& path : {HXR5SimDevicePort::DevicePath(bus.name, 2), std::string("/hxr5sim/other/1"),
                                    HXR5SimDevicePort::DevicePath(bus.name, 1) + "x", std::string("")})
        EXPECT_EQ(port.Open(path, false, handle), uint32_t(ENOENT)) << path;
}

// The port keeps its mappings between calls; a card swapped in a slot and a
// bus taken down and made again under its name are still seen as they are.
TEST(HXR5SimDevicePortTest, MappingsKeptBetweenCallsFollowTheBus) {
    HXR5SimTestBus bus;
    HXR5SimDevicePort port(bus.name);
    ASSERT_EQ(bus.Add({}, 0), 0) << bus.error;
    // This call makes the port look at the bus before the changes below, so there is an earlier
    // mapping that could give stale answers.
    ASSERT_EQ(Members(port).size(), 1u);
    uint32_t error = 0;
    HXR5DevicePort::Handle handle;
    ASSERT_EQ(port.Open(Members(port)[0].devicePath, true, handle), 0u);
    EXPECT_EQ(BoardID(port, handle, error), 0x11001400u);
    ASSERT_EQ(port.Close(handle), 0u);

    // The slot is emptied and filled again with another preset. The device path holds just the bus
    // name and slot, so it is the same text for both cards, and the board ID has to tell them
    // apart.
    ASSERT_EQ(bus.bus->RemoveCard(0), 0);
    EXPECT_TRUE(Members(port).empty());
    HXR5SimProfile::Options legacy;
    legacy.preset = "legacy";
    ASSERT_EQ(bus.Add(legacy, 0), 0) << bus.error;
    ASSERT_EQ(port.Open(Members(port)[0].devicePath, true, handle), 0u);
    EXPECT_EQ(BoardID(port, handle, error), 0x10266400u) << "the new card of the slot, not the mapping of the old";
    ASSERT_EQ(port.Close(handle), 0u);

    ASSERT_GT(bus.bus->DestroyAll(), 0);
    EXPECT_TRUE(Members(port).empty());
    // The bus is made again through a second object, as bus.bus belongs to the one taken down.
    // Passing true lets the open succeed although no bus of that name exists now.
    std::unique_ptr<HXR5SimBus> again;
    ASSERT_EQ(HXR5SimBus::Open(bus.name, true, again), 0);
    std::string why;
    HXR5SimBus::Member added;
    HXR5SimProfile::Options flash;
    flash.preset = "flash-header";
    ASSERT_EQ(again->AddCard(flash, 2, added, why), 0) << why;
    ASSERT_EQ(Members(port).size(), 1u) << "the bus made again is mapped anew";
    ASSERT_EQ(port.Open(Members(port)[0].devicePath, true, handle), 0u);
    EXPECT_EQ(BoardID(port, handle, error), 0x10518400u);
    ASSERT_EQ(port.Close(handle), 0u);
    again->DestroyAll();
}

TEST(HXR5SimDevicePortTest, SeveralHandlesShareOneCard) {
    HXR5SimTestBus bus;
    ASSERT_EQ(bus.Add(), 0) << bus.error;
    // Two ports have separate handle tables and mappings, as two processes would, so a value
    // written through one and read through the other must have gone through the shared card.
    HXR5SimDevicePort first(bus.name);
    HXR5SimDevicePort second(bus.name);
    const std::string path = HXR5SimDevicePort::DevicePath(bus.name, 0);
    HXR5DevicePort::Handle a, b, c;
    ASSERT_EQ(first.Open(path, false, a), 0u);
    ASSERT_EQ(first.Open(path, false, b), 0u) << "the scanner reopens a card the daemon holds";
    // Handle numbers are counted per port from 1, so c may equal a. Each handle must go back to
    // the port that gave it out.
    ASSERT_EQ(second.Open(path, false, c), 0u);
    std::vector<uint8_t> write = HXR5SimTestRegister(2, 123, 0x5555);
    ASSERT_EQ(HXR5SimTestSend(first, a, 0, write), 0u);
    std::vector<uint8_t> read = HXR5SimTestRegister(1, 123);
    ASSERT_EQ(HXR5SimTestSend(second, c, 0, read), 0u);
    EXPECT_EQ(HXR5SimTestGet32(read, 28), 0x5555u);
    EXPECT_EQ(first.Close(a), 0u);
    EXPECT_EQ(first.Close(b), 0u);
    EXPECT_EQ(second.Close(c), 0u);
}

TEST(HXR5SimDevicePortTest, ExclusiveModeAndOpenFaultsRefuseOpens) {
    HXR5SimTestBus bus;
    ASSERT_EQ(bus.Add(), 0) << bus.error;
    std::shared_ptr<HXR5SimCard> card = bus.Card(0);
    HXR5SimDevicePort port(bus.name);
    const std::string path = HXR5SimDevicePort::DevicePath(bus.name, 0);
    {
        // The mode is set while the guard is held, and the inner scope releases it before the port
        // opens the card.
        HXR5SimCard::Guard guard(*card);
        card->Shared().exclusiveOpen = 1;
    }
    HXR5DevicePort::Handle held, other, third;
    ASSERT_EQ(port.Open(path, false, held), 0u);
    EXPECT_EQ(port.Open(path, false, other), uint32_t(EBUSY));
    EXPECT_EQ(port.Open(path, true, other), uint32_t(EBUSY)) << "a shared open waits for the exclusive one too";
    ASSERT_EQ(port.Close(held), 0u);
    // With a shared handle open, another shared open succeeds but an exclusive one is refused.
    // Together with the rows above, two opens can coexist in this mode just when both are shared.
    ASSERT_EQ(port.Open(path, true, held), 0u);
    ASSERT_EQ(port.Open(path, true, other), 0u) << "shared opens go together";
    EXPECT_EQ(port.Open(path, false, third), uint32_t(EBUSY));
    // Both handles must be closed before the fault is tried, or the next open could fail with
    // EBUSY instead of the injected ENXIO. The last argument of AddFault is the count: one open
    // fails and the following one succeeds.
    port.Close(held);
    port.Close(other);

    ASSERT_EQ(card->AddFault(kHXR5SimFaultOpen, 0, ENXIO, 1), 0u);
    EXPECT_EQ(port.Open(path, false, held), uint32_t(ENXIO));
    EXPECT_EQ(port.Open(path, false, held), 0u) << "the counted fault is used up";
    port.Close(held);
}

// Hot remove: the handle stays but every call fails; a card added again in
// the slot is a new card.
TEST(HXR5SimDevicePortTest, RemovedCardFailsEveryCallOnItsHandles) {
    HXR5SimTestBus bus;
    ASSERT_EQ(bus.Add(), 0) << bus.error;
    HXR5SimDevicePort port(bus.name);
    const std::string path = HXR5SimDevicePort::DevicePath(bus.name, 0);
    HXR5DevicePort::Handle handle;
    ASSERT_EQ(port.Open(path, false, handle), 0u);
    // The test keeps its own reference to the card, so it can still wait on it and read its uid
    // after the card has left the bus.
    std::shared_ptr<HXR5SimCard> card = port.CardOf(handle);
    ASSERT_EQ(card->WriteRegister(123, 7), 0u);
    // A receive waiting for words ends when the card goes.
    std::thread waiting([&] {
        std::vector<uint8_t> record = HXR5SimTestRegister(1, 123);
        HXR5SimTestSend(port, handle, 0, record);
        // The wait bound is in milliseconds and the argument in nanoseconds, hence the factor of
        // 1000000. The removal, not the timeout, has to end this wait, so ENODEV is expected.
        EXPECT_EQ(card->TakeWords(false, 1, int64_t(kHXR5SimWaitBoundMs) * 1000000, [](const uint32_t*) { return 0u; }),
                  uint32_t(ENODEV));
    });
    // The pause makes it likely that the thread is already waiting when the card goes. The
    // expected result is the same if it is not.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(bus.bus->RemoveCard(0), 0);
    waiting.join();
    uint32_t error = 0;
    BoardID(port, handle, error);
    EXPECT_EQ(error, uint32_t(ENODEV));
    EXPECT_TRUE(Members(port).empty());
    HXR5DevicePort::Handle again;
    EXPECT_EQ(port.Open(path, false, again), uint32_t(ENOENT));
    // Closing still succeeds because the handle is an entry in the port's own table, which
    // outlives the card.
    EXPECT_EQ(port.Close(handle), 0u);

    HXR5SimProfile::Options legacy;
    legacy.preset = "legacy";
    ASSERT_EQ(bus.Add(legacy, 0), 0) << bus.error;
    ASSERT_EQ(port.Open(path, false, again), 0u);
    EXPECT_EQ(BoardID(port, again, error), 0x10266400u);
    // The new card has the same slot and path but the next uid, which is how the port can tell it
    // from the old one.
    EXPECT_EQ(port.CardOf(again)->Uid(), card->Uid() + 1);
    port.Close(again);
}

// An object removed or replaced by name stays mapped in the processes that
// have it, valid as ever, but nobody can reach that card anew: the port takes
// it for a removed card (its handles fail, for the handles of other
// processes too, and it is listed no more), and a card made in its slot
// afterwards opens as the new card. A card whose record is garbled under an
// open handle fails its calls as a damaged one.
TEST(HXR5SimDevicePortTest, ACardWhoseObjectIsGoneByNameIsRemovedAndAGarbledOneDamaged) {
    const struct {
        const char* what;
        std::function<void(HXR5SimTestBus&, const std::string& object)> apply;
        uint32_t error;  // of a call on the handle opened before
        size_t listed;   // members afterwards
    } rows[] = {
        {"the card's object removed",
         [](HXR5SimTestBus&, const std::string& object) { ASSERT_EQ(HXR5SimSharedObject::Remove(object), 0); }, ENODEV,
         0},
        {"the card's object replaced",
         [](HXR5SimTestBus&, const std::string& object) {
             // The size is read before the removal, since the name no longer leads to an object
             // afterwards. The replacement has the same name and size, so neither of these gives
             // it away.
             const int64_t size = HXR5SimSharedObject::SizeOf(object);
             ASSERT_EQ(HXR5SimSharedObject::Remove(object), 0);
             HXR5SimSharedObject stranger;
             ASSERT_EQ(stranger.Create(object, uint64_t(size)), 0);
         },
         ENODEV, 1},
        {"the bus's object removed",
         [](HXR5SimTestBus& bus, const std::string&) {
             ASSERT_EQ(HXR5SimSharedObject::Remove(std::string(HXR5SimBus::kObjectPrefix) + bus.name + ".bus"), 0);
         },
         ENODEV, 0},
        {"the card's record garbled",
         [](HXR5SimTestBus&, const std::string& object) {
             HXR5SimSharedObject mapped;
             ASSERT_EQ(mapped.Open(object), 0);
             // The name still leads to the same object, so both ports see the damaged bytes
             // through their existing mappings. That is why this row expects EBADMSG and a listed
             // card, not ENODEV.
             std::memset(mapped.Address(), 0x5A, 64);
         },
         EBADMSG, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        HXR5SimTestBus bus;
        HXR5SimProfile::Options small;
        small.frameMemorySize = 65536;
        small.flashSize = 65536;
        ASSERT_EQ(bus.Add(small, 0), 0) << bus.error;
        // The object's name is taken now because one row removes the bus's object, through which
        // the name is found.
        const std::string object = bus.bus->Members().at(0).objectName;
        HXR5SimDevicePort port(bus.name), other(bus.name);
        const std::string path = HXR5SimDevicePort::DevicePath(bus.name, 0);
        HXR5DevicePort::Handle handle, elsewhere;
        ASSERT_EQ(port.Open(path, false, handle), 0u);
        ASSERT_EQ(other.Open(path, false, elsewhere), 0u);
        uint32_t error = 0;
        EXPECT_EQ(BoardID(port, handle, error), 0x11001400u);

        // A failed ASSERT inside a row's function leaves just that function, so the checks below
        // would still run and report their own failures.
        row.apply(bus, object);
        // The order matters: port lists its members first, and other makes no such query before
        // its call. Its handle must fail all the same.
        EXPECT_EQ(Members(port).size(), row.listed);
        BoardID(port, handle, error);
        EXPECT_EQ(error, row.error) << port.ErrorText(error);
        BoardID(other, elsewhere, error);
        EXPECT_EQ(error, row.error) << "the handle of another port, which did not look: " << other.ErrorText(error);
        port.Close(handle);
        other.Close(elsewhere);
        if (row.error != ENODEV)
            continue;

        // The card taken off the bus, or the bus made anew, and a new card in the slot.
        std::unique_ptr<HXR5SimBus> now;
        // Passing true covers both cases: the first two rows still have a bus, and the third needs
        // a new one. The result of RemoveCard is not checked because a new bus has no card in slot
        // 0.
        ASSERT_EQ(HXR5SimBus::Open(bus.name, true, now), 0);
        now->RemoveCard(0);
        HXR5SimBus::Member added;
        std::string why;
        // The copy keeps the 64 KiB sizes and changes the preset, so the new card has another
        // board ID.
        HXR5SimProfile::Options legacy = small;
        legacy.preset = "legacy";
        ASSERT_EQ(now->AddCard(legacy, 0, added, why), 0) << why;
        ASSERT_EQ(Members(port).size(), 1u);
        ASSERT_EQ(port.Open(path, false, handle), 0u);
        EXPECT_EQ(BoardID(port, handle, error), 0x10266400u) << "the new card, not the mapping of the old one";
        port.Close(handle);
        now->DestroyAll();
    }
}

TEST(HXR5SimDevicePortTest, DefaultPortLoadsTheSimulatorLibrary) {
    HXR5SimTestBus bus;
    ASSERT_EQ(bus.Add(), 0) << bus.error;
    std::string error;
    std::shared_ptr<HXR5DevicePort> port = HXR5DevicePort::Create("sim:" + bus.name, error);
    ASSERT_TRUE(port) << error;
    const std::vector<HXR5DeviceInterfaceMember> members = Members(*port);
    ASSERT_EQ(members.size(), 1u);
    HXR5DevicePort::Handle handle;
    ASSERT_EQ(port->Open(members[0].devicePath, false, handle), 0u);
    uint32_t failed = 0;
    EXPECT_EQ(BoardID(*port, handle, failed), 0x11001400u);
    EXPECT_EQ(failed, 0u);
    port->Close(handle);

    // The selection variable chooses the default; SetDefault replaces it.
    ::setenv(HXR5DevicePort::kSelectionVariable, ("sim:" + bus.name).c_str(), 1);
    // Clearing the default makes the next GetDefault choose again from the variable. It is
    // repeated after the variable is unset, or the port chosen here would stay the default.
    HXR5DevicePort::SetDefault(nullptr);
    EXPECT_EQ(Members(*HXR5DevicePort::GetDefault()).size(), 1u);
    ::unsetenv(HXR5DevicePort::kSelectionVariable);
    HXR5DevicePort::SetDefault(nullptr);
    EXPECT_TRUE(Members(*HXR5DevicePort::GetDefault()).empty()) << "no variable: no driver";

    EXPECT_FALSE(HXR5DevicePort::Create("sim:bad/name", error));
    EXPECT_NE(error.find("bad simulated bus name"), std::string::npos) << error;
}

}  // namespace
