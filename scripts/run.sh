#!/usr/bin/env bash
# Builds everything and starts the game in a window, driven by the bundled
# host simulator's default session on loopback (no real host needed).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
game=build/game
port=${KELVANE_PORT:-5510}
"$game/kelvane-hostsim" --listen "127.0.0.1:$port" --rounds 100 &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
run=("$game/kelvane" "ENET=127.0.0.1" "PORT=$port" WIN "$@")
if [ -n "${DISPLAY:-}" ]; then
  "${run[@]}"
else
  xvfb-run -a -s "-screen 0 1024x768x24" "${run[@]}"
fi
