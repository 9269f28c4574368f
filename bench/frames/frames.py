#!/usr/bin/env python3
"""Frame rate of a real race, settings compared side by side.

Runs the built game against kelvane-hostsim on loopback in an Xvfb of its
own (1024 x 768), pinned to two cores of software GL (taskset -c 0,1,
LP_NUM_THREADS=2), with the swap clock preloaded. For each run it discards
the start of the round, then over a measuring window prints the frame rate,
the frame-time p50/p99 from the swap times and the CPU per frame of the
game's threads (main thread, rasteriser threads, the rest) from
/proc/<pid>/task/*/schedstat, the cores in use (that CPU time over the
window's), the frame budget's level at the end of the window and its steps
inside it (from the log's "Frame budget:" lines), and the share of the pinned cores' time that
the hypervisor took ("stolen", from /proc/stat: on a shared virtual machine
the figures of a run with much stolen time are low and spread). With the
game's step times (KELVANE_TIMING) it gives the first frame after a step of
the budget against the frames before it, all steps of the run. The
settings are run interleaved (A B C A B C
...) so that their ratios hold on a machine whose load drifts; the last
lines give each setting's median and its ratio to the first setting.

A setting is a comma-separated list of game.cfg lines (key=value), plus:
  game=DIR    another game folder (for example the previous build)
  size=WxH    the window size (windowed; 1024x768 takes the whole screen)
  course=NAME the course raced (levels/NAME.cfg; --course gives the default)
  jump=1      measure a jump: the host holds the target high until the
              tank fills and the window opens when the ramp rises
  label=TEXT  the name printed for the setting
  NAME=VALUE  (a name in capitals) an environment variable of the game, for
              example LP_PERF=no_blend to see what llvmpipe's blending costs
The still-frame comparison: KELVANE_STILL_FRAMES=PREFIX in a setting makes
the game draw one racing frame (after KELVANE_STILL_AFTER_MS, 8000) at the
full picture and at every level of the frame budget, with the clock held;
the "Still frame:" lines (RMSE and largest difference to the full picture)
are printed, the pictures written as PREFIX-full.png, PREFIX-level<N>.png.
Examples:
  bench/frames/frames.py quality=low quality=medium quality=high
  bench/frames/frames.py --rounds 1 KELVANE_STILL_FRAMES=/tmp/still/medium
  bench/frames/frames.py game=/tmp/old/game game=build/game
  bench/frames/frames.py size=800x600,fpslimit=40 water=simple,size=800x600

When others share the machine, wrap each measuring run in `flock` on one lock
file, so that two measurements never share the cores.
"""
import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SCREEN = (1024, 768)


def parse_setting(text):
    cfg = {"render_system": "opengl", "sound": "on"}
    extra = {"game": None, "size": "%dx%d" % SCREEN, "jump": "0", "label": text, "course": None}
    for part in filter(None, text.split(",")):
        key, _, value = part.partition("=")
        key, value = key.strip(), value.strip()
        if key in extra:
            extra[key] = value
        elif re.fullmatch(r"[A-Z][A-Z0-9_]*", key):
            extra.setdefault("env", {})[key] = value
        else:
            cfg[key] = value
    w, h = (int(v) for v in extra["size"].lower().split("x"))
    if (w, h) == SCREEN and "display" not in cfg:
        cfg["display"] = "full-primary"
    else:
        cfg.setdefault("display", "windowed")
        cfg["window_width"], cfg["window_height"] = str(w), str(h)
    return cfg, extra


def thread_cpu(pid):
    """CPU nanoseconds per group: main, llvmpipe (rasteriser), other."""
    groups = {"main": 0, "raster": 0, "other": 0}
    try:
        tids = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return groups
    for tid in tids:
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                ns = int(f.read().split()[0])
            with open("/proc/%d/task/%s/comm" % (pid, tid)) as f:
                name = f.read().strip()
        except (OSError, ValueError, IndexError):
            continue
        if int(tid) == pid:
            groups["main"] += ns
        elif name.startswith("llvmpipe"):
            groups["raster"] += ns
        else:
            groups["other"] += ns
    return groups


def core_list(text):
    """The cores of a taskset list such as "0,1" or "2-14"."""
    cores = []
    for part in text.split(","):
        first, _, last = part.partition("-")
        cores.extend(range(int(first), int(last or first) + 1))
    return cores


def stolen_ticks(cores):
    """Clock ticks the hypervisor took from these cores (the steal column of /proc/stat)."""
    total = 0
    with open("/proc/stat") as f:
        for line in f:
            fields = line.split()
            if fields[0].startswith("cpu") and fields[0][3:].isdigit() and int(fields[0][3:]) in cores:
                total += int(fields[8]) if len(fields) > 8 else 0
    return total


def wait_log(path, pattern, seconds, proc=None):
    end = time.monotonic() + seconds
    rx = re.compile(pattern, re.M)
    while time.monotonic() < end:
        if proc is not None and proc.poll() is not None:
            return False
        try:
            with open(path, errors="replace") as f:
                if rx.search(f.read()):
                    return True
        except OSError:
            pass
        time.sleep(0.05)
    return False


def budget_lines(log):
    """What each step of the frame budget made the picture, so far."""
    try:
        with open(log, errors="replace") as f:
            return re.findall(r"^Frame budget: (.*?) \(frames", f.read(), re.M)
    except OSError:
        return []


def percentile(values, p):
    s = sorted(values)
    if not s:
        return float("nan")
    k = min(len(s) - 1, max(0, int(round(p / 100.0 * (len(s) - 1)))))
    return s[k]


class Bench:
    def __init__(self, args, work):
        self.args = args
        self.work = work
        self.copies = {}
        self.display = None
        self.xvfb = None
        self.run_no = 0

    def start_x(self):
        for n in range(140, 200):
            if os.path.exists("/tmp/.X%d-lock" % n):
                continue
            proc = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "%dx%dx24" % SCREEN, "-noreset",
                                     "-nolisten", "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(50):
                if os.path.exists("/tmp/.X11-unix/X%d" % n):
                    self.display, self.xvfb = ":%d" % n, proc
                    return
                if proc.poll() is not None:
                    break
                time.sleep(0.1)
            proc.kill()
        sys.exit("frames: no Xvfb display could be started")

    def game_copy(self, folder, course):
        # A copy per folder and course; the copy keeps only that course, so
        # every run of a setting races the same one.
        folder = os.path.abspath(folder or self.args.game)
        course = course or self.args.course
        key = (folder, course)
        if key not in self.copies:
            dest = os.path.join(self.work, "game%d" % len(self.copies))
            shutil.copytree(folder, dest, symlinks=True)
            if course:
                levels = os.path.join(dest, "levels")
                if not os.path.exists(os.path.join(levels, course + ".cfg")):
                    sys.exit("frames: no course %s in %s" % (course, folder))
                for name in os.listdir(levels):
                    if name.endswith(".cfg") and name != course + ".cfg":
                        os.remove(os.path.join(levels, name))
            self.copies[key] = dest
        return self.copies[key]

    def run(self, setting):
        cfg, extra = parse_setting(setting)
        game = self.game_copy(extra["game"], extra["course"])
        self.run_no += 1
        with open(os.path.join(game, "game.cfg"), "w") as f:
            f.writelines("%s = %s\n" % kv for kv in cfg.items())
        log = os.path.join(game, "log.txt")
        if os.path.exists(log):
            os.remove(log)
        swaps = os.path.join(self.work, "swaps%d.txt" % self.run_no)
        jump = extra["jump"] not in ("0", "", "no", "off")
        sim_err = os.path.join(self.work, "hostsim%d.err" % self.run_no)
        sim_args = [os.path.join(game, "kelvane-hostsim"), "--listen", "127.0.0.1:0", "--rounds", "1",
                    "--round-seconds", str(self.args.warmup + self.args.window + 40), "--pause-seconds", "1",
                    "--target", "high" if jump else "wander", "--seed", "7"]
        with open(sim_err, "w") as err:
            sim = subprocess.Popen(sim_args, stdout=subprocess.DEVNULL, stderr=err)
        port = None
        for _ in range(100):
            with open(sim_err) as f:
                m = re.search(r"listening 127\.0\.0\.1:(\d+)", f.read())
            if m:
                port = m.group(1)
                break
            time.sleep(0.05)
        if not port:
            sim.kill()
            sys.exit("frames: the host simulator did not listen")
        env = dict(os.environ, DISPLAY=self.display, LP_NUM_THREADS=str(self.args.raster_threads),
                   SDL_AUDIODRIVER="dummy", KELVANE_SWAP_LOG=swaps, KELVANE_TIMING="1",
                   LD_PRELOAD=self.args.preload)
        env.pop("XAUTHORITY", None)
        env.update(extra.get("env", {}))
        game_proc = subprocess.Popen(["taskset", "-c", self.args.cores, "./kelvane", "ENET=127.0.0.1",
                                      "PORT=" + port], cwd=game, env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        result = None
        try:
            start = "Playing sound from cache: ramp_up.wav" if jump else "Playing loop from cache: motor.ogg"
            if not wait_log(log, re.escape(start), 180, game_proc):
                print("  %s: the race did not reach its window (see %s)" % (extra["label"], log))
                return None
            time.sleep(self.args.warmup if not jump else 0.2)
            budget_before = budget_lines(log)
            pid = game_proc.pid
            t0 = time.monotonic_ns()
            c0 = thread_cpu(pid)
            cores = core_list(self.args.cores)
            steal0 = stolen_ticks(cores)
            perf = None
            if self.args.perf:
                out = "%s.%d" % (self.args.perf, self.run_no)
                perf = subprocess.Popen(["taskset", "-c", self.args.perf_cores, "perf", "record", "-q", "-F", "499",
                                         "-g", "-p", str(pid), "-o", out], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
            time.sleep(self.args.window if not jump else min(self.args.window, 4.0))
            c1 = thread_cpu(pid)
            t1 = time.monotonic_ns()
            budget_after = budget_lines(log)
            steal = stolen_ticks(cores) - steal0
            rss = 0
            with open("/proc/%d/status" % pid) as f:
                m = re.search(r"VmRSS:\s+(\d+) kB", f.read())
                rss = int(m.group(1)) // 1024 if m else 0
            if self.args.shots:
                os.makedirs(self.args.shots, exist_ok=True)
                name = re.sub(r"[^A-Za-z0-9_.=-]+", "_", extra["label"])
                subprocess.run(["import", "-display", self.display, "-window", "root",
                                os.path.join(self.args.shots, "%s-%d.png" % (name, self.run_no))])
            if perf:
                perf.send_signal(signal.SIGINT)
                perf.wait()
            result = (t0, t1, {k: c1[k] - c0[k] for k in c0}, rss, steal, cores, budget_before, budget_after)
        finally:
            if game_proc.poll() is None:
                game_proc.send_signal(signal.SIGTERM)
                try:
                    game_proc.wait(20)
                except subprocess.TimeoutExpired:
                    game_proc.kill()
                    game_proc.wait()
            if sim.poll() is None:
                sim.kill()
            sim.wait()
        t0, t1, cpu, rss, steal, cores, budget_before, budget_after = result
        # Of the pinned cores' time in the window, the share a busy host took.
        stolen = 100.0 * steal / os.sysconf("SC_CLK_TCK") / ((t1 - t0) / 1e9) / len(cores)
        with open(swaps) as f:
            stamps = [int(line) for line in f if line.strip()]
        inside = [s for s in stamps if t0 <= s <= t1]
        if len(inside) < 3:
            print("  %s: only %d frames in the window" % (extra["label"], len(inside)))
            return None
        frames = len(inside) - 1
        span = (inside[-1] - inside[0]) / 1e9
        deltas = [(b - a) / 1e6 for a, b in zip(inside, inside[1:])]
        per_frame = {k: v / 1e6 / frames for k, v in cpu.items()}
        timing = {}
        with open(log, errors="replace") as f:
            text = f.read()
        m = re.search(r"Timing: first frame drawn (\d+) ms", text)
        if m:
            timing["first"] = int(m.group(1))
        m = re.findall(r"Load level #(\d+)\.", text)
        if m:
            timing["course"] = int(m[-1])
        m = re.findall(r"Timing: course \d+ loaded in (\d+) ms", text)
        if m:
            timing["load"] = int(m[-1])
        for line in re.findall(r"^Still frame: .*$", text, re.M):
            print("  %s: %s" % (extra["label"], line))
        level = len(budget_after)
        # What a step costs: the first frame drawn at the new level (the swap
        # after the step) against the median of the eight frames before it.
        after = []
        for step in (int(v) for v in re.findall(r"^Timing: frame budget stepped at (\d+) ns", text, re.M)):
            k = next((i for i, v in enumerate(stamps) if v > step), None)
            if k is not None and k >= 9:
                before = [(b - a) / 1e6 for a, b in zip(stamps[k - 9:k - 1], stamps[k - 8:k])]
                after.append(((stamps[k] - stamps[k - 1]) / 1e6, statistics.median(before)))
                if self.args.steps:
                    around = [(b - a) / 1e6 for a, b in zip(stamps[k - 1:k + 5], stamps[k:k + 6])]
                    print("  %s: step: frames before %s, after %s" % (
                        extra["label"], " ".join("%.0f" % b for b in before), " ".join("%.0f" % a for a in around)))
        if after:
            timing["step_first"] = statistics.median(a for a, _ in after)
            timing["step_before"] = statistics.median(b for _, b in after)
        return {"steps_min": (len(budget_after) - len(budget_before)) / (span / 60.0),
                "fps": frames / span, "p50": percentile(deltas, 50), "p99": percentile(deltas, 99),
                "cpu": sum(per_frame.values()), "main": per_frame["main"], "raster": per_frame["raster"],
                "other": per_frame["other"], "cores": sum(cpu.values()) / (t1 - t0), "rss": rss, "stolen": stolen,
                "budget_steps": len(budget_after) - len(budget_before), "budget_total": level,
                "budget": budget_after[-1] if budget_after else "full picture", **timing}


def row(label, r):
    extra = "  RSS %3d MB" % r["rss"] if "rss" in r else ""
    if "first" in r:
        extra += "  first frame %4d ms" % r["first"]
    if "load" in r:
        extra += "  load %4d ms" % r["load"]
    if "course" in r:
        extra += "  course %d" % r["course"]
    if "stolen" in r:
        extra += "  stolen %.0f %%" % r["stolen"]
    if "cores" in r:
        extra += "  cores %.2f" % r["cores"]
    if "budget" in r:
        extra += "  budget: %s (%d steps, %d in window, %.1f a minute)" % (
            r["budget"], r["budget_total"], r["budget_steps"], r["steps_min"])
    if "step_first" in r:
        extra += "  first frame after a step %.0f ms (before %.0f)" % (r["step_first"], r["step_before"])
    return ("%-36s %6.1f fps  p50 %6.1f ms  p99 %6.1f ms  CPU/frame %6.1f ms (main %5.1f, raster %5.1f, "
            "other %4.1f)%s" % (label, r["fps"], r["p50"], r["p99"], r["cpu"], r["main"], r["raster"],
                                 r["other"], extra))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("settings", nargs="+", help="settings to compare (see above)")
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "game"), help="game folder (build/game)")
    ap.add_argument("--preload", default=os.path.join(ROOT, "build", "bench", "frames", "swapclock.so"))
    ap.add_argument("--course", default="meadow_lake", help="course raced unless a setting says (meadow_lake; "
                    "'' keeps the game's random pick)")
    ap.add_argument("--rounds", type=int, default=3, help="runs of each setting (3)")
    ap.add_argument("--warmup", type=float, default=6.0, help="seconds discarded after the round starts (6)")
    ap.add_argument("--window", type=float, default=10.0, help="seconds measured (10)")
    ap.add_argument("--cores", default="0,1", help="cores the game is pinned to (0,1)")
    ap.add_argument("--raster-threads", type=int, default=2, help="LP_NUM_THREADS (2)")
    ap.add_argument("--perf", help="also record perf samples of each window to PERF.<run>")
    ap.add_argument("--steps", action="store_true",
                    help="print the frame times around each step of the frame budget (ms)")
    ap.add_argument("--shots", help="a screenshot of the screen at the end of each window, into SHOTS/")
    ap.add_argument("--perf-cores", default="2-14", help="cores perf runs on (2-14)")
    args = ap.parse_args()
    if not os.path.exists(args.preload):
        sys.exit("frames: build the swap clock first (%s)" % args.preload)
    with open("/proc/loadavg") as f:
        print("load average at start: " + " ".join(f.read().split()[:3]))
    work = tempfile.mkdtemp(prefix="kelvane-frames-%d-" % os.getpid())
    bench = Bench(args, work)
    bench.start_x()
    results = {s: [] for s in args.settings}
    try:
        for rnd in range(args.rounds):
            for s in args.settings:
                r = bench.run(s)
                if r:
                    results[s].append(r)
                    print(row("[%d] %s" % (rnd + 1, parse_setting(s)[1]["label"]), r), flush=True)
    finally:
        bench.xvfb.terminate()
        bench.xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    with open("/proc/loadavg") as f:
        print("load average at end: " + " ".join(f.read().split()[:3]))
    print("median of %d runs each:" % args.rounds)
    first = None
    for s in args.settings:
        rs = results[s]
        if not rs:
            print("%-36s no result" % s)
            continue
        med = {k: statistics.median(r[k] for r in rs) for k in rs[0]
               if all(k in r for r in rs) and not isinstance(rs[0][k], str)}
        if "budget" in rs[-1]:
            med["budget"] = rs[-1]["budget"]
        ratio = ""
        if first is None:
            first = med
        else:
            ratio = "  ratio fps %.2f, CPU/frame %.2f" % (med["fps"] / first["fps"], med["cpu"] / first["cpu"])
        print(row(parse_setting(s)[1]["label"], med) + ratio)


if __name__ == "__main__":
    main()
