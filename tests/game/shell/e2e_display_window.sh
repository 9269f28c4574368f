#!/usr/bin/env bash
# Where the game window goes, read back from the X server: every display mode
# and fallback on one screen (an Xvfb), then on two monitors (an Xephyr with
# two screens joined by Xinerama, inside the same Xvfb); the host's on-top
# and to-the-back commands change the stacking; a screenshot of the two
# monitors with the race on the second.
# usage: e2e_display_window.sh <game folder> [screenshot path]
set -uo pipefail
game_src=$1
shot=${2:-}
work=$(mktemp -d /tmp/kelvane-display-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cp -r "$game_src" "$work/game"
g="$work/game"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# start_server VAR COMMAND...: a server that writes its display number when ready.
start_server() {
  local var=$1
  shift
  local fifo="$work/displayfd.$var"
  "$@" -displayfd 3 3>"$fifo" >"$work/$var.log" 2>&1 &
  pids+=($!)
  local n=""
  for _ in $(seq 100); do
    n=$(tr -dc 0-9 < "$fifo")
    [ -n "$n" ] && break
    sleep 0.05
  done
  [ -n "$n" ] || { echo "FAIL: $var did not start"; cat "$work/$var.log"; exit 1; }
  printf -v "$var" ':%s' "$n"
}

# The game's window: waits until it is shown; sets window_id and
# got="WxH+X+Y borderless|captioned STATES".
window_id=""
got=""
read_window() {
  window_id=""
  got=""
  for _ in $(seq 150); do
    window_id=$(xdotool search --name '^Kelvane$' 2>/dev/null | head -1)
    if [ -n "$window_id" ] && xwininfo -id "$window_id" 2>/dev/null | grep -q IsViewable; then break; fi
    sleep 0.1
  done
  [ -n "$window_id" ] || { got="no window"; return; }
  local info w h x y state motif
  info=$(xwininfo -id "$window_id")
  w=$(sed -n 's/^ *Width: //p' <<<"$info")
  h=$(sed -n 's/^ *Height: //p' <<<"$info")
  x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  state=$(xprop -id "$window_id" _NET_WM_STATE | sed 's/.*= //; s/_NET_WM_STATE_//g; s/,//g; s/.*not found.*//')
  motif=$(xprop -id "$window_id" _MOTIF_WM_HINTS | grep -q "= 0x2, 0x0, 0x0" && echo borderless || echo captioned)
  grep -q "Override Redirect State: yes" <<<"$info" && motif="$motif override"
  got="${w}x${h}+${x}+${y} $motif ${state:-none}"
}

quit_game() {
  xdotool windowfocus "$window_id" 2>/dev/null
  xdotool key Escape 2>/dev/null
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then fail "the game did not quit on Escape"; kill -9 "$1"; fi
  wait "$1" 2>/dev/null
}

# row NAME EXPECTED CONFIG-LINES...: one start of the game.
row() {
  local name=$1 expected=$2
  shift 2
  printf 'render_system = opengl\n' > "$g/game.cfg"
  for line in "$@"; do printf '%s\n' "$line" >> "$g/game.cfg"; done
  (cd / && SDL_AUDIODRIVER=dummy exec "$g/kelvane" >/dev/null 2>&1) &
  local pid=$!
  read_window
  quit_game $pid
  if [ "$got" = "$expected" ]; then echo "ok   $name: $got"; else fail "$name: got '$got', want '$expected'"; fi
}

start_server OUTER Xvfb -screen 0 2100x1200x24 -noreset -nolisten tcp
export DISPLAY=$OUTER
# A client that stays, so that the server keeps its state between the rows.
xev -root >/dev/null 2>&1 &
pids+=($!)

echo "one screen, 2100x1200"
row "full-primary" "2100x1200+0+0 borderless ABOVE FULLSCREEN" "display = full-primary"
row "default (full-secondary) on one monitor covers the primary" "2100x1200+0+0 borderless ABOVE FULLSCREEN"
row "full-coords 800,600,1920,0" "800x600+1920+0 borderless ABOVE" "display = full-coords" "display_size = 800,600,1920,0"
row "full-coords unreadable: the secondary, here the primary" "2100x1200+0+0 borderless ABOVE FULLSCREEN" \
  "display = full-coords" "display_size = 800x600"
row "windowed 1024x768 centred, not on top" "1024x768+538+216 captioned none" \
  "display = windowed" "window_width = 1024" "window_height = 768"
row "windowed 320x200 takes the default size" "800x600+650+300 captioned none" \
  "display = windowed" "window_width = 320" "window_height = 200"

echo "two monitors, 1024x768 each, side by side"
start_server TWO Xephyr -screen 1024x768+0+0 -screen 1024x768+1024+0 +xinerama -noreset -nolisten tcp
export DISPLAY=$TWO
xev -root >/dev/null 2>&1 &
pids+=($!)
row "default (full-secondary)" "1024x768+1024+0 borderless ABOVE FULLSCREEN"
row "full-primary" "1024x768+0+0 borderless ABOVE FULLSCREEN" "display = full-primary"
row "full-coords on the second monitor" "800x600+1024+100 borderless ABOVE" \
  "display = full-coords" "display_size = 800,600,1024,100"
row "full-coords unreadable: the secondary" "1024x768+1024+0 borderless ABOVE FULLSCREEN" \
  "display = full-coords" "display_size = ,,,"
row "windowed 800x600 centred on the primary" "800x600+112+84 captioned none" "display = windowed"

echo "the host's on top / to the back, racing on the second monitor"
cat > "$work/session.txt" <<'SCRIPT'
thresholds 16 20 20 16
waitready
start
feed 3
raw 130 64
feed 4
raw 130 65
feed 4
quit
SCRIPT
printf 'render_system = opengl\n' > "$g/game.cfg"
"$g/kelvane-hostsim" --listen 127.0.0.1:0 --script "$work/session.txt" > "$work/hostsim.out" 2> "$work/hostsim.err" &
sim=$!
pids+=($sim)
port=""
for _ in $(seq 50); do
  port=$(sed -n 's/^hostsim: listening 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/hostsim.err")
  [ -n "$port" ] && break
  sleep 0.1
done
(cd / && SDL_AUDIODRIVER=dummy exec "$g/kelvane" ENET=127.0.0.1 PORT="$port" >/dev/null 2>&1) &
game=$!
read_window
# Another client's window over part of the second monitor, shown after the game's.
xev -geometry 300x200+1400+300 >/dev/null 2>&1 &
pids+=($!)
other=""
for _ in $(seq 50); do
  other=$(xdotool search --name '^Event Tester$' 2>/dev/null | head -1)
  [ -n "$other" ] && break
  sleep 0.1
done
# xwininfo lists the root's children from the top of the stack down.
above() { # 0 when the game is above the other window
  local order
  order=$(xwininfo -root -children | grep -o -E "^ +0x[0-9a-f]+" | tr -d ' ' | grep -n -x -e "$(printf '0x%x' "$window_id")" -e "$(printf '0x%x' "$other")" | cut -d: -f2 | head -1)
  [ "$order" = "$(printf '0x%x' "$window_id")" ]
}
wait_for() { # wait_for above|below STATE
  for _ in $(seq 80); do
    if [ "$1" = above ] && above && xprop -id "$window_id" _NET_WM_STATE | grep -q "_NET_WM_STATE_$2"; then return 0; fi
    if [ "$1" = below ] && ! above && xprop -id "$window_id" _NET_WM_STATE | grep -q "_NET_WM_STATE_$2"; then return 0; fi
    sleep 0.1
  done
  return 1
}
[ -n "$other" ] || fail "no other window"
wait_for below ABOVE || fail "the other window did not start above the game"
if wait_for above ABOVE; then echo "ok   130/64 puts the game on top"; else fail "130/64 did not put the game on top"; fi
sleep 1
DISPLAY=$OUTER import -window root "$work/two_monitors.png"
if wait_for below BELOW; then echo "ok   130/65 puts the game at the back"; else fail "130/65 did not put the game at the back"; fi
geometry=$(xwininfo -id "$window_id" | sed -n 's/^ *Absolute upper-left \([XY]\): *//p' | tr '\n' ' ')
[ "$geometry" = "1024 0 " ] || fail "the stacking moved the window ($geometry)"
for _ in $(seq 100); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
kill -0 $game 2>/dev/null && { fail "the game did not quit at the host's word"; kill -9 $game; }
grep -q "Playing loop from cache: motor.ogg" "$g/log.txt" || fail "no round was raced"
[ -n "$shot" ] && cp "$work/two_monitors.png" "$shot"
# The race on the right half: the left monitor is bare (the Xephyr's black),
# the right one is the lit course.
left=$(convert "$work/two_monitors.png" -crop 1024x768+0+0 -format "%[fx:mean]" info:)
right=$(convert "$work/two_monitors.png" -crop 1024x768+1024+0 -format "%[fx:mean]" info:)
awk -v l="$left" -v r="$right" 'BEGIN { exit !(r > 0.15 && r > l + 0.1) }' ||
  fail "the race is not on the second monitor (left mean $left, right mean $right)"

[ "$failures" = 0 ] || { echo "$failures failure(s)"; cat "$g/log.txt" | tail -20; exit 1; }
echo "PASS"
