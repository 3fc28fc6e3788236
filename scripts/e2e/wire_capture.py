#!/usr/bin/env python3
"""Raw reader of one interface: records the TCP byte streams of one port, both
directions, for a bounded time, then prints each direction's frames
(key, length, payload as hex) as JSON. Run inside the namespace that owns the
interface; needs root (AF_PACKET)."""
import json
import select
import socket
import struct
import sys
import time

ETH_P_ALL = 0x0003


def main():
    iface, port, seconds, out = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
    s = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_ALL))
    s.bind((iface, 0))
    # One stream per direction: (isn, {offset: bytes}); key True = towards the port.
    streams = {True: [None, {}], False: [None, {}]}
    seen = set()
    end = time.time() + seconds
    while True:
        left = end - time.time()
        if left <= 0:
            break
        r, _, _ = select.select([s], [], [], left)
        if not r:
            continue
        pkt, addr = s.recvfrom(70000)
        if len(pkt) < 14 + 20 or struct.unpack("!H", pkt[12:14])[0] != 0x0800:
            continue
        ip = pkt[14:]
        ihl = (ip[0] & 0x0F) * 4
        total = struct.unpack("!H", ip[2:4])[0]
        if ip[9] != 6:
            continue
        tcp = ip[ihl:total]
        sport, dport, seq = struct.unpack("!HHI", tcp[:8])
        if port not in (sport, dport):
            continue
        flags = tcp[13]
        doff = (tcp[12] >> 4) * 4
        payload = bytes(tcp[doff:])
        towards = dport == port
        st = streams[towards]
        # A second connection on the port starts afresh (the last one counts).
        if flags & 0x02:
            key = (towards, sport, dport, seq)
            if key in seen:
                continue
            seen.add(key)
            st[0], st[1] = (seq + 1) & 0xFFFFFFFF, {}
            continue
        if st[0] is None or not payload:
            continue
        off = (seq - st[0]) & 0xFFFFFFFF
        if off < 1 << 30:
            st[1].setdefault(off, payload)
    result = {}
    for towards, (isn, segs) in streams.items():
        data = bytearray()
        for off in sorted(segs):
            seg = segs[off]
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
        result["to_server" if towards else "to_client"] = frames
    with open(out, "w") as f:
        json.dump(result, f)


if __name__ == "__main__":
    main()
