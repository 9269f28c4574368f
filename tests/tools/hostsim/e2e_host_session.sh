#!/usr/bin/env bash
# The built game against the host simulator under a virtual X server.
# usage: e2e_host_session.sh <game folder> <variant>
#   tcp     the default session on loopback: ready after the first course, rounds, quit, goodbye
#   legacy  the same over a pseudo-terminal pair in the legacy generation
#   faults  garbage, a frame cut in half, the host killed mid-round; the game draws on,
#           the C key reconnects to a new host, which then ends the run
#   demo    no host at all: a digit key starts the bundled recording hovex_data.bin
set -euo pipefail
game_src=$1
variant=$2
work=$(mktemp -d /tmp/kelvane-host-e2e-XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r "$game_src" "$work/game"
cat > "$work/game/game.cfg" <<CFG
render_system = opengl
display = windowed
window_width = 800
window_height = 600
CFG
short=(--rounds 2 --round-seconds 6 --pause-seconds 1 --target high)

cat > "$work/inner.sh" <<'INNER'
set -u
trap 'kill $(jobs -p) 2>/dev/null' EXIT   # socat and anything else left running
G=$1; W=$2; variant=$3; shift 3
cd "$W"
fail() { echo "FAIL: $*"; exit 1; }
port_of() { sed -n 's/.*listening 127.0.0.1:\([0-9]*\).*/\1/p' "$1"; }
wait_for() { for _ in $(seq 1 ${3:-100}); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done; return 1; }
ends_within() { for _ in $(seq 1 $(($2 * 10))); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done; return 1; }

case "$variant" in
tcp)
  "$G/kelvane-hostsim" --listen 127.0.0.1:0 "$@" > sim.out 2> sim.err &
  sim=$!
  wait_for sim.err listening || fail "simulator did not listen"
  SDL_AUDIODRIVER=dummy "$G/kelvane" ENET=127.0.0.1 PORT=$(port_of sim.err) WIN &
  game=$! ;;
legacy)
  socat pty,raw,echo=0,link="$W/pty-host" pty,raw,echo=0,link="$W/pty-game" &
  for _ in $(seq 1 50); do [ -e "$W/pty-host" ] && [ -e "$W/pty-game" ] && break; sleep 0.1; done
  printf 'comm_port = 5\nlegacy_compat = on\n' >> "$G/game.cfg"
  "$G/kelvane-hostsim" --serial "$W/pty-host" --legacy --legacy-start-delay 3 "$@" > sim.out 2> sim.err &
  sim=$!
  KELVANE_COM5="$W/pty-game" SDL_AUDIODRIVER=dummy "$G/kelvane" WIN &
  game=$! ;;
faults)
  printf 'thresholds 16 20 20 16\nwaitready\nwait 1\nstart\nfeed 2\njunk 600\ncut\nfeed 2\njunk 50\nfeed 60\n' > faults.script
  "$G/kelvane-hostsim" --listen 127.0.0.1:0 --script faults.script > simA.out 2> simA.err &
  simA=$!
  wait_for simA.err listening || fail "simulator did not listen"
  port=$(port_of simA.err)
  SDL_AUDIODRIVER=dummy "$G/kelvane" ENET=127.0.0.1 PORT=$port WIN &
  game=$!
  wait_for simA.out "recv 130 1" 300 || fail "no ready from the game"
  sleep 6
  kill -9 $simA
  wait_for "$G/log.txt" "Hovex: Connection lost" 50 || fail "the game did not notice the host going"
  sleep 1
  kill -0 $game || fail "the game ended with its host"
  import -window root shot.png
  "$G/kelvane-hostsim" --listen 127.0.0.1:$port "$@" > sim.out 2> sim.err &
  sim=$!
  wait_for sim.err listening || fail "second simulator did not listen"
  xdotool search --sync --name Kelvane windowfocus >/dev/null 2>&1 || true
  xdotool key c
  wait_for sim.err "game connected" 50 || fail "the C key did not reconnect" ;;
demo)
  # A free port: nobody answers there.
  SDL_AUDIODRIVER=dummy "$G/kelvane" ENET=127.0.0.1 PORT=9 WIN &
  game=$!
  wait_for "$G/log.txt" "FPS Limit" 300 || fail "the game did not start"
  sleep 2
  xdotool search --sync --name Kelvane windowfocus >/dev/null 2>&1 || true
  xdotool key 1
  wait_for "$G/log.txt" "Starting demo playback of hovex_data.bin" 50 || fail "the digit key started no playback"
  sleep 6
  kill -0 $game || fail "the game ended during the demo"
  xdotool key Escape
  ends_within $game 20 || { kill -9 $game; fail "the game did not quit on Escape"; }
  wait $game || fail "game exit code $?"
  exit 0 ;;
esac

ends_within $game 90 || { kill -9 $game; fail "the game did not quit on the host's 130/7"; }
wait $game; game_status=$?
ends_within $sim 20 || fail "the simulator did not finish"
wait $sim; sim_status=$?
[ "$game_status" = 0 ] || fail "game exit code $game_status"
[ "$sim_status" = 0 ] || { cat sim.err; fail "simulator exit code $sim_status"; }
exit 0
INNER

status=0
timeout 200 xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/inner.sh" "$work/game" "$work" "$variant" "${short[@]}" || status=$?
log="$work/game/log.txt"
if [ "$status" != 0 ]; then
  echo "FAIL: $variant ($status)"; cat "$work"/sim*.err 2>/dev/null; grep -v '^irr' "$log" 2>/dev/null | tail -30; exit 1
fi
check() { grep -q -- "$2" "$1" || { echo "FAIL: $1 lacks '$2'"; cat "$1"; exit 1; }; }
loads=$(grep -c "^Load level #" "$log" || true)
min_loads=2
[ "$variant" = demo ] && min_loads=1
[ "$loads" -ge "$min_loads" ] || { echo "FAIL: only $loads course loads: the rounds did not run"; exit 1; }
case "$variant" in
tcp)
  check "$log" "Hovex: Connected (127.0.0.1:"
  [ "$(cat "$work/sim.out")" = $'recv 130 1\nrecv 130 7' ] || { echo "FAIL: simulator got:"; cat "$work/sim.out"; exit 1; } ;;
legacy)
  check "$log" "Connecting with comm port: COM5"
  [ "$(cat "$work/sim.out")" = "recv 130 7" ] || { echo "FAIL: simulator got:"; cat "$work/sim.out"; exit 1; } ;;
faults)
  [ "$(grep -c "Hovex: Connected" "$log")" = 2 ] || { echo "FAIL: expected two connections"; exit 1; }
  check "$work/sim.out" "recv 130 1"   # ready again after the reconnection
  check "$work/sim.out" "recv 130 7"
  max=$(convert "$work/shot.png" -format "%[fx:maxima]" info:)
  awk -v m="$max" 'BEGIN { exit !(m > 0.2) }' || { echo "FAIL: black screen after the host went ($max)"; exit 1; } ;;
demo)
  check "$log" "Hovex: Connection failure (127.0.0.1:9, 17)"
  check "$log" "Hovex: Playing back hovex_data.bin (" ;;
esac
echo "PASS"
