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
    const uint32_t bytes = static_cast<uint32_t>(length + Message::kHeaderSize);
    std::lock_guard<std::mutex> guard(writer.lock);
    if (writer.writes.size() < kMostWritesKept)
        writer.writes.push_back({timeNs, bytes});
    else
        writer.writes.back().bytes += bytes;
    return r;
}

void AdapterWriter::takeWrites(std::vector<AdapterWrite>& out) {
    std::lock_guard<std::mutex> guard(lock);
    out.insert(out.end(), writes.begin(), writes.end());
    writes.clear();
}
