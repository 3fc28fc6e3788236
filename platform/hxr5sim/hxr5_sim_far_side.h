// HXR5SimFarSide: the card's other endpoint of the mailbox, as any process
// sees it: it takes the words the host sends and puts the words the host
// receives, word blocks or whole tunnel frames, each within a time-out and
// all or nothing. Safe from any thread (the card serialises the FIFOs).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hxr5_sim_card.h"

class HXR5SimFarSide {
public:
    explicit HXR5SimFarSide(std::shared_ptr<HXR5SimCard> card) : card(std::move(card)) {}

    // The far side of the card in a slot of a bus: 0, ENOENT or an error number.
    static int Attach(const std::string& bus, uint32_t slot, std::unique_ptr<HXR5SimFarSide>& out);

    // 0, ETIMEDOUT (nothing moved), EMSGSIZE (larger than the FIFO) or ENODEV (card removed).
    uint32_t Push(const uint32_t* words, uint32_t count, uint32_t timeoutMs);
    uint32_t Pop(uint32_t* words, uint32_t count, uint32_t timeoutMs);
    // Whole frames; EINVAL for a payload above HXR5SimFrame::kMaxPayload.
    uint32_t PushFrame(uint16_t key, const uint8_t* payload, uint32_t length, uint32_t timeoutMs);
    // Frames that lie one after the other in `bytes` (header and payload
    // each, as on the wire; `sizes` their byte counts, `words` the FIFO words
    // of them all), as one block: all or nothing.
    uint32_t PushFrames(const uint8_t* bytes, const std::vector<uint32_t>& sizes, uint32_t words, uint32_t timeoutMs);
    // The next frame from the host, header and payload, once all of it has arrived.
    uint32_t PopFrame(std::vector<uint8_t>& frame, uint32_t timeoutMs);
    // Every whole frame from the host that waits (at least one, waited for),
    // their bytes one after the other, up to about `mostWords` FIFO words;
    // `frames` their number.
    uint32_t PopFrames(std::vector<uint8_t>& bytes, uint32_t mostWords, uint32_t timeoutMs, uint32_t& frames);
    // Words the host has sent that wait here.
    uint32_t Waiting() { return card->FifoCount(true); }

    HXR5SimCard& Card() { return *card; }

private:
    std::shared_ptr<HXR5SimCard> card;
};
