#!/usr/bin/env python3
"""Black-box feedback latency: from the host's send to the bar's first pixel move.

The host side is written from docs/host-link.md alone (current generation over
TCP: hello, heartbeats, messages). The game runs pinned to cores 0 and 1 with
two llvmpipe threads (LP_NUM_THREADS=2) in a 1024x768 Xvfb of its own (also on
cores 0 and 1), in a 1024x768 window, racing on one course. The host steps
channel 0 (the purple bar at the left edge) between a low and a high value at
random moments; latency_poller watches a column through that bar and a patch
of the scene and stamps every change on the monotonic clock. A step's latency
is the time from just before its send to the first poll that sees the bar move
its way; the frame period is the median time between changes of the scene
patch.

With --baseline, the two game folders run in alternating sessions of one run
(A B, B A, ...) and the ratios new / baseline are printed.

    flock /tmp/cores.lock bench/latency/latency_bench.py --game build/game \\
        --baseline /path/to/old/game --poller build/bench/latency/latency_poller

The host and the poller run on the other cores (a real host is another
computer); the machine needs at least 3 cores.
"""
import argparse, os, random, shutil, socket, struct, subprocess, sys, tempfile, threading, time

SCREEN_W, SCREEN_H = 1024, 768
THRESHOLDS = [16.0, 20.0, 20.0, 16.0]
LOW, HIGH = 4.6, 19.4  # channel 0 against 16: the bar about 20 % and 85 % full
MIN_MOVE = 3           # rows the bar must move its way to count as moved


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


def log(text):
    sys.stderr.write("latency: %s\n" % text)
    sys.stderr.flush()


class HostLink:
    """One game's connection: the reader and the heartbeat run on threads."""

    def __init__(self, conn):
        self.conn = conn
        self.lock = threading.Lock()
        self.last_sent = 0.0
        self.ready = threading.Event()
        self.closed = threading.Event()
        self.write(HELLO)
        threading.Thread(target=self.read_loop, daemon=True).start()
        threading.Thread(target=self.heartbeat_loop, daemon=True).start()

    def write(self, data):
        with self.lock:
            try:
                self.conn.sendall(data)
            except OSError:
                self.closed.set()
            self.last_sent = time.monotonic()

    def send_stamped(self, data):
        """Sends; returns the monotonic time in ns just before the send."""
        with self.lock:
            at = time.monotonic_ns()
            self.conn.sendall(data)
            self.last_sent = time.monotonic()
        return at

    def heartbeat_loop(self):
        while not self.closed.is_set():
            if time.monotonic() - self.last_sent >= 0.5:
                self.write(HEARTBEAT)
            time.sleep(0.05)

    def read_loop(self):
        rx = b""
        while True:
            try:
                data = self.conn.recv(4096)
            except OSError:
                data = b""
            if not data:
                self.closed.set()
                return
            rx += data
            while True:
                at = rx.find(b"\xA5")
                if at < 0:
                    rx = b""
                    break
                rx = rx[at:]
                if len(rx) < 2:
                    break
                if rx[1] == 0x4C:
                    if len(rx) < 5:
                        break
                    rx = rx[5:]
                    continue
                if rx[1] != 0x4B:
                    rx = rx[1:]
                    continue
                if len(rx) < 7:
                    break
                length = struct.unpack("<H", rx[5:7])[0]
                if length > 1596:
                    rx = rx[1:]
                    continue
                if len(rx) < 9 + length:
                    break
                body = rx[2:7 + length]
                if crc16(body) != struct.unpack("<H", rx[7 + length:9 + length])[0]:
                    rx = rx[1:]
                    continue
                if body[0] == 1 and (body[1], body[2]) == (130, 1):
                    self.ready.set()
                rx = rx[9 + length:]

    def close(self):
        self.closed.set()
        self.conn.close()


class Poller:
    def __init__(self, path, env, poll_us):
        bar_x = int(SCREEN_W * 0.02) + 10  # 10 pixels into the left bar: inside its fill, left of the marker
        margin = int(SCREEN_W * 0.02)
        args = [path, str(bar_x), str(margin), str(SCREEN_H - margin), str(SCREEN_W // 2 - 16),
                str(SCREEN_H // 3), str(poll_us)]
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env, text=True,
                                     bufsize=1)
        self.bars, self.frames = [], []
        self.colour = threading.Event()
        threading.Thread(target=self.read_loop, daemon=True).start()

    def read_loop(self):
        for line in self.proc.stdout:
            w = line.split()
            if w[0] == "bar":
                self.bars.append((int(w[1]), int(w[2])))
            elif w[0] == "frame":
                self.frames.append(int(w[1]))
            elif w[0] == "colour":
                log("bar colour #%s over %s rows" % (w[1], w[2]))
                self.colour.set()

    def command(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()

    def stop(self):
        try:
            self.command("quit")
        except OSError:
            pass
        self.proc.wait(timeout=5)


def start_xvfb(cores):
    r, w = os.pipe()
    pin = ["taskset", "-c", cores] if cores else []
    proc = subprocess.Popen(pin + ["Xvfb", "-displayfd", str(w), "-screen", "0",
                             "%dx%dx24" % (SCREEN_W, SCREEN_H), "-noreset", "-nolisten", "tcp"],
                            pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            raise SystemExit("latency: Xvfb did not start")
        number += chunk
    os.close(r)
    return proc, ":" + number.decode().strip()


def prepare_folder(source, work, name, course, settings):
    folder = os.path.join(work, name)
    shutil.copytree(source, folder, symlinks=True)
    levels = os.path.join(folder, "levels")
    kept = [f for f in os.listdir(levels) if f == course + ".cfg"]
    if not kept:
        raise SystemExit("latency: %s has no course %s" % (source, course))
    for f in os.listdir(levels):
        if f != kept[0]:
            os.remove(os.path.join(levels, f))
    lines = ["render_system = opengl", "display = windowed",
             "window_width = %d" % SCREEN_W, "window_height = %d" % SCREEN_H, "round_duration = 600"] + settings
    with open(os.path.join(folder, "game.cfg"), "w") as f:
        f.write("\n".join(lines) + "\n")
    return folder


def session(folder, display, poller_path, poll_us, samples, rng, dump=None, cores="0,1"):
    """One game run: the race, then `samples` steps. Returns (latencies ns, frame periods ns, missed)."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    listener.settimeout(60)
    port = listener.getsockname()[1]
    env = dict(os.environ, DISPLAY=display, LP_NUM_THREADS="2", SDL_AUDIODRIVER="dummy")
    game = subprocess.Popen(["taskset", "-c", cores, os.path.join(folder, "kelvane"), "ENET=127.0.0.1",
                             "PORT=%d" % port, "WIN"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    conn, _ = listener.accept()
    listener.close()
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    link = HostLink(conn)
    poller = Poller(poller_path, env, poll_us)
    try:
        if not link.ready.wait(120):
            raise SystemExit("latency: no ready from the game")
        link.write(message(168, 4, THRESHOLDS))
        link.write(message(130, 10))
        link.write(message(160, 4, [HIGH, 10.0, 24.0, 12.0]))
        link.write(message(130, 1))
        time.sleep(6.0)  # the fade-in (3 s) is over, the bar stands high
        poller.command("calibrate")
        if not poller.colour.wait(5):
            raise SystemExit("latency: the poller did not calibrate")
        value, steps = HIGH, []
        first_frame = len(poller.frames)
        for _ in range(samples):
            time.sleep(rng.uniform(0.6, 1.2))
            value = LOW if value == HIGH else HIGH
            steps.append((link.send_stamped(message(160, 1, [value])), 1 if value == HIGH else -1))
        time.sleep(1.5)
        frames = poller.frames[first_frame:]
        link.write(message(130, 7))
        try:
            game.wait(timeout=20)
        except subprocess.TimeoutExpired:
            game.kill()
    finally:
        poller.stop()
        link.close()
        if game.poll() is None:
            game.kill()
            game.wait()
    if dump:
        with open(dump, "a") as f:
            f.write("session %s\n" % folder)
            f.writelines("step %d %d\n" % s for s in steps)
            f.writelines("bar %d %d\n" % b for b in poller.bars)
            f.writelines("frame %d\n" % t for t in frames)
    return beyond(moves(steps, poller.bars), steps, frames), periods(frames), steps


def moves(steps, bars):
    """Latency of each step: to the first poll where the bar moved its way."""
    out = []
    for sent, direction in steps:
        previous = None
        found = None
        for at, rows in bars:
            if at < sent:
                previous = rows
                continue
            if previous is not None and (rows - previous) * direction >= MIN_MOVE:
                found = at - sent
                break
            previous = rows
        out.append(found)
    return out


def beyond(latencies, steps, frames):
    """Each step's latency and how far it reaches beyond the frame period that
    showed it (the time from the frame before to the frame the bar moved in):
    a value taken right before the HUD is at most that frame's period plus
    what lies between the taking and the screen."""
    out = []
    for latency, (sent, _) in zip(latencies, steps):
        if latency is None:
            out.append(None)
            continue
        # The swap reaches the screen in strips from the top, so the scene
        # patch (above the bar's moving end) changes a little before the bar.
        shown = sent + latency
        at = min(range(len(frames)), key=lambda i: abs(frames[i] - shown), default=None)
        if at is None or at == 0 or abs(frames[at] - shown) > 8000000:
            out.append((latency, None))
            continue
        out.append((latency, latency - (frames[at] - frames[at - 1])))
    return out


def periods(frames):
    return [b - a for a, b in zip(frames, frames[1:])]


def percentile(values, p):
    s = sorted(values)
    if not s:
        return float("nan")
    k = (len(s) - 1) * p / 100.0
    lo = int(k)
    hi = min(lo + 1, len(s) - 1)
    return s[lo] + (s[hi] - s[lo]) * (k - lo)


def summary(name, latencies, frame_periods):
    got = [l[0] / 1e6 for l in latencies if l is not None]
    extra = [l[1] / 1e6 for l in latencies if l is not None and l[1] is not None]
    missed = sum(1 for l in latencies if l is None)
    period = percentile([p / 1e6 for p in frame_periods], 50)
    p50, p99 = percentile(got, 50), percentile(got, 99)
    print("%-9s %4d steps (%d missed)  frame period %.1f ms (%.1f fps)  p50 %.1f ms (%.2f P)  p99 %.1f ms (%.2f P)"
          "  max %.1f ms" % (name, len(got), missed, period, 1000 / period, p50, p50 / period, p99, p99 / period,
                             max(got) if got else float("nan")))
    print("%-9s frame periods p50 %.1f p90 %.1f p99 %.1f ms; beyond the period of the frame that showed it:"
          " p50 %.1f p99 %.1f max %.1f ms" % ("", period, percentile([p / 1e6 for p in frame_periods], 90),
                                             percentile([p / 1e6 for p in frame_periods], 99),
                                             percentile(extra, 50), percentile(extra, 99),
                                             max(extra) if extra else float("nan")))
    return p50, p99, period


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--game", required=True, help="the game folder to measure")
    ap.add_argument("--baseline", help="a previous build's game folder, measured interleaved")
    ap.add_argument("--poller", required=True, help="the latency_poller program")
    ap.add_argument("--samples", type=int, default=60, help="steps per session (60)")
    ap.add_argument("--sessions", type=int, default=2, help="sessions per game folder (2)")
    ap.add_argument("--course", default="meadow_lake")
    ap.add_argument("--set", action="append", default=[], metavar="'KEY = VALUE'", help="a game.cfg line")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--dump", help="append every step, bar change and frame to this file")
    ap.add_argument("--poll-us", type=int, default=250, help="the poller's pause between reads (250 us)")
    ap.add_argument("--cores", default="0,1", help="the cores the game is pinned to (0,1)")
    ap.add_argument("--xvfb-cores", default="0,1", help="where the X server runs ('' for anywhere)")
    a = ap.parse_args()

    others = set(range(os.cpu_count() or 1)) - {0, 1}
    if others:
        os.sched_setaffinity(0, others)  # the host and the poller stay off the game's cores
    rng = random.Random(a.seed)
    work = tempfile.mkdtemp(prefix="kelvane-latency-")
    xvfb, display = start_xvfb(a.xvfb_cores)
    builds = [("new", a.game)] + ([("baseline", a.baseline)] if a.baseline else [])
    results = {name: ([], []) for name, _ in builds}
    try:
        folders = {name: prepare_folder(src, work, name, a.course, a.set) for name, src in builds}
        for k in range(a.sessions):
            order = builds if k % 2 == 0 else builds[::-1]
            for name, _ in order:
                log("session %d of %s" % (k + 1, name))
                lat, per, _ = session(folders[name], display, a.poller, a.poll_us, a.samples, rng, a.dump, a.cores)
                results[name][0].extend(lat)
                results[name][1].extend(per)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    print("send -> first pixel move of the bar, %dx%d, cores %s, LP_NUM_THREADS=2, course %s%s"
          % (SCREEN_W, SCREEN_H, a.cores, a.course, "".join(", " + s for s in a.set)))
    stats = {name: summary(name, *results[name]) for name, _ in builds}
    if a.baseline:
        n, b = stats["new"], stats["baseline"]
        print("ratio new / baseline: p50 %.2f  p99 %.2f  frame period %.2f" % (n[0] / b[0], n[1] / b[1], n[2] / b[2]))


if __name__ == "__main__":
    main()
