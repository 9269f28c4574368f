#!/usr/bin/env bash
# Builds everything and starts the game in a window on its bundled default.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
if [ -n "${DISPLAY:-}" ]; then
  exec build/game/kelvane WIN "$@"
else
  exec xvfb-run -a -s "-screen 0 1024x768x24" build/game/kelvane WIN "$@"
fi
