#!/usr/bin/env bash
# Takes the README's pictures of the real programs under a virtual X server:
# the game's logo, a race and its results (against the host simulator), the
# operator page in headless Chromium during that race, each tab of the
# configurator, and the report of a session of a few short rounds (headless
# Chromium). Writes docs/pictures/*.png.
#   scripts/pictures.sh [build dir]      (default: build; built first)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${KELVANE_JOBS:-6}" --target kelvane kelvane-hostsim kelvane-configurator kelvane-report hovex_data >/dev/null
out=$root/docs/pictures
mkdir -p "$out"
work=$(mktemp -d /tmp/kelvane-pictures-XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r "$build/game" "$work/game"
rm -f "$work/game/log.txt"
printf 'render_system = opengl\ndisplay = windowed\nwindow_width = 800\nwindow_height = 600\n' > "$work/game/game.cfg"
page_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'operator_port = %s\n' "$page_port" >> "$work/game/game.cfg"
# Logo for 4 s after the game's ready, then a round well above threshold.
printf 'colour green\nthresholds 16 20 20 16\nwaitready\nwait 4\nstart\nfeed 14\nend\nwait 6\nquit\n' \
  > "$work/pictures.script"

cat > "$work/inner.sh" <<'INNER'
set -eu
trap 'kill $(jobs -p) 2>/dev/null || true' EXIT
G=$1; W=$2; O=$3; P=$4
cd "$W"
wait_for() { for _ in $(seq 1 ${3:-100}); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done; echo "no '$2' in $1"; exit 1; }
# The window, by its title, as the X server has it (no window manager).
shot() {
  wid=$(xdotool search --name "$1" | head -1)
  import -window root -crop "$(xwininfo -id "$wid" | awk '/Width:/{w=$2} /Height:/{h=$2} /Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4} END{print w "x" h "+" x "+" y}')" +repage "$O/$2.png"
  echo "$O/$2.png"
}
"$G/kelvane-hostsim" --listen 127.0.0.1:0 --script pictures.script --target high > sim.out 2> sim.err &
wait_for sim.err listening
port=$(sed -n 's/^hostsim: listening 127.0.0.1:\([0-9]*\)$/\1/p' sim.err)
SDL_AUDIODRIVER=dummy "$G/kelvane" ENET=127.0.0.1 PORT=$port WIN &
game=$!
wait_for sim.out "recv 130 1" 300
sleep 2; shot '^Kelvane$' logo
sleep 10; shot '^Kelvane$' race
began=$(date +%s)
chromium --headless --no-sandbox --disable-gpu --window-size=1200,900 --virtual-time-budget=3000 \
  --screenshot="$O/operator.png" "http://127.0.0.1:$P/" > chromium.log 2>&1
echo "$O/operator.png"
# The results come at the same moment however long the browser took.
left=$((8 - ($(date +%s) - began)))
[ "$left" -gt 0 ] && sleep "$left"
shot '^Kelvane$' results
wait $game

QT_QPA_PLATFORM=xcb "$G/kelvane-configurator" 2>/dev/null &
conf=$!
wid=$(timeout 20 xdotool search --sync --name "^Configure Kelvane$" | head -1)
xdotool windowfocus --sync "$wid"
# A click on each tab's caption (window coordinates, the dialog's fixed layout).
for tab in display:45 graphics:120 options:212 hovex:298; do
  xdotool mousemove --window "$wid" "${tab#*:}" 25 click 1
  sleep 1; shot '^Configure Kelvane$' "configurator_${tab%:*}"
done
xdotool key Escape
wait $conf

# Five short rounds of the simulator's wandering trainee, then the report of
# that session's record.
"$G/kelvane-hostsim" --listen 127.0.0.1:0 --rounds 5 --round-seconds 15 --pause-seconds 2 --seed 3 > sim2.out 2> sim2.err &
wait_for sim2.err listening
port=$(sed -n 's/^hostsim: listening 127.0.0.1:\([0-9]*\)$/\1/p' sim2.err)
SDL_AUDIODRIVER=dummy "$G/kelvane" ENET=127.0.0.1 PORT=$port WIN &
wait $!
page=$("$G/kelvane-report" "$G/records" --last)
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1200,900 \
  --screenshot="$O/report.png" "file://$page" 2>/dev/null
echo "$O/report.png"
INNER
timeout 400 xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/inner.sh" "$work/game" "$work" "$out" "$page_port"
