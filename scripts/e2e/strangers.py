#!/usr/bin/env python3
"""Strangers at a quillor TCP server's port: connections that do not finish
the handshake, each opened from the next of a set of source addresses, sent
one of a few openings and then held open without a word.

  strangers.py <kind> <server address> <port> [--rate N] [--for S] [--hold S]
               [--from A.B.C.X-Y] [--ready FILE]

Kinds (frames as the wire has them: key and length, 16 bits each, little
endian, then the payload):
  details          the channel details {"messageProtocol":0}, unasked
  answer           ClientConnect, then the details once greeted
  details-garbage  the details, then 200 bytes of 0xAB
  refused          details of another message protocol {"messageProtocol":1}
  nodetails        details without the message protocol {"x":0}
  started          ClientConnect, the details and a NoOp in one write
  connect-details  ClientConnect (asking for a fresh session) and the details
                   in one write
  started-ping     ClientConnect, the details, a NoOp and a Ping (which only
                   a server sends) in one write
  restarter        one connection that completes the handshake as a client
                   does, asks for a fresh session a second later and every
                   2 s after, completes each, and answers no Ping; it says
                   when the first Ping came and when the server ended it

--rate connections a second (default: one connection), for --for seconds;
each is held --hold seconds (default 60) or until the run ends. The file
--ready is made once the first connection has sent its opening (the
restarter: once it has started its end).
"""
import argparse
import resource
import signal
import socket
import struct
import sys
import time

PING, PONG, REQ_CHANNEL_DETAIL, CHANNEL_DETAIL, UPDATE, NOOP, IP, CLIENT_CONNECT = range(8)


def frame(key, payload=b""):
    return struct.pack("<HH", key, len(payload)) + payload


DETAILS = frame(CHANNEL_DETAIL, b'{"messageProtocol":0}')
OPENINGS = {
    "details": DETAILS,
    "details-garbage": DETAILS + b"\xab" * 200,
    "refused": frame(CHANNEL_DETAIL, b'{"messageProtocol":1}'),
    "nodetails": frame(CHANNEL_DETAIL, b'{"x":0}'),
    "started": frame(CLIENT_CONNECT) + DETAILS + frame(NOOP),
    "connect-details": frame(CLIENT_CONNECT, b"\x01") + DETAILS,
    "started-ping": frame(CLIENT_CONNECT, b"\x01") + DETAILS + frame(NOOP) + frame(PING),
}


def addresses(spec):
    if not spec:
        return [None]
    prefix, _, span = spec.rpartition(".")
    first, _, last = span.partition("-")
    return ["%s.%d" % (prefix, i) for i in range(int(first), int(last or first) + 1)]


def open_one(kind, server, port, source):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    try:
        if source:
            s.bind((source, 0))
        s.settimeout(2)
        s.connect((server, port))
        if kind == "answer":
            s.sendall(frame(CLIENT_CONNECT))
            greeting = s.recv(4)
            if len(greeting) != 4 or struct.unpack("<HH", greeting)[0] != REQ_CHANNEL_DETAIL:
                raise OSError("not greeted with ReqChannelDetail: %r" % greeting)
            s.sendall(DETAILS)
        else:
            s.sendall(OPENINGS[kind])
        return s
    except OSError as e:
        print("strangers: a connection from %s: %s" % (source or "any address", e), file=sys.stderr)
        s.close()
        return None


def restarter(args):
    """A client that completes each handshake, asks for fresh sessions, and
    never answers a Ping; until the server ends its connection (or --hold
    is over)."""
    start = time.monotonic()
    s = socket.create_connection((args.server, args.port), timeout=2)
    s.sendall(frame(CLIENT_CONNECT, b"\x01"))
    pending = b""
    started_at = None
    next_restart = None
    first_ping = None
    pings = 0
    while time.monotonic() < start + args.hold:
        now = time.monotonic()
        if next_restart is not None and now >= next_restart:
            s.sendall(frame(CLIENT_CONNECT, b"\x01"))
            next_restart = now + 2
        s.settimeout(0.05)
        try:
            data = s.recv(4096)
        except socket.timeout:
            continue
        except OSError:
            data = b""
        if not data:
            break
        pending += data
        while len(pending) >= 4:
            key, length = struct.unpack("<HH", pending[:4])
            if len(pending) < 4 + length:
                break
            pending = pending[4 + length:]
            if key == REQ_CHANNEL_DETAIL:
                s.sendall(DETAILS)
            elif key == UPDATE:
                s.sendall(frame(NOOP))
                if started_at is None:
                    started_at = time.monotonic()
                    next_restart = started_at + 1
                    if args.ready:
                        open(args.ready, "w").close()
            elif key == PING:
                pings += 1
                if first_ping is None:
                    first_ping = time.monotonic()
    ended = time.monotonic()
    s.close()
    if first_ping is None:
        print("restarter: no Ping came in %.1f s" % (ended - start))
    else:
        print("restarter: %d Pings unanswered; ended %d ms after the first" % (pings, (ended - first_ping) * 1000))


class Run:
    """Opens the connections at their rate and holds each its time."""

    def __init__(self, args):
        self.args = args
        self.sources = addresses(args.source)
        self.start = time.monotonic()
        self.held = []  # (socket, when it is closed)
        self.opened = 0
        self.failed = 0

    def due(self, now):
        if self.opened == 0:
            return True
        rate = self.args.rate
        return rate > 0 and now < self.start + self.args.duration and now >= self.start + self.opened / rate

    def go(self):
        rate = self.args.rate
        while True:
            now = time.monotonic()
            if self.due(now):
                s = open_one(self.args.kind, self.args.server, self.args.port,
                             self.sources[self.opened % len(self.sources)])
                self.opened += 1
                if s:
                    self.held.append((s, now + self.args.hold))
                else:
                    self.failed += 1
                if self.opened == 1 and self.args.ready:
                    open(self.args.ready, "w").close()
                continue
            for s, _ in [h for h in self.held if h[1] <= now]:
                s.close()
            self.held = [h for h in self.held if h[1] > now]
            if not self.held and (rate <= 0 or now >= self.start + self.args.duration):
                return
            time.sleep(min(0.01, 1 / rate) if rate > 0 else 0.1)

    def said(self):
        return "strangers: %d connections (%s) in %.1f s, %d of them failed" % (
            self.opened, self.args.kind, time.monotonic() - self.start, self.failed)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kind", choices=sorted(list(OPENINGS) + ["answer", "restarter"]))
    parser.add_argument("server")
    parser.add_argument("port", type=int)
    parser.add_argument("--rate", type=float, default=0)
    parser.add_argument("--for", dest="duration", type=float, default=0)
    parser.add_argument("--hold", type=float, default=60)
    parser.add_argument("--from", dest="source", default="")
    parser.add_argument("--ready", default="")
    args = parser.parse_intermixed_args()
    # Each connection held is a descriptor.
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    # Ended by the scenario: say what was done.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    if args.kind == "restarter":
        restarter(args)
        return
    run = Run(args)
    try:
        run.go()
    finally:
        print(run.said())


main()
