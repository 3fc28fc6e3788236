#!/usr/bin/env python3
"""A known byte stream over TCP and what arrives of it, for the routed
end-to-end scenario. Needs root for "capture" (AF_PACKET).

  routed_stream.py receive <address> <port> <bound seconds> <out.json> <ready file>
      accepts one connection, reads it to its end, writes the byte count and
      SHA-256 of what arrived
  routed_stream.py send <address> <port> <bytes> <out.json>
      sends that many pseudo-random bytes (the same every run), writes their
      count and SHA-256
  routed_stream.py capture <interface> <source address> <bound seconds> <out.json> <ready file>
      until SIGTERM or the bound: the number and the largest size of the TCP
      packets from the source address that arrive on the interface (a packet
      that still stands for several, as between namespaces, counts with the
      size of the packets it is to be cut into)
  routed_stream.py nooffload <interface>
      turns the interface's segmentation offloads off, so the kernel cuts
      large packets itself before they leave on it (as a link without such
      offloads does)"""
import array
import fcntl
import hashlib
import json
import random
import signal
import socket
import struct
import sys
import time

ETH_P_IP = 0x0800
SOL_PACKET = 263
PACKET_VNET_HDR = 15
SIOCETHTOOL = 0x8946
ETHTOOL_STSO = 0x1F
ETHTOOL_SGSO = 0x24


def write(path, result):
    with open(path, "w") as f:
        json.dump(result, f)


def receive(address, port, bound, out, ready):
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind((address, port))
    server.listen(1)
    server.settimeout(bound)
    open(ready, "w").close()
    conn, _ = server.accept()
    conn.settimeout(bound)
    digest, count = hashlib.sha256(), 0
    while True:
        data = conn.recv(1 << 16)
        if not data:
            break
        digest.update(data)
        count += len(data)
    write(out, {"bytes": count, "sha256": digest.hexdigest()})


def send(address, port, total, out):
    rng = random.Random(17)
    conn = socket.create_connection((address, port), timeout=30)
    digest, left = hashlib.sha256(), total
    while left > 0:
        chunk = rng.randbytes(min(left, 1 << 16))
        conn.sendall(chunk)
        digest.update(chunk)
        left -= len(chunk)
    conn.shutdown(socket.SHUT_WR)
    conn.recv(1)  # the peer's close: everything was read
    write(out, {"bytes": total, "sha256": digest.hexdigest()})


def capture(iface, source, bound, out, ready):
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(True))
    s = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_IP))
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 16 << 20)
    # Each frame comes with its virtio header: its segment size when it
    # still stands for several.
    s.setsockopt(SOL_PACKET, PACKET_VNET_HDR, 1)
    s.bind((iface, 0))
    s.settimeout(0.2)
    open(ready, "w").close()
    wanted = socket.inet_aton(source)
    count, largest, joined = 0, 0, 0
    end = time.monotonic() + bound
    while not stop and time.monotonic() < end:
        try:
            data = s.recv(1 << 17)
        except (socket.timeout, InterruptedError):
            continue
        _, gso_type, _, gso_size, _, _ = struct.unpack("=BBHHHH", data[:10])
        pkt = data[10 + 14:]  # past the Ethernet header
        if len(pkt) < 40 or pkt[9] != 6 or pkt[12:16] != wanted:
            continue
        count += 1
        size = max(struct.unpack("!H", pkt[2:4])[0], len(pkt))
        if gso_type != 0:
            joined += 1
            headers = (pkt[0] & 0x0F) * 4 + (pkt[(pkt[0] & 0x0F) * 4 + 12] >> 4) * 4
            size = min(size, headers + gso_size)
        largest = max(largest, size)
    write(out, {"packets": count, "largest": largest, "joined": joined})


def nooffload(iface):
    s = socket.socket()
    for cmd in (ETHTOOL_STSO, ETHTOOL_SGSO):
        value = array.array("I", [cmd, 0])
        request = struct.pack("16sP", iface.encode(), value.buffer_info()[0])
        fcntl.ioctl(s.fileno(), SIOCETHTOOL, request)


def main():
    mode, args = sys.argv[1], sys.argv[2:]
    if mode == "receive":
        receive(args[0], int(args[1]), float(args[2]), args[3], args[4])
    elif mode == "send":
        send(args[0], int(args[1]), int(args[2]), args[3])
    elif mode == "capture":
        capture(args[0], args[1], float(args[2]), args[3], args[4])
    elif mode == "nooffload":
        nooffload(args[0])
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
