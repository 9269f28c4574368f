#!/usr/bin/env bash
# A round on every bundled course with the engine's software renderer
# (render_system "direct3d8"), no host: a digit starts the demonstration
# recording and a round on the first course; during each round the next
# digit asks for its course. The game must draw each course and quit cleanly.
# usage: e2e_software_renderer.sh <game folder> [screenshot folder]
set -euo pipefail
game_src=$1
shots=${2:-}
work=$(mktemp -d /tmp/kelvane-soft-XXXXXX)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
cp -r "$game_src" "$work/game"
# Nothing listens on port 1: the game starts without a host.
printf 'render_system = direct3d8\ndisplay = windowed\nhostname = 127.0.0.1\nport = 1\n' > "$work/game/game.cfg"
courses=$(ls "$work/game/levels" | grep -c '\.cfg$')

cat > "$work/inner.sh" <<'INNER'
set -u
game=$1; courses=$2; shots=$3
log="$game/log.txt"
wait_for() {  # pattern, count, seconds
  for _ in $(seq 1 $(($3 * 10))); do
    n=$(grep -c "$1" "$log" 2>/dev/null || true)
    [ "${n:-0}" -ge "$2" ] && return 0
    kill -0 $pid 2>/dev/null || { echo "the game ended waiting for '$1' x$2"; return 1; }
    sleep 0.1
  done
  echo "timed out waiting for '$1' x$2"; return 1
}
cd /
SDL_AUDIODRIVER=dummy "$game/kelvane" >/dev/null 2>&1 &
pid=$!
ok=0
# Without its host the game shows the connection message until the link
# comes up or a key acts: the first digit is pressed on that message.
if wait_for "FPS Limit" 1 60; then
  xdotool search --sync --name Kelvane windowfocus >/dev/null 2>&1
  # The first digit starts a round on the first course; each later digit,
  # during a round, loads its own course: 0, 1, ... in turn.
  ok=1
  for round in $(seq 0 "$courses"); do
    digit=$(( round > 0 ? round - 1 : 0 ))
    sleep 0.5; xdotool key "$digit"
    wait_for "Playing loop from cache: motor.ogg" $((round + 1)) 90 || { ok=0; break; }
    if [ "$round" -gt 0 ] && ! grep -q "Load level #$digit\." "$log"; then
      echo "course $digit was not loaded"; ok=0; break
    fi
    sleep 3  # race frames on this course
    [ -n "$shots" ] && import -window root "$shots/software_round_$round.png"
  done
fi
xdotool key Escape
for _ in $(seq 1 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { echo "game did not quit"; kill -9 $pid; exit 3; }
wait $pid || { echo "exit code $?"; exit 4; }
[ $ok = 1 ] || exit 5
INNER
[ -n "$shots" ] && mkdir -p "$shots"
status=0
timeout 280 "$(dirname "$0")/../../with-xvfb.sh" -s "-screen 0 1024x768x24" bash "$work/inner.sh" "$work/game" "$courses" "$shots" || status=$?
log="$work/game/log.txt"
if [ "$status" != 0 ]; then echo "FAIL ($status)"; cat "$log"; exit 1; fi
# The OpenGL driver names its renderer; the software renderer does not.
if grep -q "irr: Using renderer: OpenGL" "$log"; then echo "FAIL: not the software renderer"; exit 1; fi
echo "PASS"
