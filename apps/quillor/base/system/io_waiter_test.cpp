#include "io_waiter.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tcp_socket.h"
#include "zok_wait_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point t0) {
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
}

}  // namespace

TEST(IoWaiter, WaitsAtMostItsTimeAndEndsOnData) {
    TcpSocket listener, client, server;
    ASSERT_TRUE(listener.open() && listener.bind(0x7F000001, 0) && listener.listen(1));
    uint32_t a;
    uint16_t port;
    ASSERT_TRUE(listener.localAddress(a, port));
    ASSERT_TRUE(client.open() && client.connect(0x7F000001, port, kZOKWaitBoundMs));
    ASSERT_EQ(listener.accept(server), TcpSocket::Io::Ok);

    // Many idle descriptors and one that is ignored: the full time passes.
    std::vector<IoWaiter::Item> items(40, IoWaiter::Item{listener.descriptor(), true, false});
    items.push_back({-1, true, false});
    auto t0 = Clock::now();
    EXPECT_EQ(IoWaiter::wait(items.data(), items.size(), 30), 0);
    EXPECT_GE(msSince(t0), 25);

    // Data on the last of them ends the wait at once.
    items.back() = {server.descriptor(), true, false};
    size_t n;
    ASSERT_EQ(client.send("x", 1, n), TcpSocket::Io::Ok);
    t0 = Clock::now();
    EXPECT_GT(IoWaiter::wait(items.data(), items.size(), kZOKWaitBoundMs), 0);
    EXPECT_LT(msSince(t0), kZOKWaitBoundMs / 2);

    // Without any descriptor it is a plain sleep.
    t0 = Clock::now();
    EXPECT_EQ(IoWaiter::wait(nullptr, 0, 20), 0);
    EXPECT_GE(msSince(t0), 15);
}

// A signal ends a wait, so the run loop sees at once what its handler did.
TEST(IoWaiter, SignalEndsTheWait) {
    struct sigaction action {
    }, saved{};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // poll is not restarted even so
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &saved), 0);
    int idle[2];
    ASSERT_EQ(::pipe(idle), 0);
    const IoWaiter::Item item{idle[0], true, false};
    const pthread_t waiter = ::pthread_self();
    std::atomic<bool> done{false};
    std::thread signaller([&] {
        // Again and again until the wait is over: the first may come before it.
        while (!done) {
            ::pthread_kill(waiter, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const auto t0 = Clock::now();
    EXPECT_EQ(IoWaiter::wait(&item, 1, kZOKWaitBoundMs), 0);
    EXPECT_LT(msSince(t0), kZOKWaitBoundMs / 2);
    done = true;
    signaller.join();
    ::sigaction(SIGUSR1, &saved, nullptr);
    ::close(idle[0]);
    ::close(idle[1]);
}

// Each item is marked with what it is ready for; ignored items are never.
TEST(IoWaiter, MarksWhatEachDescriptorIsReadyFor) {
    int idle[2], full[2];
    ASSERT_EQ(::pipe(idle), 0);
    ASSERT_EQ(::pipe(full), 0);
    ASSERT_EQ(::write(full[1], "x", 1), 1);
    IoWaiter::Item items[] = {
        {idle[0], true, false}, {full[0], true, false},  {idle[1], false, true},
        {-1, true, true},       {full[0], false, false},
    };
    EXPECT_EQ(IoWaiter::waitAndMark(items, std::size(items), kZOKWaitBoundMs), 2);
    const bool readable[] = {false, true, false, false, false};
    const bool writable[] = {false, false, true, false, false};
    for (size_t i = 0; i < std::size(items); ++i) {
        EXPECT_EQ(items[i].readable, readable[i]) << i;
        EXPECT_EQ(items[i].writable, writable[i]) << i;
    }
    for (int fd : {idle[0], idle[1], full[0], full[1]})
        ::close(fd);
}
