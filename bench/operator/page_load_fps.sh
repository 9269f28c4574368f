#!/usr/bin/env bash
# The real game's frame rate with and without clients on its operator page:
# the game (a copy of the game folder, pinned to cores 0 and 1 with Mesa's
# software GL on two threads, as bench/frames does) races against the host
# simulator; its frames per second are read from /status.json every second
# while nobody else asks (A), while bench_operator_load's clients (on other
# cores) poll the page (B), and again without them (A), in turn.
# usage: bench/operator/page_load_fps.sh [build dir] [seconds per phase (20)] [clients (200)]
set -euo pipefail
build=${1:-build}
phase=${2:-20}
clients=${3:-200}
work=$(mktemp -d /tmp/kelvane-page-fps-XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r "$build/game" "$work/game"
load=$(cd "$build/bench/operator" && pwd)/bench_operator_load
page=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'render_system = opengl\ndisplay = windowed\nwindow_width = 800\nwindow_height = 600\noperator_port = %s\n' \
  "$page" > "$work/game/game.cfg"

cat > "$work/inner.sh" <<'INNER'
set -eu
trap 'kill $(jobs -p) 2>/dev/null || true' EXIT
G=$1; P=$2; T=$3; N=$4; L=$5
cd "$G"
./kelvane-hostsim --listen 127.0.0.1:0 --rounds 1 --round-seconds $((T * 4 + 30)) > sim.out 2> sim.err &
for _ in $(seq 50); do grep -q listening sim.err && break; sleep 0.1; done
port=$(sed -n 's/^hostsim: listening 127\.0\.0\.1:\([0-9]*\)$/\1/p' sim.err)
SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 taskset -c 0,1 ./kelvane ENET=127.0.0.1 PORT=$port WIN > game.out 2>&1 &
fps() { curl -s --max-time 2 "http://127.0.0.1:$P/status.json" | python3 -c 'import json,sys; d=json.load(sys.stdin); print(d["frame"]["fps"], d["round"]["state"])'; }
for _ in $(seq 300); do [ "$(fps 2>/dev/null | cut -d' ' -f2)" = Racing ] && break; sleep 0.2; done
sleep 5
sample() { for _ in $(seq "$T"); do sleep 1; fps | cut -d' ' -f1; done; }
echo "phase-A $(sample | tr '\n' ' ')"
taskset -c 2-7 "$L" --port "$P" --clients "$N" --seconds "$T" --connects 1000 > load.out 2>&1 &
echo "phase-B $(sample | tr '\n' ' ')"
wait $! || { cat load.out; echo "the clients saw errors"; }
cat load.out >&2
echo "phase-A $(sample | tr '\n' ' ')"
INNER
timeout $((phase * 5 + 120)) xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/inner.sh" "$work/game" "$page" "$phase" "$clients" "$load" |
  python3 -c '
import statistics, sys
rows = [l.split() for l in sys.stdin if l.startswith("phase-")]
for name, *v in rows:
    v = [float(x) for x in v]
    print("%s: median %.1f fps (min %.1f, max %.1f) over %d s" % ("with clients" if name == "phase-B" else "no clients  ", statistics.median(v), min(v), max(v), len(v)))
'
uptime
