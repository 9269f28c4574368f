#!/usr/bin/env python3
"""A host for the link's fault tests, written from docs/host-link.md alone.

Speaks the current generation over TCP (it listens; the game connects) or a
serial device: hello when a link opens, a heartbeat every 500 ms while idle,
every message from the game printed as "recv CODE VALUE". A game that goes
away is waited for again. With --old it is an older host: no hello and no
heartbeat, nothing at all between its messages; with --legacy its messages
are legacy frames (code and one byte; channel floats as bytes). It plays a
script, one instruction a line:

  waitready            until the game says 130/1 once more (on any connection)
  wait S               S seconds
  start | end | quit   130/1, 130/2, 130/7
  thresholds F0 F1 F2 F3
  feed S               S seconds of channel values (20 a second) and rewards
  garbage N            N bytes that are no frame (many of them A5)
  half | rest          the first half of a value message, then the rest of it
  halfstart | reststart  the same for a round start (130/1)
  mark NAME            prints "mark NAME" (the test acts on it)
  waitfile PATH TEXT N [S]  until PATH holds TEXT N times (ends the host with
                       exit code 5 after S seconds, when given)
  reward               one reward tick (145)
"""
import os, random, select, socket, struct, sys, termios, time, tty


def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) & 0xFFFF if crc & 0x8000 else (crc << 1) & 0xFFFF
    return crc


def frame(kind, code=0, count=0, payload=b""):
    body = bytes([kind, code, count]) + struct.pack("<H", len(payload)) + payload
    return b"\xA5\x4B" + body + struct.pack("<H", crc16(body))


def message(code, count, floats=()):
    return frame(1, code, count, b"".join(struct.pack("<f", f) for f in floats))


HELLO, HEARTBEAT = frame(3), frame(2)


def crc8(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = ((crc << 1) ^ 0x07) & 0xFF if crc & 0x80 else (crc << 1) & 0xFF
    return crc


def legacy_frame(code, value):
    return b"\xA5\x4C" + bytes([code, value, crc8(bytes([code, value]))])


def legacy_message(code, count, floats=()):
    """A legacy host sends each channel as its own code and byte."""
    if not floats:
        return legacy_frame(code, count)
    return b"".join(legacy_frame(code + i, max(0, min(255, int(f * 6.3)))) for i, f in enumerate(floats))


def log(text):
    sys.stderr.write("faulthost: %s\n" % text)
    sys.stderr.flush()


class Link:
    def __init__(self, args, old=False, legacy=False):
        self.listener = self.fd = None
        self.rx = b""
        self.readies = 0
        self.last_sent = 0.0
        self.old = old
        self.legacy = legacy
        if args[0] == "--listen":
            host, port = args[1].rsplit(":", 1)
            self.listener = socket.socket()
            self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            self.listener.bind((host, int(port)))
            self.listener.listen(4)
            log("listening %s:%d" % self.listener.getsockname())
        else:
            self.path = args[1]
            self.open_serial()

    def open_serial(self):
        self.fd = os.open(self.path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        tty.setraw(self.fd)
        termios.tcflush(self.fd, termios.TCIFLUSH)
        self.serial = True
        if not self.old:
            self.write(HELLO)
        log("serial open")

    def accept(self):
        conn, _ = self.listener.accept()
        conn.setblocking(False)
        self.fd = conn
        self.rx = b""
        if not self.old:
            self.write(HELLO)
        log("game connected")

    def send(self, code, count, floats=()):
        self.write((legacy_message if self.legacy else message)(code, count, floats))

    def fileno(self):
        return self.fd if isinstance(self.fd, int) else self.fd.fileno()

    def write(self, data):
        if self.fd is None:
            return
        try:
            if isinstance(self.fd, int):
                os.write(self.fd, data)
            else:
                self.fd.sendall(data)
            self.last_sent = time.monotonic()
        except OSError:
            self.drop()

    def drop(self):
        if self.fd is not None and not isinstance(self.fd, int):
            self.fd.close()
            self.fd = None
            log("game disconnected")

    def service(self, seconds):
        """Reads, answers nothing but heartbeats, for up to `seconds`."""
        until = time.monotonic() + seconds
        while True:
            now = time.monotonic()
            if now - self.last_sent >= 0.5 and not self.old:
                self.write(HEARTBEAT)
            left = min(until - now, 0.05)
            if left < 0:
                return
            fds = [self.fileno()] if self.fd is not None else [self.listener]
            readable, _, _ = select.select(fds, [], [], left)
            if not readable:
                continue
            if self.fd is None:
                self.accept()
                continue
            try:
                data = os.read(self.fd, 4096) if isinstance(self.fd, int) else self.fd.recv(4096)
            except BlockingIOError:
                continue
            except OSError:
                data = b""
            if not data:
                self.drop()
                continue
            self.rx += data
            self.parse()

    def parse(self):
        while True:
            at = self.rx.find(b"\xA5")
            if at < 0:
                self.rx = b""
                return
            self.rx = self.rx[at:]
            if len(self.rx) < 2:
                return
            if self.rx[1] == 0x4C:  # legacy: code, value, crc8
                if len(self.rx) < 5:
                    return
                self.got(self.rx[2], self.rx[3])
                self.rx = self.rx[5:]
                continue
            if self.rx[1] != 0x4B:
                self.rx = self.rx[1:]
                continue
            if len(self.rx) < 7:
                return
            length = struct.unpack("<H", self.rx[5:7])[0]
            if len(self.rx) < 9 + length:
                return
            body, crc = self.rx[2:7 + length], struct.unpack("<H", self.rx[7 + length:9 + length])[0]
            if crc16(body) != crc:
                self.rx = self.rx[1:]
                continue
            if body[0] == 1:
                self.got(body[1], body[2])
            self.rx = self.rx[9 + length:]

    def got(self, code, value):
        print("recv %d %d" % (code, value), flush=True)
        if (code, value) == (130, 1):
            self.readies += 1


def run(link, script):
    thresholds = [16.0, 20.0, 20.0, 16.0]
    rng = random.Random(7)
    pending = b""
    readies_used = 0
    for line in open(script):
        words = line.split("#")[0].split()
        if not words:
            continue
        op, rest = words[0], words[1:]
        if op == "waitready":  # each waits for a ready of its own
            while link.readies <= readies_used:
                link.service(0.05)
            readies_used += 1
        elif op == "wait":
            link.service(float(rest[0]))
        elif op in ("start", "end", "quit"):
            link.send(130, {"start": 1, "end": 2, "quit": 7}[op])
        elif op == "reward":
            link.send(145, 0)
        elif op == "thresholds":
            thresholds = [float(x) for x in rest]
            link.send(168, 4, thresholds)
        elif op == "feed":
            until, next_reward = time.monotonic() + float(rest[0]), 0.0
            while time.monotonic() < until:
                values = [t * (1.2 if ch == 2 else 0.8) + rng.uniform(-1, 1) for ch, t in enumerate(thresholds)]
                link.send(160, 4, values)
                if time.monotonic() >= next_reward:
                    link.send(145, 0)
                    next_reward = time.monotonic() + 0.5
                link.service(0.05)
        elif op == "garbage":
            link.write(bytes(0xA5 if i % 3 == 0 else (i * 37) & 0xFF for i in range(int(rest[0]))))
        elif op in ("half", "halfstart"):
            whole = message(163, 1, [50.0]) if op == "half" else message(130, 1)
            link.write(whole[:len(whole) // 2])
            pending = whole[len(whole) // 2:]
        elif op in ("rest", "reststart"):
            link.write(pending)
        elif op == "mark":
            print("mark " + rest[0], flush=True)
        elif op == "waitfile":
            path, text, count = rest[0], rest[1].replace("_", " "), int(rest[2])
            give_up = time.monotonic() + float(rest[3]) if len(rest) > 3 else None
            while not (os.path.exists(path) and open(path, errors="replace").read().count(text) >= count):
                if give_up is not None and time.monotonic() > give_up:
                    log("gave up waiting for %d x %r in %s" % (count, text, path))
                    sys.exit(5)
                link.service(0.02)
        else:
            log("unknown instruction " + op)
            sys.exit(2)
    link.service(2.0)  # the goodbye
    log("script done")


if __name__ == "__main__":
    flags = [a for a in sys.argv[1:] if a in ("--old", "--legacy")]
    rest = [a for a in sys.argv[1:] if a not in flags]
    run(Link(rest[0:2], old="--old" in flags, legacy="--legacy" in flags), rest[2])
