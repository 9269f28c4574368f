#!/usr/bin/env bash
# Time from process start to the first drawn frame, OpenGL under Xvfb.
# usage: bench/shell/startup_time.sh [game folder] [runs]
set -euo pipefail
game=${1:-build/game}
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$game" "$work/game"
printf 'render_system = opengl\ndisplay = windowed\n' > "$work/game/game.cfg"
for i in $(seq 1 "$runs"); do
  rm -f "$work/game/log.txt"
  KELVANE_TIMING=1 SDL_AUDIODRIVER=dummy timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$1/kelvane" & pid=$!
    for _ in $(seq 1 200); do grep -q "Timing: first frame" "$1/log.txt" 2>/dev/null && break; sleep 0.05; done
    kill $pid; wait $pid 2>/dev/null || true' _ "$work/game" >/dev/null 2>&1 || true
  grep -o "first frame drawn [0-9]* ms" "$work/game/log.txt"
done
