/*
 * Serves the mailbox end opposite the host by turning calls into transfers on a shared card. The
 * direction flag is the host's view: pushes pass false, filling the FIFO the host receives from,
 * and pops pass true, draining the one it sends into. Conversion between bytes and words happens
 * either before the transfer or in a callback that the card runs on the words, whose 0 result lets
 * the transfer count.
 */
#include "hxr5_sim_far_side.h"

#include <cerrno>
#include <cstring>

#include "hxr5_sim_bus.h"
#include "hxr5_sim_frame.h"

namespace {

// Widened before multiplying: 5000 ms is 5,000,000,000 ns, which no longer fits in 32 bits.
int64_t Ns(uint32_t ms) { return int64_t(ms) * 1000000; }

}  // namespace

// The bus is needed only to find the card's object name and is let go on return; the far side
// keeps the card alone. On an error `out` is left untouched.
int HXR5SimFarSide::Attach(const std::string& bus, uint32_t slot, std::unique_ptr<HXR5SimFarSide>& out) {
    std::unique_ptr<HXR5SimBus> onBus;
    if (const int error = HXR5SimBus::Open(bus, false, onBus))
        return error;
    for (const HXR5SimBus::Member& m : onBus->Members())
        if (m.slot == slot) {
            std::shared_ptr<HXR5SimCard> card;
            if (const int error = HXR5SimCard::Open(m.objectName, card))
                return error;
            out = std::make_unique<HXR5SimFarSide>(card);
            return 0;
        }
    return ENOENT;
}

uint32_t HXR5SimFarSide::Push(const uint32_t* words, uint32_t count, uint32_t timeoutMs) {
    return card->PutWords(false, words, count, Ns(timeoutMs));
}

uint32_t HXR5SimFarSide::Pop(uint32_t* words, uint32_t count, uint32_t timeoutMs) {
    return card->TakeWords(true, count, Ns(timeoutMs), [&](const uint32_t* taken) {
        std::memcpy(words, taken, uint64_t(count) * 4);
        return 0u;
    });
}

uint32_t HXR5SimFarSide::PushFrame(uint16_t key, const uint8_t* payload, uint32_t length, uint32_t timeoutMs) {
    // A null payload is accepted with length 0, which sends the header word alone.
    if (length > HXR5SimFrame::kMaxPayload || (length > 0 && !payload))
        return EINVAL;
    // The header word, then the payload's words (the bridge pushes thousands a second).
    thread_local std::vector<uint32_t> words;
    const std::vector<uint32_t> body = HXR5SimFrame::ToWords(payload, length);
    // The key fills the low 16 bits and the length the high 16: key 0x12 with length 5 gives
    // 0x00050012. Assigning also drops the words left from this thread's previous call.
    words.assign(1, key | length << 16);
    words.insert(words.end(), body.begin(), body.end());
    return card->PutWords(false, words.data(), static_cast<uint32_t>(words.size()), Ns(timeoutMs));
}

// `words` must equal the sum of the sizes, each rounded up to whole words, since it fixes the room
// the frames are stored into. Sizes 5 and 8 take 2 words each, so `words` is 4, though the bytes
// advance by 5 and 8 without padding.
uint32_t HXR5SimFarSide::PushFrames(const uint8_t* bytes, const std::vector<uint32_t>& sizes, uint32_t words,
                                    uint32_t timeoutMs) {
    // Straight from the caller's bytes into the ring, without a block of words between.
    return card->PutWordsFrom(false, words, Ns(timeoutMs), [&](const HXR5SimFifo::Runs& runs) {
        const uint8_t* frame = bytes;
        uint32_t at = 0;  // the block's word
        for (const uint32_t size : sizes) {
            const uint32_t count = (size + 3) / 4;
            // With firstCount 5 and frames of 2 words, those at 0 and 2 fit the first run, the one
            // at 4 is split, and the one at 6 starts at word 1 of the second run.
            if (at + count <= runs.firstCount) {
                HXR5SimFrame::StoreWords(frame, size, runs.first + at);
            } else if (at >= runs.firstCount) {
                HXR5SimFrame::StoreWords(frame, size, runs.second + (at - runs.firstCount));
            } else {
                // The frame round the ring's end.
                thread_local std::vector<uint32_t> split;
                split.resize(count);
                HXR5SimFrame::StoreWords(frame, size, split.data());
                // At least one word falls on either side here, and the rest starts at the second
                // run's beginning because the split frame is the first to reach it.
                const uint32_t before = runs.firstCount - at;
                std::memcpy(runs.first + at, split.data(), uint64_t(before) * 4);
                std::memcpy(runs.second, split.data() + before, uint64_t(count - before) * 4);
            }
            frame += size;
            at += count;
        }
        return 0u;
    });
}

uint32_t HXR5SimFarSide::PopFrame(std::vector<uint8_t>& frame, uint32_t timeoutMs) {
    return card->TakeSizedWords(true, Ns(timeoutMs), HXR5SimFrame::WordsOf, [&](const uint32_t* words, uint32_t count) {
        frame = HXR5SimFrame::ToBytes(words, count);
        return 0u;
    });
}

uint32_t HXR5SimFarSide::PopFrames(std::vector<uint8_t>& bytes, uint32_t mostWords, uint32_t timeoutMs,
                                   uint32_t& frames) {
    // Emptied before the transfer, so a call that times out does not hand back an earlier call's
    // frames.
    bytes.clear();
    frames = 0;
    return card->TakeBlocks(true, Ns(timeoutMs), mostWords, HXR5SimFrame::WordsOf,
                            [&](const uint32_t* words, uint32_t count) {
                                // Steps from header to header: frames of 2 and 3 words put `at` at
                                // 0, 2 and 5, which ends the loop with `frames` at 2. This relies
                                // on the block holding whole frames only.
                                for (uint32_t at = 0; at < count; at += HXR5SimFrame::WordsOf(words[at]), ++frames)
                                    HXR5SimFrame::AppendBytes(words + at, bytes);
                                return 0u;
                            });
}
