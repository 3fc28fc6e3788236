/*
 * Runs a WatchSet against real loopback TCP sockets. A listener joins the set first, then the two
 * connections accepted from it, and each step compares the readability of the set's own
 * descriptor, or the tokens from ready(), with what the sockets have pending. The steps build on
 * each other: a later check holds only because the earlier one consumed or removed what had made a
 * member ready.
 */
#include "watch_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "io_waiter.h"
#include "tcp_socket.h"
#include "zok_wait_test_support.h"

namespace {

bool readable(int descriptor) {
    IoWaiter::Item item{descriptor, true, false};
    return IoWaiter::waitAndMark(&item, 1, 0) > 0 && item.readable;
}

}  // namespace

// The set's descriptor is readable exactly while one of its members is, and
// ready names those members: data, a peer's close, and a listener with a
// connection to accept; a member removed is no longer watched.
TEST(WatchSet, ItsDescriptorShowsWhatAnyMemberBrings) {
    WatchSet set;
    ASSERT_TRUE(set.valid());
    TcpSocket listener;
    ASSERT_TRUE(listener.open() && listener.bind(0x7F000001, 0) && listener.listen(8));
    uint32_t address = 0;
    uint16_t port = 0;
    ASSERT_TRUE(listener.localAddress(address, port));
    ASSERT_TRUE(set.add(listener.descriptor(), 100));
    EXPECT_FALSE(readable(set.descriptor())) << "nothing has come";
    uint64_t tokens[8];
    EXPECT_EQ(set.ready(tokens, 8), 0u);

    TcpSocket a, b;
    ASSERT_TRUE(a.open() && a.connect(0x7F000001, port, kZOKWaitBoundMs));
    ASSERT_TRUE(b.open() && b.connect(0x7F000001, port, kZOKWaitBoundMs));
    ASSERT_TRUE(ZOKWaitUntil([&] { return readable(set.descriptor()); })) << "a connection to accept";
    ASSERT_EQ(set.ready(tokens, 8), 1u);
    EXPECT_EQ(tokens[0], 100u);
    TcpSocket sa, sb;
    ASSERT_TRUE(listener.setNonBlocking(true));
    // The validity check comes first so that a filled socket is not accepted into again. As a
    // connected before b, sa is a's connection, which the receive below relies on.
    ASSERT_TRUE(ZOKWaitUntil([&] { return sa.isValid() || listener.accept(sa) == TcpSocket::Io::Ok; }));
    ASSERT_TRUE(ZOKWaitUntil([&] { return sb.isValid() || listener.accept(sb) == TcpSocket::Io::Ok; }));
    EXPECT_FALSE(readable(set.descriptor())) << "both taken";
    ASSERT_TRUE(set.add(sa.descriptor(), 1));
    ASSERT_TRUE(set.add(sb.descriptor(), 2));
    EXPECT_FALSE(set.add(-1, 3));

    size_t n = 0;
    const uint8_t byte = 7;
    ASSERT_EQ(a.send(&byte, 1, n), TcpSocket::Io::Ok);
    b.close();
    std::vector<uint64_t> seen;
    // The byte and the close may arrive at different moments. ready() consumes neither, so
    // repeated calls end up seeing both.
    ASSERT_TRUE(ZOKWaitUntil([&] {
        const size_t count = set.ready(tokens, 8);
        seen.assign(tokens, tokens + count);
        std::sort(seen.begin(), seen.end());
        return seen.size() == 2;
    }));
    EXPECT_EQ(seen, (std::vector<uint64_t>{1, 2})) << "the data and the close";
    EXPECT_EQ(set.ready(tokens, 1), 1u) << "at most as many as asked";

    // Level-triggered: ready until taken; a member removed is not watched.
    uint8_t got = 0;
    // Reading the only byte quiets sa, while sb would stay ready for its end of stream until it is
    // removed.
    ASSERT_EQ(sa.receive(&got, 1, n), TcpSocket::Io::Ok);
    set.remove(sb.descriptor());
    EXPECT_EQ(set.ready(tokens, 8), 0u);
    EXPECT_FALSE(readable(set.descriptor()));
}
