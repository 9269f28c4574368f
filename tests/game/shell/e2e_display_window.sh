#!/usr/bin/env bash
# Where the game window goes, read back from the X server: every display mode
# and fallback on one screen (an Xvfb), then on two monitors (an Xephyr with
# two screens joined by Xinerama, inside the same Xvfb); keys reach the game in
# each (Escape ends it); the host's to-the-back and on-top commands change the
# stacking without moving the window or taking the focus; a screenshot of the
# two monitors with the race on the second.
# With a window manager (openbox) the same again as it sees it (its frame, its
# full-screen and stacking state, its client list and active window), and
# also: the game does not take the focus when it is shown, dragging the
# captioned window by its title stops the game's time, and the close box
# ends the game.
# usage: e2e_display_window.sh <game folder> [screenshot path] [render_system] [window manager]
set -uo pipefail
game_src=$1
shot=${2:-}
renderer=${3:-opengl}
wm=${4:-}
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
echo "render_system $renderer, window manager: ${wm:-none}"

# start_server VAR COMMAND...: a server that writes its display number when ready.
start_server() {
  local var=$1
  shift
  local fifo="$work/displayfd.$var"
  "$@" -displayfd 3 3>"$fifo" >"$work/$var.log" 2>&1 &
  pids+=($!)
  local n=""
  for _ in $(seq 200); do
    n=$(tr -dc 0-9 < "$fifo")
    [ -n "$n" ] && break
    sleep 0.05
  done
  [ -n "$n" ] || { echo "FAIL: $var did not start"; cat "$work/$var.log"; exit 1; }
  printf -v "$var" ':%s' "$n"
}

# The window manager on $DISPLAY, once it has named itself on the root.
start_wm() {
  [ -n "$wm" ] || return 0
  "$wm" >"$work/wm.$DISPLAY.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do
    [ "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -c "window id")" = 1 ] && return 0
    sleep 0.1
  done
  echo "FAIL: $wm did not start"
  cat "$work/wm.$DISPLAY.log"
  exit 1
}

# A client window of the kind a host program shows: the focus is on it while
# the game starts.
host_window=""
start_host_window() {
  xev -name "Host" -geometry 200x100+10+10 >/dev/null 2>&1 &
  pids+=($!)
  host_window=""
  for _ in $(seq 100); do
    host_window=$(xdotool search --name '^Host$' 2>/dev/null | head -1)
    [ -n "$host_window" ] && xwininfo -id "$host_window" 2>/dev/null | grep -q IsViewable && break
    sleep 0.1
  done
  [ -n "$host_window" ] || { echo "FAIL: no host window"; exit 1; }
  focus_host
}

focus_host() {
  xdotool windowfocus "$host_window" 2>/dev/null
  # The window manager names the active window in its own time, and a busy
  # one may pass over a request: ask it again now and then.
  [ -n "$wm" ] || return 0
  for i in $(seq 200); do
    [ "$(focus_now)" = "$(printf '0x%x' "$host_window")" ] && return 0
    if [ $((i % 20)) = 0 ]; then
      xdotool windowactivate "$host_window" 2>/dev/null || xdotool windowfocus "$host_window" 2>/dev/null
    fi
    sleep 0.1
  done
  echo "FAIL: the host window did not get the focus"
  exit 1
}

# Who has the focus: the window manager's active window, else the server's
# focus window.
focus_now() {
  if [ -n "$wm" ]; then
    xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //'
  else
    xdotool getwindowfocus 2>/dev/null
  fi
}

# primary_w, primary_h: the primary monitor, on which "windowed" is centred.
primary_w=0
primary_h=0

# The game's window: waits until it is shown (and framed by the window
# manager); sets window_id and got="GEOMETRY borderless|captioned STATES",
# GEOMETRY being WxH+X+Y, or "WxH centred" for a window whose outer frame is
# centred on the primary monitor.
window_id=""
got=""
read_window() {
  window_id=""
  got=""
  for _ in $(seq 300); do
    window_id=$(xdotool search --name '^Kelvane$' 2>/dev/null | head -1)
    if [ -n "$window_id" ] && xwininfo -id "$window_id" 2>/dev/null | grep -q IsViewable; then
      [ -z "$wm" ] && break
      xprop -id "$window_id" _NET_FRAME_EXTENTS 2>/dev/null | grep -q "=" && break
    fi
    sleep 0.1
  done
  [ -n "$window_id" ] || { got="no window"; return; }
  sleep 0.5  # the window manager's last word on a new window
  local info w h x y state kind l=0 r=0 t=0 b=0
  info=$(xwininfo -id "$window_id")
  w=$(sed -n 's/^ *Width: //p' <<<"$info")
  h=$(sed -n 's/^ *Height: //p' <<<"$info")
  x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  state=$(xprop -id "$window_id" _NET_WM_STATE | grep "=" | sed 's/.*= //; s/_NET_WM_STATE_//g; s/,//g' |
    tr ' ' '\n' | grep . | sort | tr '\n' ' ' | sed 's/ $//')
  if [ -n "$wm" ]; then
    read -r l r t b < <(xprop -id "$window_id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    [ "$t" -gt 0 ] && kind=captioned || kind=borderless
  else
    xprop -id "$window_id" _MOTIF_WM_HINTS | grep -q "= 0x2, 0x0, 0x0" && kind=borderless || kind=captioned
  fi
  grep -q "Override Redirect State: yes" <<<"$info" && kind="$kind override"
  local geometry="${w}x${h}+${x}+${y}"
  if [ "$kind" = captioned ]; then
    local fx=$((x - l)) fy=$((y - t)) fw=$((w + l + r)) fh=$((h + t + b))
    local dx=$((2 * fx + fw - primary_w)) dy=$((2 * fy + fh - primary_h))
    [ "${dx#-}" -le 1 ] && [ "${dy#-}" -le 1 ] && geometry="${w}x${h} centred"
  fi
  got="$geometry $kind ${state:-none}"
}

quit_game() {
  xdotool windowfocus "$window_id" 2>/dev/null
  sleep 0.2
  xdotool key Escape 2>/dev/null
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then fail "the game did not quit on Escape"; kill -9 "$1"; fi
  wait "$1" 2>/dev/null
}

config() {
  printf 'render_system = %s\nhostname = 127.0.0.1\nport = 1\n' "$renderer" > "$g/game.cfg"
  for line in "$@"; do printf '%s\n' "$line" >> "$g/game.cfg"; done
}

start_game() {
  rm -f "$g/log.txt"
  (cd / && SDL_AUDIODRIVER=dummy exec "$g/kelvane" "$@" >/dev/null 2>&1) &
  game=$!
}

# row NAME EXPECTED CONFIG-LINES...: one start of the game.
row() {
  local name=$1 expected=$2
  shift 2
  config "$@"
  focus_host
  local before
  before=$(focus_now)
  start_game
  read_window
  if [ -n "$wm" ] && [ "$(focus_now)" != "$before" ]; then
    fail "$name: the game took the focus when shown (from $before to $(focus_now))"
  fi
  local icon=""
  for _ in $(seq 50); do
    icon=$(xprop -id "$window_id" _NET_WM_ICON 2>/dev/null | grep -o "Icon ([0-9]* x [0-9]*)" | head -1)
    [ -n "$icon" ] && break
    sleep 0.1
  done
  [ -n "$icon" ] || fail "$name: the window has no icon"
  quit_game $game
  if [ "$got" = "$expected" ]; then echo "ok   $name: $got"; else fail "$name: got '$got', want '$expected'"; fi
}

# start_hosted SESSION-LINES...: the host simulator with that session, and
# the game connected to it.
start_hosted() {
  printf '%s\n' "$@" > "$work/session.txt"
  rm -f "$work/hostsim.err"
  "$g/kelvane-hostsim" --listen 127.0.0.1:0 --script "$work/session.txt" > "$work/hostsim.out" 2> "$work/hostsim.err" &
  pids+=($!)
  local port=""
  for _ in $(seq 100); do
    port=$(sed -n 's/^hostsim: listening 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/hostsim.err" 2>/dev/null)
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { echo "FAIL: the host simulator did not listen"; cat "$work/hostsim.err"; exit 1; }
  start_game ENET=127.0.0.1 PORT="$port"
}

wait_log() { # wait_log PATTERN COUNT SECONDS
  for _ in $(seq $(($3 * 10))); do
    [ "$(grep -c "$1" "$g/log.txt" 2>/dev/null)" -ge "$2" ] && return 0
    kill -0 $game 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

start_server OUTER Xvfb -screen 0 2100x1200x24 -noreset -nolisten tcp
export DISPLAY=$OUTER
# A client that stays, so that the server keeps its state between the rows.
xev -root -event property >/dev/null 2>&1 &
pids+=($!)
start_wm
start_host_window
primary_w=2100
primary_h=1200

echo "one screen, 2100x1200"
row "full-primary" "2100x1200+0+0 borderless ABOVE FULLSCREEN" "display = full-primary"
row "default (full-secondary) on one monitor covers the primary" "2100x1200+0+0 borderless ABOVE FULLSCREEN"
row "full-coords 800,600,1920,0" "800x600+1920+0 borderless ABOVE" "display = full-coords" "display_size = 800,600,1920,0"
row "full-coords unreadable: the secondary, here the primary" "2100x1200+0+0 borderless ABOVE FULLSCREEN" \
  "display = full-coords" "display_size = 800x600"
row "windowed 1024x768 centred, not on top" "1024x768 centred captioned none" \
  "display = windowed" "window_width = 1024" "window_height = 768"
row "windowed 320x200 takes the default size" "800x600 centred captioned none" \
  "display = windowed" "window_width = 320" "window_height = 200"

if [ -n "$wm" ]; then
  echo "the captioned window under $wm: dragged by its title, closed by its close box"
  printf 'render_system = %s\ndisplay = windowed\n' "$renderer" > "$g/game.cfg"
  start_hosted "thresholds 16 20 20 16" waitready start "feed 120" quit
  read_window
  if wait_log "Playing loop from cache: motor.ogg" 1 120; then
    sleep 1
    read -r wx wy < <(xwininfo -id "$window_id" | sed -n 's/^ *Absolute upper-left [XY]: *//p' | tr '\n' ' ')
    moves_before=$(grep -c "^Window moved" "$g/log.txt")
    [ "$moves_before" = 0 ] || fail "the game's time stopped for a move before the drag"
    # The title bar lies just above the client area.
    xdotool mousemove $((wx + 200)) $((wy - 8)) mousedown 1
    for step in $(seq 1 30); do xdotool mousemove $((wx + 200 + step * 4)) $((wy - 8 + step * 2)); sleep 0.05; done
    xdotool mouseup 1
    read -r nx ny < <(xwininfo -id "$window_id" | sed -n 's/^ *Absolute upper-left [XY]: *//p' | tr '\n' ' ')
    [ "$nx $ny" != "$wx $wy" ] || fail "the drag did not move the window"
    if wait_log "^Window still" $((moves_before + 1)) 20; then
      stopped=$(grep "^Window moved" "$g/log.txt" | tail -1 | grep -o '[0-9]* ms')
      resumed=$(grep "^Window still" "$g/log.txt" | tail -1 | grep -o '[0-9]* ms')
      if [ -n "$stopped" ] && [ "$stopped" = "$resumed" ]; then
        echo "ok   dragging the window stops the game's time (at $stopped, on again from $resumed)"
      else
        fail "the game's time ran during the drag (stopped at '$stopped', on again from '$resumed')"
      fi
    else
      fail "no pause of the game's time while the window was dragged"
    fi
  else
    fail "no round to drag the window in"
  fi
  wmctrl -c Kelvane
  for _ in $(seq 100); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
  if kill -0 $game 2>/dev/null; then fail "the close box did not end the game"; kill -9 $game; else echo "ok   the close box ends the game"; fi
  wait $game 2>/dev/null
fi

echo "two monitors, 1024x768 each, side by side"
start_server TWO Xephyr -screen 1024x768+0+0 -screen 1024x768+1024+0 +xinerama -noreset -nolisten tcp
export DISPLAY=$TWO
xev -root -event property >/dev/null 2>&1 &
pids+=($!)
start_wm
start_host_window
primary_w=1024
primary_h=768
row "default (full-secondary)" "1024x768+1024+0 borderless ABOVE FULLSCREEN"
row "full-primary" "1024x768+0+0 borderless ABOVE FULLSCREEN" "display = full-primary"
row "full-coords on the second monitor" "800x600+1024+100 borderless ABOVE" \
  "display = full-coords" "display_size = 800,600,1024,100"
row "full-coords unreadable: the secondary" "1024x768+1024+0 borderless ABOVE FULLSCREEN" \
  "display = full-coords" "display_size = ,,,"
row "windowed 800x600 centred on the primary" "800x600 centred captioned none" "display = windowed"

echo "the host's to the back / on top, racing on the second monitor"
printf 'render_system = %s\n' "$renderer" > "$g/game.cfg"
start_hosted "thresholds 16 20 20 16" waitready start "feed 5" "raw 130 65" "feed 5" "raw 130 64" "feed 5" quit
read_window
# Another client's window over part of the second monitor, shown after the
# game's; it has the focus from then on.
xev -geometry 300x200+1400+300 >/dev/null 2>&1 &
pids+=($!)
other=""
for _ in $(seq 100); do
  other=$(xdotool search --name '^Event Tester$' 2>/dev/null | head -1)
  [ -n "$other" ] && xwininfo -id "$other" 2>/dev/null | grep -q IsViewable && break
  sleep 0.1
done
[ -n "$other" ] || fail "no other window"
xdotool windowfocus "$other" 2>/dev/null
for _ in $(seq 100); do
  [ -z "$wm" ] || [ "$(focus_now)" = "$(printf '0x%x' "$other")" ] && break
  sleep 0.1
done
sleep 0.5
focus=$(focus_now)
hex() { printf '0x%x' "$1"; }
# Which of the two is higher: the window manager's stacking list (bottom
# first), else the root's children (xwininfo lists them top first).
above() { # 0 when the game is above the other window
  if [ -n "$wm" ]; then
    local list
    list=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr -d ' ' | tr ',' '\n')
    [ "$(grep -n -x -e "$(hex "$window_id")" -e "$(hex "$other")" <<<"$list" | tail -1 | cut -d: -f2)" = "$(hex "$window_id")" ]
  else
    [ "$(xwininfo -root -children | grep -o -E "^ +0x[0-9a-f]+" | tr -d ' ' |
      grep -x -e "$(hex "$window_id")" -e "$(hex "$other")" | head -1)" = "$(hex "$window_id")" ]
  fi
}
wait_for() { # wait_for above|below STATE
  for _ in $(seq 200); do
    if xprop -id "$window_id" _NET_WM_STATE | grep -q "_NET_WM_STATE_$2"; then
      if [ "$1" = above ] && above; then return 0; fi
      if [ "$1" = below ] && ! above; then return 0; fi
    fi
    sleep 0.1
  done
  return 1
}
unchanged() { # unchanged WHAT: the window where it was, the focus where it was
  local geometry
  geometry=$(xwininfo -id "$window_id" | sed -n 's/^ *\(Absolute upper-left [XY]\|Width\|Height\): *//p' | tr '\n' ' ')
  [ "$geometry" = "1024 0 1024 768 " ] || fail "$1 moved or resized the window ($geometry)"
  [ "$(focus_now)" = "$focus" ] || fail "$1 moved the focus (from $focus to $(focus_now))"
}
if wait_for below BELOW; then echo "ok   130/65 puts the game at the back"; else fail "130/65 did not put the game at the back"; fi
unchanged "130/65"
if wait_for above ABOVE; then echo "ok   130/64 puts the game on top"; else fail "130/64 did not put the game on top"; fi
unchanged "130/64"
sleep 1
DISPLAY=$OUTER import -window root "$work/two_monitors.png"
for _ in $(seq 200); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
kill -0 $game 2>/dev/null && { fail "the game did not quit at the host's word"; kill -9 $game; }
grep -q "Playing loop from cache: motor.ogg" "$g/log.txt" || fail "no round was raced"
[ -n "$shot" ] && cp "$work/two_monitors.png" "$shot"
# The race on the right half, over the other window: the left monitor is
# bare (the Xephyr's black), the right one is the lit course.
left=$(convert "$work/two_monitors.png" -crop 1024x768+0+0 -format "%[fx:mean]" info:)
right=$(convert "$work/two_monitors.png" -crop 1024x768+1024+0 -format "%[fx:mean]" info:)
awk -v l="$left" -v r="$right" 'BEGIN { exit !(r > 0.15 && r > l + 0.1) }' ||
  fail "the race is not on the second monitor (left mean $left, right mean $right)"

[ "$failures" = 0 ] || { echo "$failures failure(s)"; tail -20 "$g/log.txt"; exit 1; }
echo "PASS"
