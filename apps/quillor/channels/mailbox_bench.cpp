// Frames through the simulated card's mailbox as a server tunnel moves them,
// side by side in one run: the transfer path (one 'mail' send; a 'mail'
// header and a payload receive) against the word path (the FIFO registers
// word by word, Status polled before every word), for small, ordinary and
// largest frames, each way. The far side takes or gives the frame in the same
// loop, so one iteration is one whole frame; frames/s and bytes/s.
// BM_MailPath: the card's 'mail' path alone, FIFO words per second through
// 'mail' transfers that carry one frame or a run of several (each way, the
// far side taking or giving the run as one block in the same loop).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "card_registry.h"
#include "chxr5_card_test_support.h"
#include "hxr5_sim_far_side.h"
#include "logger.h"
#include "mb_channel.h"

namespace {

struct Bench {
    Bench() {
        Logger::setLevel(LogLevel::Warn);  // each opening says its offset
        if (cards.Add(CHXR5SimCards::Profile("mailbox", "QX0001ZOK0000042")) != 0 || !(sim = cards.Sim(0)))
            return;
        HXR5SimCard::Guard guard(*sim);
        sim->Shared().traceEnabled = 0;  // as a driver without a trace
    }
    ~Bench() {
        channel.reset();
        registry.clear();
    }
    Mailbox* Open(bool words) {
        if (!sim)
            return nullptr;
        registry.insert("bench", 0);
        QuillorSettings s;
        s.protocol = ChannelProtocol::MAILBOX;
        s.cardId = "bench";
        channel = std::make_unique<MBChannel>(s, registry.find("bench"));
        if (!channel->initServer())
            return nullptr;
        if (words) {
            channel->getMailbox().setSendHook({});
            channel->getMailbox().setRecvHook({});
        }
        far = std::make_unique<HXR5SimFarSide>(sim);
        return &channel->getMailbox();
    }
    CHXR5SimCards cards;
    CardRegistry registry{cards.port};
    std::shared_ptr<HXR5SimCard> sim;
    std::unique_ptr<MBChannel> channel;
    std::unique_ptr<HXR5SimFarSide> far;
};

const char* pathName(int64_t words) { return words ? "words" : "transfer"; }

void BM_MailboxSend(benchmark::State& state) {
    const bool words = state.range(0) != 0;
    const size_t payload = static_cast<size_t>(state.range(1));
    Bench b;
    Mailbox* m = b.Open(words);
    if (!m) {
        state.SkipWithError("no simulated card");
        return;
    }
    const MessagePtr message = makeMessage(MessageKey::IP, payload, std::vector<uint8_t>(payload, 0x5A).data());
    std::vector<uint8_t> frame;
    for (auto _ : state) {
        if (m->sendMsg(message) != ZOKResult::Ok || b.far->PopFrame(frame, 1000) != 0) {
            state.SkipWithError("frame lost");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(message->getSize()));
    state.SetLabel(pathName(state.range(0)));
}

void BM_MailboxReceive(benchmark::State& state) {
    const bool words = state.range(0) != 0;
    const uint32_t payload = static_cast<uint32_t>(state.range(1));
    Bench b;
    Mailbox* m = b.Open(words);
    if (!m) {
        state.SkipWithError("no simulated card");
        return;
    }
    const std::vector<uint8_t> bytes(payload, 0xA5);
    MessagePtr in;
    for (auto _ : state) {
        if (b.far->PushFrame(6, bytes.data(), payload, 1000) != 0 || m->recvMsg(in) != ZOKResult::Ok) {
            state.SkipWithError("frame lost");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(payload + 4));
    state.SetLabel(pathName(state.range(0)));
}

// Arguments: direction (0 send, 1 receive), frames per transfer, payload bytes.
void BM_MailPath(benchmark::State& state) {
    const bool receiving = state.range(0) != 0;
    const size_t frames = static_cast<size_t>(state.range(1));
    const size_t payload = static_cast<size_t>(state.range(2));
    Bench b;
    Mailbox* m = b.Open(false);
    if (!m) {
        state.SkipWithError("no simulated card");
        return;
    }
    // The run as FIFO words: frames one after the other.
    const size_t frameWords = FrameCodec::wordCount(Message::kHeaderSize + payload);
    std::vector<uint32_t> run(frames * frameWords, 0x5A5A5A5A);
    for (size_t f = 0; f < frames; ++f)
        run[f * frameWords] = uint32_t(MessageKey::IP) | uint32_t(payload) << 16;
    const uint32_t bytes = static_cast<uint32_t>(run.size() * 4);
    std::vector<uint32_t> in(run.size());
    std::vector<uint8_t> out;
    for (auto _ : state) {
        uint32_t taken = 0;
        const bool ok = receiving
                            ? b.far->Push(run.data(), uint32_t(run.size()), 1000) == 0 &&
                                  m->recvBlock(in.data(), bytes, 1000) == ZOKResult::Ok
                            : m->sendBlock(run.data(), bytes, 1000) == ZOKResult::Ok &&
                                  b.far->PopFrames(out, uint32_t(run.size()), 1000, taken) == 0 && taken == frames;
        if (!ok) {
            state.SkipWithError("words lost");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(run.size()));
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations() * frames), benchmark::Counter::kIsRate);
    state.SetLabel(std::string(receiving ? "receive" : "send") + ", items are words");
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int64_t words : {0, 1})
        for (int64_t payload : {60, 1500, 65530})
            b->Args({words, payload});
}

BENCHMARK(BM_MailboxSend)->Apply(Sizes)->ArgNames({"words", "payload"});
BENCHMARK(BM_MailboxReceive)->Apply(Sizes)->ArgNames({"words", "payload"});
BENCHMARK(BM_MailPath)
    ->ArgsProduct({{0, 1}, {1, 8, 40}, {1500}})
    ->Args({0, 1, 60})
    ->Args({0, 64, 60})
    ->Args({1, 1, 60})
    ->Args({1, 64, 60})
    ->ArgNames({"receive", "frames", "payload"});

}  // namespace
