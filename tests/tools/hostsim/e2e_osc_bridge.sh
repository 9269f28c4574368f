#!/usr/bin/env bash
# OSC in, the race out: the built game against the simulator's OSC bridge
# under a virtual X server, driven only by liblo's oscsend. A round with the
# target channel held high and one with it held low: the boat runs faster in
# the first (the pace in the log), and the target bar stands higher in its
# screenshot than in the second's.
# usage: e2e_osc_bridge.sh <game folder> <screenshot folder>
set -euo pipefail
game_src=$1
shots=$2
work=$(mktemp -d /tmp/kelvane-osc-e2e-XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$shots"
shots=$(cd "$shots" && pwd)
cp -r "$game_src" "$work/game"
printf 'render_system = opengl\ndisplay = windowed\nwindow_width = 800\nwindow_height = 600\n' > "$work/game/game.cfg"

cat > "$work/inner.sh" <<'INNER'
set -u
trap 'kill $(jobs -p) 2>/dev/null' EXIT
G=$1; W=$2; S=$3
cd "$W"
fail() { echo "FAIL: $*"; exit 1; }
wait_for() { for _ in $(seq 1 ${3:-100}); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done; return 1; }
"$G/kelvane-hostsim" --osc 127.0.0.1:0 --listen 127.0.0.1:0 > sim.out 2> sim.err &
sim=$!
wait_for sim.err "osc: listening" || fail "the bridge did not start"
port=$(sed -n 's/^hostsim: listening 127.0.0.1:\([0-9]*\)$/\1/p' sim.err)
osc=$(sed -n 's/^hostsim: osc: listening .*, port \([0-9]*\)$/\1/p' sim.err)
SDL_AUDIODRIVER=dummy "$G/kelvane" ENET=127.0.0.1 PORT=$port WIN &
game=$!
wait_for sim.out "recv 130 1" 300 || fail "no ready from the game"
send() { oscsend 127.0.0.1 "$osc" "$@"; }
# One round: every channel's value five times a second, the target (2) at $1.
race() {
  send /kelvane/round/start
  for i in $(seq 1 40); do
    send /kelvane/values ffff 12 10 "$1" 12
    [ $i = 25 ] && import -window root "$S/osc_$2.png"
    sleep 0.2
  done
  send /kelvane/round/end
}
send /kelvane/thresholds ffff 16 20 20 16
send /kelvane/colour s green
race 40 high
wait_for "$G/log.txt" "^Load level #" 300 || fail "no course load"
for _ in $(seq 1 300); do [ "$(grep -c '^Load level #' "$G/log.txt")" -ge 2 ] && break; sleep 0.1; done
sleep 3
race 2 low
sleep 1
send /kelvane/nowhere i 1
send /kelvane/value/2 s loud
send /kelvane/quit
for _ in $(seq 1 300); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
kill -0 $game 2>/dev/null && { kill -9 $game; fail "the game did not quit on /kelvane/quit"; }
wait $game || fail "game exit code $?"
for _ in $(seq 1 100); do kill -0 $sim 2>/dev/null || break; sleep 0.1; done
wait $sim || { cat sim.err; fail "bridge exit code $?"; }
INNER

status=0
timeout 200 xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/inner.sh" "$work/game" "$work" "$shots" || status=$?
log=$work/game/log.txt
cp "$log" "$shots/osc_log.txt" 2>/dev/null || true
cp "$work/sim.err" "$shots/osc_bridge.txt" 2>/dev/null || true
[ "$status" = 0 ] || { cat "$work/sim.err"; grep -v '^irr' "$log" | tail -30; echo "FAIL: run ($status)"; exit 1; }
check() { grep -q -- "$2" "$1" || { echo "FAIL: $1 lacks '$2'"; cat "$1"; exit 1; }; }
check "$work/sim.err" "osc: unknown address /kelvane/nowhere (1 so far)"
check "$work/sim.err" "osc: /kelvane/value/2 ,s: a value takes one number (1 so far)"
check "$work/sim.err" "osc: .* messages, 1 unknown, 1 malformed"
paces=($(sed -n 's/^Race: .*(pace \([0-9.]*\)).*/\1/p' "$log"))
[ ${#paces[@]} = 2 ] || { grep "^Race" "$log"; echo "FAIL: expected two raced rounds"; exit 1; }
echo "paces: high ${paces[0]}, low ${paces[1]}"
awk -v h="${paces[0]}" -v l="${paces[1]}" 'BEGIN { exit !(h > l + 0.3) }' || { echo "FAIL: the boat did not follow the values"; exit 1; }
# The target bar runs along the bottom of the 800x600 window centred on the
# 1024x768 screen; its green part grows with the value.
green() { convert "$1" -crop 600x14+210+642 +repage -fx "(g>0.45 && g>r*1.3 && g>b*1.3)" -format "%[fx:mean]" info:; }
high=$(green "$shots/osc_high.png"); low=$(green "$shots/osc_low.png")
echo "target bar green: high $high, low $low"
awk -v h="$high" -v l="$low" 'BEGIN { exit !(h > 0.6 && l < 0.25) }' || { echo "FAIL: the bar did not follow the values"; exit 1; }
echo "PASS"
