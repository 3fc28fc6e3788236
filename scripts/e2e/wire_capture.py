#!/usr/bin/env python3
"""Raw reader of one interface: records the TCP byte streams of one port, both
directions, until each direction has carried a frame of every key it waits
for (or the bound runs out, or SIGTERM), then writes each direction's frames
(key, length, payload as hex) as JSON. Run inside the namespace that owns the
interface; needs root (AF_PACKET).

  wire_capture.py <interface> <port> <bound seconds> <out.json> <ready file>
                  [<keys towards the port> <keys from the port>]

The ready file is created once the socket is bound, so a caller can start the
peers only when nothing of their exchange can be missed. Key lists are comma
separated numbers ("7,3,5,1"); without them the capture runs for the bound."""
import json
import select
import signal
import socket
import struct
import sys
import time

ETH_P_ALL = 0x0003


class Streams:
    """The two byte streams of the port's latest connection."""

    def __init__(self, port):
        self.port = port
        # One stream per direction: [isn, {offset: bytes}]; key True = towards the port.
        self.streams = {True: [None, {}], False: [None, {}]}
        self.seen = set()

    def add(self, pkt):
        if len(pkt) < 14 + 20 or struct.unpack("!H", pkt[12:14])[0] != 0x0800:
            return
        ip = pkt[14:]
        ihl = (ip[0] & 0x0F) * 4
        total = struct.unpack("!H", ip[2:4])[0]
        if ip[9] != 6:
            return
        tcp = ip[ihl:total]
        if len(tcp) < 20:
            return
        sport, dport, seq = struct.unpack("!HHI", tcp[:8])
        if self.port not in (sport, dport):
            return
        flags = tcp[13]
        doff = (tcp[12] >> 4) * 4
        payload = bytes(tcp[doff:])
        towards = dport == self.port
        st = self.streams[towards]
        # A second connection on the port starts afresh (the last one counts).
        if flags & 0x02:
            key = (towards, sport, dport, seq)
            if key in self.seen:
                return
            self.seen.add(key)
            st[0], st[1] = (seq + 1) & 0xFFFFFFFF, {}
            return
        if st[0] is None or not payload:
            return
        off = (seq - st[0]) & 0xFFFFFFFF
        if off < 1 << 30:
            st[1].setdefault(off, payload)

    def frames(self, towards):
        data = bytearray()
        for off in sorted(self.streams[towards][1]):
            seg = self.streams[towards][1][off]
            if off > len(data):
                break  # a hole: stop at what is contiguous
            data[off:off + len(seg)] = seg
        frames = []
        i = 0
        while i + 4 <= len(data):
            key, length = struct.unpack("<HH", data[i:i + 4])
            if i + 4 + length > len(data):
                break
            frames.append({"hex": data[i:i + 4 + length].hex(), "key": key})
            i += 4 + length
        return frames


def keys(text):
    return {int(k) for k in text.split(",") if k}


def main():
    iface, port, bound, out, ready = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), sys.argv[4], sys.argv[5]
    wanted = None
    if len(sys.argv) > 7:
        wanted = {True: keys(sys.argv[6]), False: keys(sys.argv[7])}
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(True))
    s = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
    s.bind((iface, 0))
    open(ready, "w").close()
    streams = Streams(port)

    def complete():
        return wanted is not None and all(
            wanted[d] <= {f["key"] for f in streams.frames(d)} for d in (True, False))

    end = time.monotonic() + bound
    next_check = 0.0
    while not stop:
        left = end - time.monotonic()
        if left <= 0:
            break
        try:
            r, _, _ = select.select([s], [], [], min(left, 0.2))
        except InterruptedError:
            continue
        if r:
            streams.add(s.recvfrom(70000)[0])
        # Reassembling costs more than a packet: look at most every 50 ms.
        now = time.monotonic()
        if now >= next_check:
            next_check = now + 0.05
            if complete():
                break
    result = {"to_server": streams.frames(True), "to_client": streams.frames(False), "complete": complete()}
    with open(out, "w") as f:
        json.dump(result, f)


if __name__ == "__main__":
    main()
