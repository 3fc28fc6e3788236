/*
 * Passes each packet to the adapter at once but records sizes in batches: Run::write gathers them
 * without the lock, flush moves them into the shared list under it, and takeWrites empties that
 * list for its caller.
 */
#include "adapter_writer.h"

#include "message.h"
#include "steady_clock.h"

AdapterWriter::AdapterWriter(TunIF& tun) : tun(tun) {}

ZOKResult AdapterWriter::Run::write(const uint8_t* packet, uint16_t length) {
    if (length == 0)
        return ZOKResult::Ok;
    const ZOKResult r = writer.tun.sendPacket(packet, length);
    if (r != ZOKResult::Ok)
        return r;
    if (timeNs == 0)
        timeNs = SteadyClock::nowNs();
    if (heldCount == kHeld)
        flush();
    held[heldCount++] = static_cast<uint32_t>(length + Message::kHeaderSize);
    return r;
}

void AdapterWriter::Run::flush() {
    if (heldCount == 0)
        return;
    std::lock_guard<std::mutex> guard(writer.lock);
    for (size_t i = 0; i < heldCount; ++i) {
        // At the cap the list cannot be empty, so back() is valid; the byte total stays right,
        // though later writes lose their own entries.
        if (writer.writes.size() < kMostWritesKept)
            writer.writes.push_back({timeNs, held[i]});
        else
            writer.writes.back().bytes += held[i];
    }
    heldCount = 0;
}

void AdapterWriter::takeWrites(std::vector<AdapterWrite>& out) {
    std::lock_guard<std::mutex> guard(lock);
    out.insert(out.end(), writes.begin(), writes.end());
    writes.clear();
}
