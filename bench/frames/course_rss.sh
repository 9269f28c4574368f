#!/usr/bin/env bash
# Resident memory of the real game across course changes: starts a round,
# then asks for a new course with the digit keys (0, 1, 2, 0, ...) CHANGES
# times, and prints the RSS after each load (and the load's time, with
# KELVANE_TIMING). Bounded memory means the same figure after the tenth
# change as after the second. Not a frame-rate figure: it runs on any cores.
# usage: bench/frames/course_rss.sh [game folder] [changes]
set -euo pipefail
game_src=${1:-build/game}
changes=${2:-10}
work=$(mktemp -d /tmp/kelvane-rss-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$game_src" "$work/game"
printf 'render_system = opengl\ndisplay = windowed\n' > "$work/game/game.cfg"

cat > "$work/inner.sh" <<'INNER'
set -u
cd "$1"; changes=$2
loads() { grep -c "Load level #" log.txt 2>/dev/null || true; }
wait_loads() {  # count, seconds
  for _ in $(seq 1 $(($2 * 10))); do [ "$(loads)" -ge "$1" ] && return 0; sleep 0.1; done; return 1
}
rss() { awk '/VmRSS/ { printf "%d", $2 / 1024 }' "/proc/$pid/status"; }
KELVANE_TIMING=1 SDL_AUDIODRIVER=dummy ./kelvane >/dev/null 2>&1 &
pid=$!
xdotool search --sync --name Kelvane windowfocus >/dev/null 2>&1
for _ in $(seq 1 100); do grep -q "FPS Limit" log.txt 2>/dev/null && break; sleep 0.1; done
sleep 1; xdotool key 9
for _ in $(seq 1 100); do grep -q "Playing loop" log.txt 2>/dev/null && break; sleep 0.1; done
sleep 1
echo "after the first course: $(rss) MB"
for change in $(seq 1 "$changes"); do
  xdotool key $((change % 3))
  wait_loads $((change + 1)) 60 || { echo "course change $change did not load"; break; }
  sleep 2
  ms=$(grep -o "course [0-9]* loaded in [0-9]* ms" log.txt | tail -1)
  echo "after course change $change: $(rss) MB ($ms)"
done
xdotool key Escape
wait $pid
INNER
timeout 600 xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/inner.sh" "$work/game" "$changes"
