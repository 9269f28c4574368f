#!/usr/bin/env bash
# The game on a display whose OpenGL cannot start (the GL library finds no
# driver; the X server refuses the GL context): with the default renderer
# ("Automatic") it falls back to the software renderer, says so in the log
# and runs; with "OpenGL" chosen it says why in the fatal-error box and ends
# with exit code 1. Xlib must never end the process on its own.
# usage: e2e_no_opengl.sh <game folder> [screenshot folder]   (under an X server)
set -uo pipefail
game_src=$1
shots=${2:-}
work=$(mktemp -d /tmp/kelvane-nogl-XXXXXX)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
cp -r "$game_src" "$work/game"
[ -n "$shots" ] && mkdir -p "$shots"
game=$work/game
log=$game/log.txt
status=0

run_game() {  # settings lines...
  printf '%s\n' "$@" 'display = windowed' 'hostname = 127.0.0.1' 'port = 1' > "$game/game.cfg"
  rm -f "$log"
  # Only the game goes without GL: the X server keeps its own.
  LIBGL_DRIVERS_PATH=/nonexistent SDL_AUDIODRIVER=dummy "$game/kelvane" > "$work/out.txt" 2>&1 &
  pid=$!
}
wait_ended() {  # seconds; sets rc
  for _ in $(seq 1 $(($1 * 10))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then kill -9 "$pid"; wait "$pid" 2>/dev/null; rc=timeout; return 1; fi
  wait "$pid"; rc=$?
}

# Automatic: the software renderer, after a line that says why.
run_game 'render_system = direct3d9'
for _ in $(seq 1 600); do
  grep -q "FPS Limit" "$log" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if grep -q "FPS Limit" "$log" 2>/dev/null; then
  sleep 2
  [ -n "$shots" ] && import -window root "$shots/no_opengl_automatic.png"
  xdotool search --sync --name '^Kelvane$' windowfocus >/dev/null 2>&1
  xdotool key Escape
  wait_ended 30
  [ "$rc" = 0 ] || { echo "FAIL: Automatic ended with $rc"; status=1; }
  grep -q "^OpenGL could not start (.*); using the software renderer\.$" "$log" ||
    { echo "FAIL: no fallback line in the log"; status=1; }
  grep -q "irr: Using renderer: OpenGL" "$log" && { echo "FAIL: OpenGL in use"; status=1; }
else
  wait_ended 5
  echo "FAIL: Automatic did not start (exit $rc)"; cat "$work/out.txt"; status=1
fi

# OpenGL chosen: the fatal-error box, then exit code 1.
run_game 'render_system = opengl'
box=""
for _ in $(seq 1 300); do
  box=$(xwininfo -root -children 2>/dev/null | awk '/"Fatal Error"/ {print $1; exit}')
  [ -n "$box" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -n "$box" ]; then
  sleep 0.5
  [ -n "$shots" ] && import -window root "$shots/no_opengl_fatal.png"
  xdotool key --window "$box" Return
  wait_ended 10
  [ "$rc" = 1 ] || { echo "FAIL: OpenGL ended with $rc after the box"; status=1; }
else
  wait_ended 5
  echo "FAIL: no fatal-error box with OpenGL chosen (exit $rc)"; cat "$work/out.txt"; status=1
fi

[ "$status" = 0 ] && echo PASS || { cat "$log" 2>/dev/null | head -30; }
exit $status
