// The simulated card across processes, with the hxr5sim tool as the second
// process: one card's registers and FIFOs are the same in both, the far side
// gets the host's words as sent and the other way round, the shared objects
// are this user's alone, and destroy-all leaves none behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sstream>
#include <vector>

#include <unistd.h>

#include "hxr5_mailbox_message.h"
#include "hxr5_sim_far_side.h"
#include "hxr5_sim_layout.h"
#include "hxr5_sim_mutex.h"
#include "hxr5_sim_port_test_support.h"
#include "hxr5_sim_shared_object.h"
#include "hxr5_sim_socket.h"

namespace {

TEST(HXR5SimProcessTest, TwoProcessesSeeOneCardsRegistersAndFifos) {
    HXR5SimTestBus bus;
    const HXR5SimToolResult created = HXR5SimRunTool(bus.name, "create --serial QX0001");
    ASSERT_EQ(created.exitCode, 0) << created.out;
    EXPECT_EQ(created.out, "slot 0 " + HXR5SimDevicePort::DevicePath(bus.name, 0) + "\n");

    HXR5SimDevicePort port(bus.name);
    HXR5DevicePort::Handle handle;
    ASSERT_EQ(port.Open(HXR5SimDevicePort::DevicePath(bus.name, 0), false, handle), 0u);
    // A register written in the other process reads here, and the other way round.
    ASSERT_EQ(HXR5SimRunTool(bus.name, "reg write 0 300 0xA5A5").exitCode, 0);
    std::vector<uint8_t> read = HXR5SimTestRegister(1, 300);
    ASSERT_EQ(HXR5SimTestSend(port, handle, 0, read), 0u);
    EXPECT_EQ(HXR5SimTestGet32(read, 28), 0xA5A5u);
    std::vector<uint8_t> write = HXR5SimTestRegister(2, 301, 0x5A, 0xFF0, 4);
    ASSERT_EQ(HXR5SimTestSend(port, handle, 0, write), 0u);
    EXPECT_EQ(HXR5SimRunTool(bus.name, "reg read 0 301").out, "0x000005A0\n");

    // Host to far side: a 'mail' send here, the words popped there.
    uint8_t frame[10] = {6, 0, 6, 0, 1, 2, 3, 4, 5, 6};
    HXR5MailboxMessage send;
    ASSERT_EQ(HXR5SimTestMail(port, handle, send, frame, sizeof(frame), HXR5MailboxMessage::kDirectionSend, 250), 0u);
    EXPECT_EQ(send.fStatus, HXR5MailboxMessage::kStatusDone);
    EXPECT_EQ(HXR5SimRunTool(bus.name, "pop 0 3").out, "0x00060006 0x04030201 0x00000605\n");

    // Far side to host: words pushed there, received here through the registers and 'mail'.
    ASSERT_EQ(HXR5SimRunTool(bus.name, "push 0 0x00040007 0xDDCCBBAA 0x11223344").exitCode, 0);
    std::vector<uint8_t> word = HXR5SimTestRegister(1, 0x100002);
    ASSERT_EQ(HXR5SimTestSend(port, handle, 0, word), 0u);
    EXPECT_EQ(HXR5SimTestGet32(word, 28), 0x00040007u);
    uint32_t rest[2] = {};
    HXR5MailboxMessage receive;
    ASSERT_EQ(HXR5SimTestMail(port, handle, receive, rest, sizeof(rest), HXR5MailboxMessage::kDirectionReceive, 250),
              0u);
    EXPECT_EQ(receive.fStatus, HXR5MailboxMessage::kStatusDone);
    EXPECT_EQ(rest[0], 0xDDCCBBAAu);
    EXPECT_EQ(rest[1], 0x11223344u);

    // The tool's pop that finds nothing ends at its time-out and fails.
    const HXR5SimToolResult empty = HXR5SimRunTool(bus.name, "pop 0 1 --timeout 10");
    EXPECT_EQ(empty.exitCode, 1);
    port.Close(handle);
}

TEST(HXR5SimProcessTest, SharedObjectsAreOwnerOnlyAndDestroyAllLeavesNone) {
    HXR5SimTestBus bus;
    ASSERT_EQ(HXR5SimRunTool(bus.name, "create").exitCode, 0);
    ASSERT_EQ(HXR5SimRunTool(bus.name, "create --profile ip-video --slot 5").exitCode, 0);
    const std::string prefix = std::string(HXR5SimBus::kObjectPrefix) + bus.name + ".";
    const std::vector<std::string> objects = HXR5SimSharedObject::List(prefix);
    ASSERT_EQ(objects.size(), 3u) << "the bus and two cards";
    for (const std::string& name : objects)
        EXPECT_EQ(HXR5SimSharedObject::Mode(name), 0600) << name;

    const HXR5SimToolResult listed = HXR5SimRunTool(bus.name, "list");
    EXPECT_NE(listed.out.find("0\t0x11001400\tTibuIP25G"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("5\t0x10646706\tTibuIP2110"), std::string::npos) << listed.out;

    const HXR5SimToolResult destroyed = HXR5SimRunTool(bus.name, "destroy-all");
    EXPECT_EQ(destroyed.exitCode, 0);
    EXPECT_EQ(destroyed.out, "removed 3 shared objects\n");
    EXPECT_TRUE(HXR5SimSharedObject::List(prefix).empty());
    EXPECT_EQ(HXR5SimRunTool(bus.name, "list").out, "") << "no bus: no cards";
    EXPECT_EQ(HXR5SimRunTool(bus.name, "destroy-all").out, "removed 0 shared objects\n");
}

// A card's serial may hold any byte from 1 to 127 but '.': list shows one
// of control bytes escaped, its card on one line of seven columns, and
// create's refusal of a serial no card can report shows that escaped too.
TEST(HXR5SimProcessTest, ListAndCreateShowASerialOfControlBytesEscaped) {
    HXR5SimTestBus bus;
    const HXR5SimToolResult created =
        HXR5SimRunTool(bus.name, "create --serial \"$(printf 'Q\\033[31m\\n[ERROR]\\t\\177')\"");
    ASSERT_EQ(created.exitCode, 0) << created.out;
    ASSERT_EQ(HXR5SimRunTool(bus.name, "create --serial QX0001 --slot 1").exitCode, 0);
    const HXR5SimToolResult listed = HXR5SimRunTool(bus.name, "list");
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.out.rfind("0\t0x11001400\tTibuIP25G\tQ\\u001b[31m\\n[ERROR]\\t\\u007f\tmailbox\t", 0), 0u)
        << listed.out;
    EXPECT_NE(listed.out.find("\n1\t0x11001400\tTibuIP25G\tQX0001\tmailbox\t"), std::string::npos) << listed.out;
    std::istringstream lines(listed.out);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 6) << line;
        for (unsigned char c : line)
            EXPECT_TRUE((c >= 0x20 && c < 0x7F) || c == '\t') << int(c) << " in " << line;
    }
    EXPECT_EQ(count, 2) << listed.out;

    const HXR5SimToolResult refused = HXR5SimRunTool(bus.name, "create --serial \"$(printf 'Q\\377\\033')\"");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out,
              "hxr5sim: cannot create the card: serial 'Q\xEF\xBF\xBD\\u001b' holds a character this device cannot "
              "report\n");
}

// A bus whose lock is never let go (its holder stopped, or the lock left
// broken by a crash) is still taken down: destroy-all waits a bounded time
// for the lock, then removes everything without it and says so.
TEST(HXR5SimProcessTest, DestroyAllDoesNotWaitForeverOnAHeldBusLock) {
    HXR5SimTestBus bus;
    ASSERT_EQ(HXR5SimRunTool(bus.name, "create").exitCode, 0);
    const std::string prefix = std::string(HXR5SimBus::kObjectPrefix) + bus.name + ".";
    HXR5SimSharedObject busObject;
    ASSERT_EQ(busObject.Open(prefix + "bus"), 0);
    auto& shared = *static_cast<HXR5SimBusShared*>(busObject.Address());
    ASSERT_EQ(HXR5SimMutex::LockWithin(shared.lock, HXR5SimMutex::kWaitMs), 0);

    const HXR5SimToolResult destroyed = HXR5SimRunTool(bus.name, "destroy-all");
    HXR5SimMutex::Unlock(shared.lock);
    EXPECT_EQ(destroyed.exitCode, 0);
    EXPECT_NE(destroyed.out.find("was not free within 2 s; removed its objects without it"), std::string::npos)
        << destroyed.out;
    EXPECT_NE(destroyed.out.find("removed 2 shared objects\n"), std::string::npos) << destroyed.out;
    EXPECT_TRUE(HXR5SimSharedObject::List(prefix).empty());
}

// A card whose lock is never let go (held by a process that does not stop,
// or its bytes garbled) hangs no one: a register read fails naming the lock,
// and destroy-all still takes the card and the bus down.
TEST(HXR5SimProcessTest, CardLockNotFreeFailsInsteadOfHanging) {
    enum class Lock { kHeld, kGarbled };
    for (const Lock lock : {Lock::kHeld, Lock::kGarbled}) {
        SCOPED_TRACE(lock == Lock::kHeld ? "held" : "garbled");
        HXR5SimTestBus bus;
        ASSERT_EQ(bus.Add(), 0) << bus.error;
        const std::shared_ptr<HXR5SimCard> card = bus.Card(0);
        ASSERT_TRUE(card);
        HXR5SimMutexStorage& storage = card->Shared().lock;
        if (lock == Lock::kHeld)
            ASSERT_EQ(HXR5SimMutex::LockWithin(storage, HXR5SimMutex::kWaitMs), 0);
        else
            std::memset(storage.bytes, 0xA5, sizeof(storage.bytes));

        // The bound of the tool's run only ends a hang; each call below takes well under a second.
        const HXR5SimToolResult read = HXR5SimRunTool(bus.name, "reg read 0 300", "timeout 120 ");
        EXPECT_EQ(read.exitCode, 1) << read.out;
        EXPECT_NE(read.out.find("the card's lock was not free within 500 ms"), std::string::npos) << read.out;
        const HXR5SimToolResult destroyed = HXR5SimRunTool(bus.name, "destroy-all", "timeout 120 ");
        EXPECT_EQ(destroyed.exitCode, 0) << destroyed.out;
        EXPECT_NE(destroyed.out.find("removed 2 shared objects\n"), std::string::npos) << destroyed.out;
        EXPECT_TRUE(HXR5SimSharedObject::List(std::string(HXR5SimBus::kObjectPrefix) + bus.name + ".").empty());
        if (lock == Lock::kHeld)
            HXR5SimMutex::Unlock(storage);
    }
}

// A damaged card object is refused on open with a message, never read
// through: its size and every part it records are checked against the object.
TEST(HXR5SimProcessTest, DamagedCardObjectIsRefusedOnOpen) {
    struct Row {
        const char* damage;
        std::function<void(HXR5SimCardShared&)> apply;  // null: the object is cut to 4096 bytes
    };
    const Row rows[] = {
        {"cut short", nullptr},
        {"FIFO words far out", [](HXR5SimCardShared& s) { s.toCard.wordsOffset = uint64_t(1) << 44; }},
        {"FIFO deeper than the object", [](HXR5SimCardShared& s) { s.toHost.depth = 0xFFFFFFFF; }},
        {"FIFO of no depth", [](HXR5SimCardShared& s) { s.toHost.depth = 0; }},
        {"FIFO words inside the record", [](HXR5SimCardShared& s) { s.toCard.wordsOffset = 8; }},
        {"register table not a power of two", [](HXR5SimCardShared& s) { s.sparseCapacity = 3; }},
        {"frame memory past the end", [](HXR5SimCardShared& s) { s.frameMemorySize = UINT64_MAX - 4095; }},
        {"recorded size not the object's", [](HXR5SimCardShared& s) { s.objectSize += 4096; }},
        {"flash at a wrapping offset", [](HXR5SimCardShared& s) { s.flashOffset = UINT64_MAX; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.damage);
        HXR5SimTestBus bus;
        ASSERT_EQ(bus.Add(), 0) << bus.error;
        const std::string name = bus.bus->Members().at(0).objectName;
        if (row.apply) {
            HXR5SimSharedObject object;
            ASSERT_EQ(object.Open(name), 0);
            row.apply(*static_cast<HXR5SimCardShared*>(object.Address()));
        } else {
            ASSERT_EQ(::truncate(("/dev/shm/" + name).c_str(), 4096), 0);
        }
        std::shared_ptr<HXR5SimCard> card;
        EXPECT_EQ(HXR5SimCard::Open(name, card), EBADMSG);
        EXPECT_FALSE(card);
        const HXR5SimToolResult read = HXR5SimRunTool(bus.name, "reg read 0 300");
        EXPECT_EQ(read.exitCode, 1);
        EXPECT_EQ(read.out,
                  "hxr5sim: cannot open the card in slot 0: the card's shared object is damaged (shorter "
                  "than its record, its record garbled, or a size or offset in it out of bounds)\n");
    }
}

// A card object cut short while a process has it mapped (by its owner,
// from outside) crashes nobody: the call that finds it and every call after
// it fail as damaged, through the port and through another mapping of the
// card alike; other cards go on, a fresh open is refused, and once the card
// is taken off the bus a new one in its slot works.
TEST(HXR5SimProcessTest, CardCutShortInUseFailsItsCallsWithoutACrash) {
    const struct {
        const char* what;
        off_t size;
    } rows[] = {{"past its first page", 4096}, {"to nothing, its lock with it", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        HXR5SimTestBus bus;
        ASSERT_EQ(bus.Add(), 0) << bus.error;
        ASSERT_EQ(bus.Add(), 1) << bus.error;
        HXR5SimDevicePort port(bus.name);
        HXR5DevicePort::Handle handle = HXR5DevicePort::kInvalidHandle;
        HXR5DevicePort::Handle other = HXR5DevicePort::kInvalidHandle;
        ASSERT_EQ(port.Open(HXR5SimDevicePort::DevicePath(bus.name, 0), false, handle), 0u);
        ASSERT_EQ(port.Open(HXR5SimDevicePort::DevicePath(bus.name, 1), false, other), 0u);
        HXR5SimFarSide far(bus.Card(0));
        std::vector<uint8_t> write = HXR5SimTestRegister(2, 300, 0xA5);
        ASSERT_EQ(HXR5SimTestSend(port, handle, 0, write), 0u);
        const std::string name = bus.bus->Members().at(0).objectName;
        ASSERT_EQ(::truncate(("/dev/shm/" + name).c_str(), row.size), 0);

        std::vector<uint8_t> read = HXR5SimTestRegister(1, 300);
        EXPECT_EQ(HXR5SimTestSend(port, handle, 0, read), EBADMSG) << "the request that finds it";
        EXPECT_EQ(HXR5SimTestSend(port, handle, 0, read), EBADMSG);
        uint8_t frame[8] = {4, 0, 4, 0, 1, 2, 3, 4};
        HXR5MailboxMessage send;
        EXPECT_EQ(HXR5SimTestMail(port, handle, send, frame, sizeof(frame), HXR5MailboxMessage::kDirectionSend, 50),
                  EBADMSG);
        const uint32_t words[2] = {0x00040004, 0x04030201};
        EXPECT_EQ(far.Push(words, 2, 50), EBADMSG) << "another mapping of the card";
        uint32_t value = 0;
        EXPECT_EQ(far.Card().ReadRegister(300, value), EBADMSG);
        {
            HXR5SimCard::Guard guard(far.Card());
            EXPECT_FALSE(guard.Held());
            EXPECT_EQ(guard.Error(), EBADMSG);
        }
        // The card next to it is not touched.
        std::vector<uint8_t> next = HXR5SimTestRegister(2, 300, 0x5A);
        EXPECT_EQ(HXR5SimTestSend(port, other, 0, next), 0u);
        // Another process does not map it at all.
        const HXR5SimToolResult tool = HXR5SimRunTool(bus.name, "reg read 0 300");
        EXPECT_EQ(tool.exitCode, 1);
        EXPECT_NE(tool.out.find("cannot open the card in slot 0: the card's shared object is damaged"),
                  std::string::npos)
            << tool.out;
        const HXR5SimToolResult listed = HXR5SimRunTool(bus.name, "list");
        EXPECT_EQ(listed.exitCode, 1) << "a card it cannot list";
        EXPECT_NE(listed.out.find("hxr5sim: cannot open the card in slot 0: the card's shared object is damaged"),
                  std::string::npos)
            << listed.out;
        EXPECT_NE(listed.out.find("\n1\t0x11001400\t"), std::string::npos) << "the card next to it\n" << listed.out;

        // The port's text of it, and a second open beside the first handle,
        // which a caller can make to tell why its calls fail.
        EXPECT_EQ(port.ErrorText(EBADMSG),
                  "the card's shared object is damaged (shorter than its record, its record garbled, or a size "
                  "or offset in it out of bounds)");
        HXR5DevicePort::Handle probe = HXR5DevicePort::kInvalidHandle;
        EXPECT_EQ(port.Open(HXR5SimDevicePort::DevicePath(bus.name, 0), true, probe), EBADMSG);
        EXPECT_EQ(port.Close(handle), 0u);
        EXPECT_EQ(port.Open(HXR5SimDevicePort::DevicePath(bus.name, 0), false, handle), EBADMSG);
        ASSERT_EQ(bus.bus->RemoveCard(0), 0);
        ASSERT_EQ(bus.Add({}, 0), 0) << bus.error;
        ASSERT_EQ(port.Open(HXR5SimDevicePort::DevicePath(bus.name, 0), false, handle), 0u);
        ASSERT_EQ(HXR5SimTestSend(port, handle, 0, write), 0u);
        ASSERT_EQ(HXR5SimTestSend(port, handle, 0, read), 0u);
        EXPECT_EQ(HXR5SimTestGet32(read, 28), 0xA5u) << "the new card in the slot";
        port.Close(handle);
        port.Close(other);
    }
}

// A bus object cut short while in use crashes nobody either: the call that
// reads lost slots fails instead of listing what they held, the port maps
// the bus anew and finds it damaged and says so, as the tool's list does, no
// card is added to it, and destroy-all still takes everything down.
TEST(HXR5SimProcessTest, BusCutShortInUseFailsItsCallsWithoutACrash) {
    const struct {
        const char* what;
        off_t size;
    } rows[] = {{"past its first page", 4096}, {"to nothing", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        HXR5SimTestBus bus;
        // Slot 20 lies past the bus object's first 4096 bytes.
        ASSERT_EQ(bus.Add({}, 20), 20) << bus.error;
        HXR5SimDevicePort port(bus.name);
        HXR5DeviceInterfaceMember member;
        ASSERT_EQ(port.GetInterfaceMember(HXR5_DRIVER_INTERFACE_GUID, 0, member), 0u);
        const std::string prefix = std::string(HXR5SimBus::kObjectPrefix) + bus.name + ".";
        ASSERT_EQ(::truncate(("/dev/shm/" + prefix + "bus").c_str(), row.size), 0);

        std::vector<HXR5SimBus::Member> members;
        EXPECT_EQ(bus.bus->Members(members), EBADMSG);
        EXPECT_TRUE(members.empty());
        EXPECT_FALSE(bus.bus->IsAlive());
        const std::string damaged = "the bus's shared object is damaged (shorter than its record)";
        EXPECT_EQ(port.GetInterfaceMember(HXR5_DRIVER_INTERFACE_GUID, 0, member), uint32_t(EBADMSG));
        EXPECT_EQ(port.ErrorText(EBADMSG), damaged);
        HXR5DevicePort::Handle handle = HXR5DevicePort::kInvalidHandle;
        EXPECT_EQ(port.Open(member.devicePath, true, handle), uint32_t(EBADMSG));
        const HXR5SimToolResult listed = HXR5SimRunTool(bus.name, "list");
        EXPECT_EQ(listed.exitCode, 1);
        EXPECT_EQ(listed.out, "hxr5sim: cannot open bus '" + bus.name + "': " + damaged + "\n");
        EXPECT_EQ(bus.Add(), -1);
        EXPECT_EQ(bus.error, damaged);
        EXPECT_EQ(HXR5SimSharedObject::List(prefix).size(), 2u) << "the bus and its one card";
        const HXR5SimToolResult destroyed = HXR5SimRunTool(bus.name, "destroy-all");
        EXPECT_EQ(destroyed.exitCode, 0) << destroyed.out;
        EXPECT_TRUE(HXR5SimSharedObject::List(prefix).empty());
    }
}

// A name someone else made first is never taken over: an object open to
// others is refused.
TEST(HXR5SimProcessTest, ObjectOpenToOthersIsRefused) {
    HXR5SimTestBus bus;
    HXR5SimSharedObject planted;
    const std::string name = std::string(HXR5SimBus::kObjectPrefix) + bus.name + "-planted.bus";
    ASSERT_EQ(planted.Create(name, 4096), 0);
    ASSERT_EQ(planted.Create(name, 4096), EEXIST) << "creation is exclusive";
    ASSERT_EQ(::chmod(("/dev/shm/" + name).c_str(), 0666), 0);
    HXR5SimSharedObject opened;
    EXPECT_EQ(opened.Open(name), EACCES);
    std::unique_ptr<HXR5SimBus> other;
    EXPECT_EQ(HXR5SimBus::Open(bus.name + "-planted", true, other), EACCES);
    // The tool says whose the object is, and so does the device port.
    const HXR5SimToolResult created = HXR5SimRunTool(bus.name + "-planted", "create");
    EXPECT_EQ(created.exitCode, 1);
    const std::string owner = "its object " + name + " belongs to user ";
    const std::string uid = "(uid " + std::to_string(::geteuid()) + ")";
    EXPECT_NE(created.out.find(owner), std::string::npos) << created.out;
    EXPECT_NE(created.out.find(uid), std::string::npos) << created.out;
    HXR5SimDevicePort port(bus.name + "-planted");
    HXR5DeviceInterfaceMember member;
    EXPECT_EQ(port.GetInterfaceMember(HXR5_DRIVER_INTERFACE_GUID, 0, member), uint32_t(EACCES));
    const std::string text = port.ErrorText(EACCES);
    EXPECT_EQ(text.rfind(std::strerror(EACCES), 0), 0u) << text;
    EXPECT_NE(text.find(owner), std::string::npos) << text;
    EXPECT_NE(text.find(uid + ", or others may write it)"), std::string::npos) << text;
    HXR5SimSharedObject::Remove(name);
    EXPECT_EQ(port.ErrorText(EACCES), std::strerror(EACCES)) << "no bus object is the cause any more";
}

// Card names cannot be taken before the cards are made: names squatted in
// every form a card of the bus had before (card-<uid>) stop no create, each
// card's name has a random part, and destroy-all leaves no object of ours.
TEST(HXR5SimProcessTest, SquattedCardNamesStopNoCreate) {
    HXR5SimTestBus bus;
    const std::string prefix = std::string(HXR5SimBus::kObjectPrefix) + bus.name + ".";
    std::vector<HXR5SimSharedObject> squatted(40);
    for (size_t uid = 1; uid <= squatted.size(); ++uid)
        ASSERT_EQ(squatted[uid - 1].Create(prefix + "card-" + std::to_string(uid), 4096), 0);
    // Small cards: only their names count here, and each has all its memory.
    HXR5SimProfile::Options small;
    small.frameMemorySize = 65536;
    small.flashSize = 65536;
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(bus.Add(small), i) << bus.error;
        names.push_back(bus.bus->Members().back().objectName);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string form = prefix + "card-" + std::to_string(i + 1) + "-";
        EXPECT_EQ(names[i].substr(0, form.size()), form);
        EXPECT_GE(names[i].size(), form.size() + 8) << "a random part of at least 8 digits";
    }
    HXR5SimTestBus again;
    ASSERT_EQ(again.Add(small), 0) << again.error;
    EXPECT_NE(again.bus->Members().at(0).objectName.substr(again.name.size()), names[0].substr(bus.name.size()))
        << "the first card of two buses is named apart";

    squatted.clear();
    const HXR5SimToolResult destroyed = HXR5SimRunTool(bus.name, "destroy-all");
    EXPECT_EQ(destroyed.exitCode, 0) << destroyed.out;
    EXPECT_TRUE(HXR5SimSharedObject::List(prefix).empty());
}

TEST(HXR5SimProcessTest, ToolRefusesBadUsage) {
    HXR5SimTestBus bus;
    struct Row {
        const char* arguments;
        int exitCode;
        const char* says;
    };
    const Row rows[] = {
        {"", 2, "usage: hxr5sim"},
        {"frobnicate", 2, "unknown command 'frobnicate'"},
        {"create --profile 0xZZ", 1, "unknown profile '0xZZ'"},
        {"create --serial ABCDEFGHIJKLMNOPQ", 1, "longer than the 16 characters"},
        {"create --slot 32", 1, "slots are 0 to 31"},
        {"create --slot 99", 1, "slots are 0 to 31"},
        {"create --frame-memory 4294967297", 1, "frame memory must be whole 4 KiB pages, up to 4 GiB"},
        {"create --fifo-depth", 2, "option --fifo-depth needs a value"},
        {"reg read 0 50", 1, "no card in slot 0"},
        {"reg read x 50", 2, "bad slot 'x'"},
        {"fire 0 41", 2, "interrupt kinds are 0 to 40"},
        {"bridge 0", 1, "no card in slot 0"},
    };
    for (const Row& row : rows) {
        const HXR5SimToolResult result = HXR5SimRunTool(bus.name, row.arguments);
        EXPECT_EQ(result.exitCode, row.exitCode) << row.arguments << ": " << result.out;
        EXPECT_NE(result.out.find(row.says), std::string::npos) << row.arguments << ": " << result.out;
    }
    EXPECT_EQ(HXR5SimRunTool("bad/bus", "list").exitCode, 2);
    // A create that failed on a bus that was not there leaves nothing
    // behind, not even an empty bus.
    const std::string fresh = bus.name + "-fresh";
    for (const char* arguments : {"create --profile 0xZZ", "create --slot 99", "create --serial ABCDEFGHIJKLMNOPQ"})
        EXPECT_EQ(HXR5SimRunTool(fresh, arguments).exitCode, 1) << arguments;
    EXPECT_TRUE(HXR5SimSharedObject::List(std::string(HXR5SimBus::kObjectPrefix) + fresh + ".").empty());
    HXR5SimRunTool(fresh, "destroy-all");
}

// The tool's memory held to about 1 GB: a pop that had its words before it
// looked at their count ends on that instead of taking the machine's memory.
std::string MemoryCap() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer reserves its shadow memory beyond any address-space limit;
    // its own cap on one allocation stands in.
    return "ASAN_OPTIONS=\"$ASAN_OPTIONS:max_allocation_size_mb=1024\" "
           "TSAN_OPTIONS=\"$TSAN_OPTIONS:max_allocation_size_mb=1024\" ";
#else
    return "ulimit -v 1000000; ";
#endif
}

// A pop of more words than any card's FIFO holds does not read (2) and
// has nothing before it is refused; one of more words than this card's
// FIFO holds, but not more than the deepest FIFO, the card refuses (1).
TEST(HXR5SimProcessTest, PopRefusesACountNoFifoHoldsBeforeHavingTheWords) {
    HXR5SimTestBus bus;
    ASSERT_EQ(bus.Add(), 0) << bus.error;
    const struct {
        const char* arguments;
        int exitCode;
        const char* says;
    } rows[] = {
        {"pop 0 4294967295", 2, "bad count '4294967295': a FIFO holds at most 4194304 words"},
        {"pop 0 1000000000 --timeout 1", 2, "bad count '1000000000': a FIFO holds at most 4194304 words"},
        {"pop 0 4194305", 2, "a FIFO holds at most 4194304 words"},
        {"pop 0 4194304 --timeout 1", 1, "hxr5sim: pop: Message too long"},
        {"pop 0 32769 --timeout 1", 1, "hxr5sim: pop: Message too long"},
        {"pop 0 1 --timeout 1", 1, "hxr5sim: pop: Connection timed out"},
    };
    for (const auto& row : rows) {
        const HXR5SimToolResult result = HXR5SimRunTool(bus.name, row.arguments, MemoryCap());
        EXPECT_EQ(result.exitCode, row.exitCode) << row.arguments << ": " << result.out;
        EXPECT_NE(result.out.find(row.says), std::string::npos) << row.arguments << ": " << result.out;
    }
}

// The cards left on a bus; 0 when the bus is gone.
size_t CardsOn(const std::string& name) {
    std::unique_ptr<HXR5SimBus> opened;
    return HXR5SimBus::Open(name, false, opened) == 0 ? opened->Members().size() : 0;
}

// The tool takes its options wherever they stand, --bus among them, and acts
// on the bus it was told; a line that does not read is refused with 2 and
// touches no bus. Each line runs with $HXR5SIM_BUS naming the first bus, with
// one card on each bus before it.
TEST(HXR5SimProcessTest, ToolActsOnTheBusItWasToldOrOnNothing) {
    HXR5SimTestBus first;
    HXR5SimTestBus second;
    const std::string a = first.name;
    const std::string b = second.name;
    const struct {
        std::string arguments;
        int exitCode;
        size_t leftOnFirst;
        size_t leftOnSecond;
        std::string says;
    } rows[] = {
        {"destroy-all --bus " + b, 0, 1, 0, "removed"},
        {"--bus " + b + " destroy-all", 0, 1, 0, "removed"},
        {"destroy-all", 0, 0, 1, "removed"},
        {"remove 0 --bus " + b, 0, 1, 0, ""},
        {"remove --bus " + b + " 0", 0, 1, 0, ""},
        {"create --bus " + b + " --frame-memory 65536 --flash-size 65536", 0, 1, 2, "/hxr5sim/" + b + "/1"},
        {"list --bus " + b, 0, 1, 1, "/hxr5sim/" + b + "/0"},
        {"--bus " + b + " destroy-all --bus " + b, 0, 1, 0, "removed"},
        // Lines that do not read.
        {"destroy-all --x", 2, 1, 1, "unknown option --x"},
        {"destroy-all " + b, 2, 1, 1, "unexpected '" + b + "'"},
        {"destroy-all --bus", 2, 1, 1, "option --bus needs a value"},
        {"destroy-all --bus bad/bus", 2, 1, 1, "bad bus name 'bad/bus'"},
        {"destroy-all --bus ''", 2, 1, 1, "bad bus name ''"},
        {"--bus " + a + " destroy-all --bus " + b, 2, 1, 1, "two bus names"},
        {"destroy-all --bus " + a + " --bus " + b, 2, 1, 1, "given twice"},
        {"remove 0 1", 2, 1, 1, "unexpected '1'"},
        {"remove 0 --timeout 5", 2, 1, 1, "unknown option --timeout"},
        {"list bogus", 2, 1, 1, "unexpected 'bogus'"},
        {"presets 1 2 3", 2, 1, 1, "unexpected '1'"},
        {"presets --bus", 2, 1, 1, "option --bus needs a value"},
    };
    const std::string card = " create --frame-memory 65536 --flash-size 65536";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arguments);
        HXR5SimRunTool(a, "destroy-all");
        HXR5SimRunTool(b, "destroy-all");
        ASSERT_EQ(HXR5SimRunTool(a, card).exitCode, 0);
        ASSERT_EQ(HXR5SimRunTool(b, card).exitCode, 0);
        const HXR5SimToolResult result =
            HXR5SimRunShell("HXR5SIM_BUS=" + a + " " + std::string(HXR5SIM_EXE) + " " + row.arguments + " 2>&1");
        EXPECT_EQ(result.exitCode, row.exitCode) << result.out;
        EXPECT_NE(result.out.find(row.says), std::string::npos) << result.out;
        EXPECT_EQ(CardsOn(a), row.leftOnFirst) << "cards left on the bus of $HXR5SIM_BUS";
        EXPECT_EQ(CardsOn(b), row.leftOnSecond) << "cards left on the bus named on the line";
    }
    // A $HXR5SIM_BUS no bus can have does not stand in the way of the bus named.
    const HXR5SimToolResult named =
        HXR5SimRunShell("HXR5SIM_BUS=bad/bus " + std::string(HXR5SIM_EXE) + " list --bus " + b + " 2>&1");
    EXPECT_EQ(named.exitCode, 0) << named.out;
    HXR5SimRunTool(a, "destroy-all");
    HXR5SimRunTool(b, "destroy-all");
}

// One rule for the exit code: 0 when all that was asked was done, 1 when it
// was not or only in part, 2 for a command line that does not read.
TEST(HXR5SimProcessTest, ToolExitCodeSaysWhetherAllWasDone) {
    HXR5SimTestBus bus;
    // A card has all its memory when it is made: the largest frame memory
    // (4 GiB, as the help says) is the profile's to accept, and the tool's
    // create of a card of its own size is what counts here.
    HXR5SimProfile::Options largest;
    largest.frameMemorySize = 4ull << 30;
    HXR5SimCardSpec spec;
    std::string reason;
    EXPECT_TRUE(HXR5SimProfile::Build(largest, spec, reason)) << reason;
    EXPECT_EQ(spec.frameMemorySize, 4ull << 30);
    const HXR5SimToolResult created = HXR5SimRunTool(bus.name, "create");
    ASSERT_EQ(created.exitCode, 0) << created.out;
    const struct {
        const char* arguments;
        int exitCode;
        const char* says;
    } rows[] = {
        {"reg write 0 300 0x12", 0, ""},     {"reg write 0 50 0x12", 1, "register 50 is read-only: nothing written"},
        {"reg write 0 50 0x12 0", 0, ""},  // under an empty mask nothing is asked
        {"reg read 0 300", 0, "0x00000012"}, {"help", 0, "Exit code: 0 when the command did all it was asked"},
    };
    for (const auto& row : rows) {
        const HXR5SimToolResult result = HXR5SimRunTool(bus.name, row.arguments);
        EXPECT_EQ(result.exitCode, row.exitCode) << row.arguments << ": " << result.out;
        EXPECT_NE(result.out.find(row.says), std::string::npos) << row.arguments << ": " << result.out;
    }

    // A bridge whose card is removed did not carry on as asked: 1, whether
    // it was waiting for a connection or carrying one.
    for (const bool connected : {false, true}) {
        SCOPED_TRACE(connected ? "connected" : "waiting");
        ASSERT_EQ(HXR5SimRunTool(bus.name, "create --slot 1").exitCode, 0);
        HXR5SimBridgeProcess tool(bus.name, 1);
        ASSERT_NE(tool.Port(), 0);
        HXR5SimSocket peer;
        if (connected) {
            ASSERT_EQ(HXR5SimSocket::Connect("127.0.0.1", tool.Port(), kHXR5SimWaitBoundMs, peer), 0);
            EXPECT_EQ(tool.Line(), "connected\n");
        }
        ASSERT_EQ(HXR5SimRunTool(bus.name, "remove 1").exitCode, 0);
        const std::string rest = tool.Rest();
        EXPECT_NE(rest.find("hxr5sim: bridge: the card was removed\nexit 1\n"), std::string::npos) << rest;
    }
}

// A bridge whose card's object is cut short under it does not die of it: it
// ends naming the card, with 1, whether it was waiting for a connection (and
// looks at the card between waits) or carrying one (and meets the cut with
// the next frame from the peer).
TEST(HXR5SimProcessTest, BridgeEndsWhenItsCardIsCutShort) {
    const struct {
        bool connected;
        off_t size;
    } rows[] = {{false, 0}, {true, 4096}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.connected ? "connected" : "waiting");
        HXR5SimTestBus bus;
        ASSERT_EQ(bus.Add({}, 1), 1) << bus.error;
        HXR5SimBridgeProcess tool(bus.name, 1);
        ASSERT_NE(tool.Port(), 0);
        HXR5SimSocket peer;
        if (row.connected) {
            ASSERT_EQ(HXR5SimSocket::Connect("127.0.0.1", tool.Port(), kHXR5SimWaitBoundMs, peer), 0);
            EXPECT_EQ(tool.Line(), "connected\n");
        }
        ASSERT_EQ(::truncate(("/dev/shm/" + bus.bus->Members().at(0).objectName).c_str(), row.size), 0);
        if (row.connected) {
            const uint8_t frame[6] = {1, 0, 2, 0, 'h', 'i'};
            ASSERT_EQ(peer.SendAll(frame, sizeof(frame), HXR5SimCancel{}), 0);
        }
        const std::string rest = tool.Rest();
        EXPECT_NE(rest.find("hxr5sim: bridge: the card in slot 1: the card's shared object is damaged"),
                  std::string::npos)
            << rest;
        EXPECT_NE(rest.find("\nexit 1\n"), std::string::npos) << rest;
    }
}

}  // namespace
