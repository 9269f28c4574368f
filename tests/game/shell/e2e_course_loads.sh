#!/usr/bin/env bash
# Loads courses on the loader thread with the OpenGL driver: the first at
# start-up, a second one asked for by a digit key during a race. In a
# ThreadSanitizer build any report fails the run.
# usage: e2e_course_loads.sh <game folder> <suppressions file>
set -euo pipefail
game_src=$1
supp=$2
work=$(mktemp -d /tmp/kelvane-loads-XXXXXX)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
cp -r "$game_src" "$work/game"
printf 'render_system = opengl\ndisplay = windowed\n' > "$work/game/game.cfg"
export TSAN_OPTIONS="halt_on_error=0 suppressions=$supp log_path=$work/tsan"

cat > "$work/inner.sh" <<'INNER'
set -u
log="$1/log.txt"
wait_for() {  # pattern, count, seconds
  for _ in $(seq 1 $(($3 * 10))); do
    n=$(grep -c "$1" "$log" 2>/dev/null || true)
    [ "${n:-0}" -ge "$2" ] && return 0
    sleep 0.1
  done
  echo "timed out waiting for '$1' x$2"; return 1
}
SDL_AUDIODRIVER=dummy "$1/kelvane" >/dev/null 2>&1 &
pid=$!
ok=0
xdotool search --sync --name Kelvane windowfocus >/dev/null 2>&1
# Digits from the first moment: the first ones land in the first load, where
# they would touch the settings the loader reads.
for _ in $(seq 1 30); do xdotool key 7; sleep 0.05; done
if wait_for "FPS Limit" 1 60; then
  sleep 1; xdotool key 9          # start the round on the loaded course
  # A new course during the race, and keys of no meaning while it loads.
  # Digits land in the load itself: they touch the settings the loader reads.
  wait_for "Playing loop" 1 30 && { sleep 1; xdotool key 0; }
  wait_for "Start new level" 1 30 && for _ in $(seq 1 40); do xdotool key 5 x; sleep 0.1; done
  wait_for "Load level" 2 60 && sleep 2 && ok=1
fi
xdotool key Escape
for _ in $(seq 1 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { echo "game did not quit"; kill -9 $pid; exit 3; }
wait $pid || { echo "exit code $?"; exit 4; }
[ $ok = 1 ] || exit 5
INNER
status=0
timeout 240 xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/inner.sh" "$work/game" || status=$?
if cat "$work"/tsan* 2>/dev/null | grep -q "WARNING: ThreadSanitizer"; then
  echo "FAIL: ThreadSanitizer reports"; cat "$work"/tsan*; exit 1
fi
if [ "$status" != 0 ]; then echo "FAIL ($status)"; cat "$work/game/log.txt"; exit 1; fi
if cat "$work"/tsan* 2>/dev/null | grep -q "WARNING: ThreadSanitizer"; then
  echo "FAIL: ThreadSanitizer reports"; cat "$work"/tsan*; exit 1
fi
grep -q "Timing\|Load level #" "$work/game/log.txt"
echo "PASS"
