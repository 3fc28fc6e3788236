// Stream ownership on a simulated card, with other processes as rivals: the
// driver's arbitration decides, a live owner is never displaced, a dead one
// is, references count up and down, and the agent warning.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "chxr5_transport_test_support.h"

namespace {

constexpr uint32_t kCodeA = 0x41414141;  // "AAAA"
constexpr uint32_t kCodeB = 0x42424242;  // "BBBB"

// A process of its own with a card of its own on the test's bus: it runs
// each command it is sent and answers with one byte, until told to quit or
// killed. Commands: 'a' acquire with code, 'q' quit.
class Rival {
public:
    Rival(const std::string& bus, uint32_t code) {
        int down[2], up[2];
        if (::pipe(down) != 0 || ::pipe(up) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(down[1]);
            ::close(up[0]);
            Serve(bus, code, down[0], up[1]);
        }
        ::close(down[0]);
        ::close(up[1]);
        toChild = down[1];
        fromChild = up[0];
    }
    ~Rival() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            Reap();
        }
        if (toChild >= 0)
            ::close(toChild);
        if (fromChild >= 0)
            ::close(fromChild);
    }
    void Send(char command) { ASSERT_EQ(::write(toChild, &command, 1), 1); }
    // The answer to the last command; 'T' when none came within the bound.
    char Answer() {
        pollfd p{fromChild, POLLIN, 0};
        char answer = 'T';
        if (::poll(&p, 1, kHXR5SimWaitBoundMs) == 1 && ::read(fromChild, &answer, 1) != 1)
            answer = 'T';
        return answer;
    }
    void Kill() {
        ::kill(pid, SIGKILL);
        Reap();
    }

    pid_t pid = -1;

private:
    void Reap() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }
    [[noreturn]] static void Serve(const std::string& bus, uint32_t code, int in, int out) {
        auto port = std::make_shared<HXR5SimDevicePort>(bus);
        CHXR5Card card(0, "", port);
        char command = 0;
        while (::read(in, &command, 1) == 1 && command != 'q') {
            char answer = 'F';
            if (command == 'a')
                answer = card.AcquireStreamForApplication(code, int32_t(::getpid())) ? 'Y' : 'N';
            if (::write(out, &answer, 1) != 1)
                break;
        }
        ::_exit(0);
    }

    int toChild = -1;
    int fromChild = -1;
};

class StreamOwnershipTest : public CHXR5TransportFixture {
public:
    void SetUp() override {
        CHXR5TransportFixture::SetUp();
        SetSimRegister(kVRegServicesInitialized, 1);  // the agent has set the card up
    }
    uint32_t Owner() { return SimRegister(kVRegApplicationPID); }
    uint32_t References() { return SimRegister(kVRegAcquireLinuxReferenceCount); }
    int32_t Me() const { return int32_t(::getpid()); }
    // The register writes of one process, in order, with their results.
    std::vector<std::pair<uint32_t, uint32_t>> WritesOf(const std::vector<HXR5SimTraceEntry>& sent, pid_t pid) {
        std::vector<std::pair<uint32_t, uint32_t>> writes;
        for (const HXR5SimTraceEntry& e : sent)
            if (e.pid == uint32_t(pid) && e.controlCode == kRegisterCode && HXR5SimTraceWord(e, 20) == 2)
                writes.push_back({e.detail, e.error});
        return writes;
    }
};

TEST_F(StreamOwnershipTest, NobodyOwnsTheStream) {
    const std::vector<HXR5SimTraceEntry> sent =
        Traced([&] { EXPECT_TRUE(card->AcquireStreamForApplication(kCodeA, Me())); });
    EXPECT_EQ(WritesOf(sent, Me()), (std::vector<std::pair<uint32_t, uint32_t>>{{10185, 0}, {10184, 0}}))
        << "the first code write wins; no waiting";
    EXPECT_EQ(Owner(), uint32_t(Me()));
    uint32_t code = 0;
    int32_t pid = 0;
    ASSERT_TRUE(card->GetStreamingApplication(code, pid));
    EXPECT_EQ(code, kCodeA);
    EXPECT_EQ(pid, Me());
    EXPECT_FALSE(card->QueryStreamingApplication(nullptr, &pid));

    ASSERT_TRUE(card->ReleaseStreamForApplication(kCodeA, Me()));
    EXPECT_EQ(Owner(), 0u);
    ASSERT_TRUE(card->SetStreamingApplication(kCodeB, 4242));
    ASSERT_TRUE(card->QueryStreamingApplication(&code, &pid));
    EXPECT_EQ(code, kCodeB);
    EXPECT_EQ(pid, 4242);
}

// Two processes ask at once: one wins; the other's code writes are refused
// 20 times, it looks at the owner once and gives up without displacing it;
// once the owner is killed, the next acquire takes the stream.
TEST_F(StreamOwnershipTest, TwoProcessesContendAndOneWins) {
    Rival a(cards.bus.name, kCodeA);
    Rival b(cards.bus.name, kCodeB);
    const uint64_t mark = TraceMark();
    a.Send('a');
    b.Send('a');
    const char first = a.Answer();
    const char second = b.Answer();
    ASSERT_TRUE((first == 'Y' && second == 'N') || (first == 'N' && second == 'Y')) << first << second;
    Rival& winner = first == 'Y' ? a : b;
    Rival& loser = first == 'Y' ? b : a;
    EXPECT_EQ(Owner(), uint32_t(winner.pid));

    const std::vector<HXR5SimTraceEntry> sent = TraceSince(mark);
    const auto writes = WritesOf(sent, loser.pid);
    ASSERT_EQ(writes.size(), CHXR5DriverInterface::kStreamAttempts);
    for (const auto& [reg, error] : writes) {
        EXPECT_EQ(reg, 10185u);
        EXPECT_EQ(error, uint32_t(EBUSY));
    }

    winner.Kill();
    loser.Send('a');
    EXPECT_EQ(loser.Answer(), 'Y') << "the owner's process has ended";
    EXPECT_EQ(Owner(), uint32_t(loser.pid));
}

// The reference form shares the stream within one application: a second
// acquire adds a reference, a release drops one, the last release gives the
// stream back; another application's release is refused.
TEST_F(StreamOwnershipTest, ReferencesCountUpAndDown) {
    ASSERT_TRUE(card->AcquireStreamForApplicationWithReference(kCodeA, Me()));
    EXPECT_EQ(Owner(), uint32_t(Me()));
    EXPECT_EQ(References(), 1u);
    ASSERT_TRUE(card->AcquireStreamForApplicationWithReference(kCodeA, Me()));
    EXPECT_EQ(References(), 2u);
    EXPECT_FALSE(card->ReleaseStreamForApplicationWithReference(kCodeB, Me())) << "not the owner";
    ASSERT_TRUE(card->ReleaseStreamForApplicationWithReference(kCodeA, Me()));
    EXPECT_EQ(References(), 1u);
    EXPECT_EQ(Owner(), uint32_t(Me()));
    ASSERT_TRUE(card->ReleaseStreamForApplicationWithReference(kCodeA, Me()));
    EXPECT_EQ(Owner(), 0u) << "the last reference gives the stream back";
    EXPECT_EQ(References(), 0u);
    EXPECT_FALSE(card->ReleaseStreamForApplicationWithReference(kCodeA, Me())) << "nothing held";

    // A dead owner is released first.
    Rival rival(cards.bus.name, kCodeB);
    rival.Send('a');
    ASSERT_EQ(rival.Answer(), 'Y');
    rival.Kill();
    ASSERT_TRUE(card->AcquireStreamForApplicationWithReference(kCodeA, Me()));
    EXPECT_EQ(Owner(), uint32_t(Me()));
    EXPECT_EQ(References(), 1u);
}

// The warning comes only when the agent's register reads 0, and never for the agent itself.
TEST_F(StreamOwnershipTest, TheAgentWarning) {
    const std::string text =
        HXR5Hex(reinterpret_cast<uintptr_t>(card.get()), 16) +
        "::CHXR5DriverInterface::AcquireStreamForApplication: " + HXR5DeviceIDToString(card->GetDeviceID(), false) +
        "-0 uninitialized by ZOKAgent, requesting app 0x41414141, pid=" + std::to_string(Me());
    const std::string referenceText =
        HXR5Hex(reinterpret_cast<uintptr_t>(card.get()), 16) +
        "::CHXR5DriverInterface::AcquireStreamForApplicationWithReference: " +
        HXR5DeviceIDToString(card->GetDeviceID(), false) +
        "-0 uninitialized by ZOKAgent, requesting app 0x5A6F6B41, pid=" + std::to_string(Me());
    ASSERT_TRUE(card->AcquireStreamForApplication(kCodeA, Me()));
    EXPECT_EQ(catcher.Count(text), 0) << "the agent has set the card up";
    SetSimRegister(kVRegServicesInitialized, 0);
    ASSERT_TRUE(card->AcquireStreamForApplication(kCodeA, Me()));
    EXPECT_EQ(catcher.Count(text), 1);
    EXPECT_TRUE(HasReport(ZOK_DebugSeverity_Warning, text));
    ASSERT_TRUE(card->ReleaseStreamForApplication(kCodeA, Me()));
    ASSERT_TRUE(card->AcquireStreamForApplicationWithReference(CHXR5DriverInterface::kAgentApplicationCode, Me()));
    EXPECT_EQ(catcher.Count(referenceText), 0) << "never for the agent";
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultRegister, kVRegServicesInitialized, EIO, 1), 0u);
    card->AcquireStreamForApplication(kCodeA, Me());
    EXPECT_EQ(catcher.Count(text), 1) << "an unreadable register warns of nothing";
}

}  // namespace
