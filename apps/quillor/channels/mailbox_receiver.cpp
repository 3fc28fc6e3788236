#include "mailbox_receiver.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <system_error>

#include "logger.h"
#include "thread_wake.h"

using enum ZOKResult;

namespace {

constexpr size_t kWordBytes = 4;
// Words a look past the frame in hand asks for at first, and at most.
constexpr size_t kFirstLookWords = 1;
constexpr size_t kMostLookWords = 16384;
// Transfers without a look after looks that found too little in a row, at most.
constexpr uint32_t kMostSkips = 32;
// A stop wakes the thread again after this long while it has not ended.
constexpr int64_t kWakeAgainMs = 10;

}  // namespace

MailboxReceiver::MailboxReceiver(Mailbox& mailbox, size_t capacity) : mailbox(mailbox), handOff(capacity) {}

MailboxReceiver::~MailboxReceiver() {
    stop();
    // The last count of bad frames is not lost with the receiver.
    badLog.flushAll();
}

bool MailboxReceiver::start() {
    stop();
    if (stream.empty())
        stream.resize(kStreamWords * kWordBytes);
    handOff.reset();
    {
        std::lock_guard<std::mutex> guard(lock);
        finished = false;
    }
    stopRequested.store(false);
    try {
        thread = std::thread([this] {
            ThreadWake::enable();
            mailbox.hasTransferHooks() ? run() : runFrames();
            std::lock_guard<std::mutex> guard(lock);
            finished = true;
            done.notify_all();
        });
    } catch (const std::system_error& e) {
        failure = e.code().message();
        stop();
        return false;
    }
    return true;
}

void MailboxReceiver::stop() {
    stopRequested.store(true);
    handOff.close();
    if (!thread.joinable())
        return;
    // A wake that came before the transfer began to wait is followed by
    // another one.
    std::unique_lock<std::mutex> guard(lock);
    while (!finished) {
        ThreadWake::wake(thread);
        done.wait_for(guard, std::chrono::milliseconds(kWakeAgainMs));
    }
    guard.unlock();
    thread.join();
}

bool MailboxReceiver::deliver(std::vector<Item>& items) { return handOff.deliver(items); }

void MailboxReceiver::noteBad(const BadFrame& frame) {
    bad.fetch_add(1);
    // The far side decides how many come: the first of a second, then a count.
    if (badLog.allows("IP frames dropped for a packet length other than their frame's", LogLevel::Warn))
        Logger::log(LogLevel::Warn,
                    "Mailbox: dropped an IP frame whose packet does not fit its frame (frame %u bytes, packet %zu "
                    "bytes)%s",
                    frame.length, frame.packetLength, frame.found ? "; the next frame begins inside it" : "");
}

void MailboxReceiver::setAdapter(AdapterWriter* lent) {
    std::lock_guard<std::mutex> guard(adapterLock);
    writer = lent;
}

ZOKResult MailboxReceiver::takeWhole(size_t& begin, size_t end, std::vector<Item>& batch,
                                     AdapterWriter::Run* toAdapter) {
    const uint8_t* bytes = stream.data();
    while (end > begin) {
        const uint8_t* frame = bytes + begin * kWordBytes;
        const FrameCodec::Header h = FrameCodec::readHeader(frame);
        if (FrameCodec::checkHeader(h, "Mailbox::recvMsg") != Ok) {
            batch.push_back(Item{mailbox.breakOff(InvalidSize), {}});
            return InvalidSize;
        }
        const size_t words = FrameCodec::wordCount(h.frameSize());
        if (end - begin < words)
            return Ok;
        const uint8_t* payload = frame + Message::kHeaderSize;
        if (h.key == static_cast<uint16_t>(MessageKey::IP)) {
            const size_t own = FrameCodec::ipPacketLength(payload, h.length, false);
            if (own != h.length) {
                // Where an IP frame that checks out begins inside this one,
                // the header lied and the stream goes on there.
                BadFrame b{h.length, own, false};
                size_t next = words;
                for (size_t k = 1; k < words; ++k) {
                    const FrameCodec::Header c = FrameCodec::readHeader(frame + k * kWordBytes);
                    const size_t held = (end - begin - k - 1) * kWordBytes;
                    if (c.key == h.key && c.length <= Message::kMaxPayload &&
                        FrameCodec::ipPacketLength(frame + (k + 1) * kWordBytes, std::min<size_t>(held, c.length),
                                                   true) == c.length &&
                        c.length > 0) {
                        next = k;
                        b.found = true;
                        break;
                    }
                }
                noteBad(b);
                begin += next;
                continue;
            }
            if (toAdapter != nullptr) {
                toAdapter->write(payload, h.length);
                begin += words;
                continue;
            }
        }
        Item item;
        item.result = Message::create(h.key, h.length, payload, item.message);
        batch.push_back(std::move(item));
        begin += words;
        if (batch.back().result != Ok)
            return batch.back().result;
    }
    return Ok;
}

void MailboxReceiver::run() {
    std::vector<Item> batch;
    size_t end = 0;  // words held, from the start of `stream`
    // A look takes the rest of the frame in hand and `look` words more; the
    // first look of a burst (from a frame header that was waited for) asks
    // for as much as the burst before brought, since the far side puts
    // frames in runs.
    size_t look = kFirstLookWords;
    size_t mostLook = kMostLookWords;
    size_t burst = 0, lastBurst = 0;
    uint32_t skips = 0, skipRun = 0;
    for (;;) {
        size_t begin = 0;
        ZOKResult failure;
        {
            // The IP frames of one take go into the adapter as one run.
            std::lock_guard<std::mutex> guard(adapterLock);
            std::optional<AdapterWriter::Run> toAdapter;
            if (writer != nullptr)
                toAdapter.emplace(*writer);
            failure = takeWhole(begin, end, batch, toAdapter ? &*toAdapter : nullptr);
        }
        if (!batch.empty() && !deliver(batch))
            return;
        // A failure went to the run loop last.
        if (failure != Ok)
            return;
        if (begin > 0) {
            std::memmove(stream.data(), stream.data() + begin * kWordBytes, (end - begin) * kWordBytes);
            end -= begin;
        }
        if (stopRequested.load())
            return;
        uint8_t* at = stream.data() + end * kWordBytes;
        // Between frames the next header, else the rest of the frame in hand.
        const bool inFrame = end > 0;
        const size_t need =
            inFrame ? FrameCodec::wordCount(FrameCodec::readHeader(stream.data()).frameSize()) - end : 1;
        size_t more = 0;
        if (skips > 0) {
            --skips;
        } else {
            more = lastBurst > burst + need ? lastBurst - burst - need : look;
            more = std::min({more, mostLook, kStreamWords - end - need});
        }
        if (more > 0) {
            const ZOKResult r = mailbox.recvBlock(at, static_cast<uint32_t>((need + more) * kWordBytes), 0);
            lastBurst = 0;
            if (r == Ok) {
                end += need + more;
                burst += need + more;
                look = std::min(look * 2, mostLook);
                skipRun = 0;
                continue;
            }
            // Nothing moved. A refusal (a block the card's FIFO cannot
            // hold) makes later looks smaller; the transfer below answers
            // for the card.
            if (r != TimedOut) {
                mostLook = std::max(kFirstLookWords, std::min(mostLook, more) / 2);
                look = kFirstLookWords;
            } else if (look > kFirstLookWords) {
                look /= 2;
            } else {
                skipRun = std::min(skipRun * 2 + 1, kMostSkips);
                skips = skipRun;
            }
        }
        // Waiting for a frame, no longer than until the count of the bad
        // frames held back is due, so that it is written on time.
        uint32_t waitMs = inFrame ? mailbox.getTimeoutMs() : kWaitSliceMs;
        if (!inFrame) {
            const int64_t due = badLog.msUntilDue();
            if (due >= 0)
                waitMs = static_cast<uint32_t>(std::clamp<int64_t>(due, 1, kWaitSliceMs));
        }
        const ZOKResult r = mailbox.recvBlock(at, static_cast<uint32_t>(need * kWordBytes), waitMs);
        if (r == Ok) {
            end += need;
            if (!inFrame) {
                // A header that was waited for opens a burst.
                lastBurst = burst;
                burst = 0;
            }
            burst += need;
            continue;
        }
        // A transfer the stop woke ends receiving without a word (the next
        // start clears the FIFOs).
        if (stopRequested.load())
            return;
        if (!inFrame) {
            if (r == TimedOut) {
                badLog.flush();  // quiet: the count of the bad frames held back
                continue;
            }
            std::vector<Item> last{Item{mailbox.headerFailed(r), {}}};
            deliver(last);
            return;
        }
        Logger::log(LogLevel::Error, "Mailbox::sendMsg: Error reading Message data! res=%s",
                    ZOKResultToString(r).c_str());
        // The header is gone and the rest still waits: a time-out here is inside the frame.
        std::vector<Item> last{Item{mailbox.breakOff(r == TimedOut ? IoError : r), {}}};
        deliver(last);
        return;
    }
}

void MailboxReceiver::runFrames() {
    std::vector<Item> one;
    for (;;) {
        size_t size = 0;
        const ZOKResult r = mailbox.waitFrame(stream.data(), size, kPollSliceMs);
        if (r == TryAgain) {
            if (stopRequested.load())
                return;
            continue;
        }
        Item item{r, {}};
        size_t taken = 0;
        if (r == Ok)
            item.result = FrameCodec::take(stream.data(), size, item.message, taken, "Mailbox::recvMsg");
        const bool failed = item.result != Ok;
        one.push_back(std::move(item));
        if (!deliver(one) || failed)
            return;
    }
}

ZOKResult MailboxReceiver::take(MessagePtr& out) { return handOff.take(out); }

bool MailboxReceiver::hasPending() const { return handOff.hasPending(); }
