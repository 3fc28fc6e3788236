// Speed of the simulated driver through its port, side by side in one run:
// register reads and writes (one control request each), and a 1500-byte
// tunnel frame through the mailbox as one 'mail' send, as 'mail' header and
// payload receives, and word by word through the FIFO registers (with the
// status poll the word path makes before each word). The far side takes or
// gives the frame in the same loop, so each iteration is one whole frame.
#include <benchmark/benchmark.h>

#include "hxr5_mailbox_message.h"
#include "hxr5_sim_far_side.h"
#include "hxr5_sim_frame.h"
#include "hxr5_sim_test_support.h"

namespace {

constexpr uint32_t kFrameBytes = 1500;
// Rounds up to whole 32-bit words: 1500 bytes give 1503 / 4 = 375, and 1501 bytes would give 376.
constexpr uint32_t kWords = (kFrameBytes + 3) / 4;
constexpr uint32_t kWrData = 0x100000;
constexpr uint32_t kRdData = 0x100002;
constexpr uint32_t kStatus = 0x100004;

// One bus with one card, reached from both ends: the port's handle is the host side, and the card
// taken from that same handle is what a benchmark passes to its far side, so both work on the same
// FIFOs. The members are destroyed in reverse order, so the card reference and the port go before
// the bus they came from.
struct Bench {
    explicit Bench(bool trace) {
        // The card must be on the bus before the port opens the path of slot 0.
        bus.Add();
        port = std::make_unique<HXR5SimDevicePort>(bus.name);
        port->Open(HXR5SimDevicePort::DevicePath(bus.name, 0), false, handle);
        card = port->CardOf(handle);
        // The trace flag lies in the card's shared state, so it is written only while the guard
        // holds the card's lock.
        HXR5SimCard::Guard guard(*card);
        if (guard.Held())
            card->Shared().traceEnabled = trace ? 1 : 0;
    }
    ~Bench() { port->Close(handle); }
    // Flags only choose the prepared record: 1 takes the read one, any other value the write one.
    // The number goes in at byte 24 and the value at byte 28. The same 40 bytes serve as input and
    // output, so a read's result replaces the value at byte 28. Reusing the records keeps
    // allocation out of the timed loops.
    uint32_t Register(uint32_t flags, uint32_t number, uint32_t value = 0) {
        std::vector<uint8_t>& record = flags == 1 ? read : write;
        std::memcpy(record.data() + 24, &number, 4);
        std::memcpy(record.data() + 28, &value, 4);
        uint32_t returned = 0;
        port->IoControl(handle, 0x221800, record.data(), 40, record.data(), 40, returned);
        uint32_t result;
        std::memcpy(&result, record.data() + 28, 4);
        return result;
    }
    HXR5SimTestBus bus;
    std::unique_ptr<HXR5SimDevicePort> port;
    HXR5DevicePort::Handle handle = HXR5DevicePort::kInvalidHandle;
    std::shared_ptr<HXR5SimCard> card;
    std::vector<uint8_t> read = HXR5SimTestRegister(1, 50);
    std::vector<uint8_t> write = HXR5SimTestRegister(2, 200);
};

void BM_RegisterRead(benchmark::State& state) {
    Bench b(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(b.Register(1, 50));
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(0) ? "traced" : "untraced");
}
BENCHMARK(BM_RegisterRead)->Arg(1)->Arg(0);

void BM_RegisterWrite(benchmark::State& state) {
    Bench b(true);
    // Incremented before each write, so the first one stores 1 and no write repeats the value
    // before it.
    uint32_t value = 0;
    for (auto _ : state)
        b.Register(2, 200, ++value);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RegisterWrite);

void BM_MailSendFrame(benchmark::State& state) {
    Bench b(true);
    HXR5SimFarSide far(b.card);
    std::vector<uint8_t> frame(kFrameBytes, 0x5A);
    std::vector<uint32_t> words(kWords);
    HXR5MailboxMessage m;
    m.fBuffer.Set(frame.data(), kFrameBytes);
    m.fByteCount = kFrameBytes;
    m.fDirection = HXR5MailboxMessage::kDirectionSend;
    m.fTimeout = 250 * 10000;
    for (auto _ : state) {
        HXR5SimTestMessage(*b.port, b.handle, m);
        // Takes all 375 words out again, so that frames do not pile up in the FIFO from one
        // iteration to the next.
        far.Pop(words.data(), kWords, 250);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(BM_MailSendFrame);

void BM_MailReceiveFrame(benchmark::State& state) {
    Bench b(true);
    HXR5SimFarSide far(b.card);
    // The 4-byte header and these 1496 bytes make up the 1500-byte frame.
    std::vector<uint8_t> payload(kFrameBytes - 4, 0xA5);
    HXR5MailboxMessage m;
    m.fDirection = HXR5MailboxMessage::kDirectionReceive;
    m.fTimeout = 250 * 10000;
    uint32_t header = 0;
    for (auto _ : state) {
        far.PushFrame(6, payload.data(), kFrameBytes - 4, 250);
        // The message is pointed at the header again in each iteration, because the second receive
        // leaves it set to the payload.
        m.fBuffer.Set(&header, 4);
        m.fByteCount = 4;
        HXR5SimTestMessage(*b.port, b.handle, m);
        m.fBuffer.Set(payload.data(), kFrameBytes - 4);
        m.fByteCount = kFrameBytes - 4;
        HXR5SimTestMessage(*b.port, b.handle, m);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(BM_MailReceiveFrame);

void BM_WordPathSendFrame(benchmark::State& state) {
    Bench b(true);
    HXR5SimFarSide far(b.card);
    std::vector<uint32_t> words(kWords);
    for (auto _ : state) {
        // Two requests for each word make 750 for a frame, where the mail path sends one message.
        for (uint32_t i = 0; i < kWords; ++i) {
            b.Register(1, kStatus);
            b.Register(2, kWrData, i);
        }
        far.Pop(words.data(), kWords, 250);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(BM_WordPathSendFrame);

void BM_WordPathReceiveFrame(benchmark::State& state) {
    Bench b(true);
    HXR5SimFarSide far(b.card);
    std::vector<uint32_t> words(kWords, 7);
    for (auto _ : state) {
        far.Push(words.data(), kWords, 250);
        // Reads exactly as many words as were pushed, which leaves the FIFO empty for the next
        // push.
        for (uint32_t i = 0; i < kWords; ++i) {
            b.Register(1, kStatus);
            benchmark::DoNotOptimize(b.Register(1, kRdData));
        }
    }
    // An item here is a whole frame, while in the register benchmarks it is a single request.
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(BM_WordPathReceiveFrame);

}  // namespace
