#!/usr/bin/env bash
# The built game against a host of the tests' own (fault_host.py) under a
# virtual X server, one fault a run; each checks what the host received,
# what the log says and what the screen shows.
# usage: e2e_link_faults.sh <game folder> <row>
#   stall1       host frozen 1 s mid-round: nothing lost, no message
#   stall5       host frozen 5 s: the game closes the link within the limit and says so,
#                reconnects by itself when the host resumes, the next round plays
#   kill_tcp     host killed mid-round and started again on the same port
#   kill_serial  the same over a pseudo-terminal pair
#   refused      no host at start (the message stays), the host comes: no key needed
#   garbage      garbage and a half frame in the stream: later messages still count
#   split_load   a round start whose halves straddle the start of a course load
#   sigterm      SIGTERM during a round: the game quits as on Escape
#   old_tcp      an older host (no hello, no heartbeat) over TCP, quiet for 3 to 10 s
#                between its commands: it keeps its link and every command acts
#   old_serial   the same host in the legacy generation over a pseudo-terminal pair
set -euo pipefail
game_src=$1
row=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/kelvane-link-e2e-XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r "$game_src" "$work/game"
cat > "$work/game/game.cfg" <<CFG
render_system = opengl
display = windowed
window_width = 640
window_height = 480
CFG

cat > "$work/inner.sh" <<'INNER'
set -u
trap 'kill $(jobs -p) 2>/dev/null' EXIT
G=$1; W=$2; row=$3; HOST=$4
cd "$W"
LOG=$G/log.txt
fail() { echo "FAIL: $*"; exit 1; }
wait_for() { for _ in $(seq 1 $((${3:-10} * 10))); do grep -q -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done; return 1; }
ends_within() { for _ in $(seq 1 $(($2 * 10))); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done; return 1; }
port_of() { sed -n 's/.*listening 127.0.0.1:\([0-9]*\).*/\1/p' "$1"; }
# What the game window shows: "message" (white text on black), "black", or "scene".
screen() {
  local id; id=$(xdotool search --name Kelvane | head -1)
  import -window "$id" "$W/$1.png" 2>/dev/null || import -window root "$W/$1.png"
  convert "$W/$1.png" -colorspace gray -format "%[fx:mean] %[fx:maxima]" info: | awk '{
    if ($1 > 0.08) print "scene"; else if ($2 > 0.9) print "message"; else print "black" }'
}
expect_screen() { local s; s=$(screen "$1"); [ "$s" = "$2" ] || fail "screen $1 shows $s, not $2"; }
host() {  # host NAME SCRIPT-TEXT ARGS...: starts the fault host
  local name=$1 text=$2; shift 2
  printf '%s\n' "$text" > "$name.script"
  python3 "$HOST" "$@" "$name.script" > "$name.out" 2> "$name.err" &
  eval "${name}_pid=$!"
}
game() { SDL_AUDIODRIVER=dummy "$G/kelvane" "$@" WIN & game_pid=$!; }
round_script='thresholds 16 20 20 16
waitready
wait 0.5
start
feed 3'

# An older host's session: the first course loaded (a legacy game never
# says ready), then commands with quiet stretches of 3 to 10 s between them.
old_script="waitfile $LOG Load_level 1 90
wait 3
thresholds 16 20 20 16
wait 3.5
start
feed 2
mark quiet1
wait 5
reward
wait 3
end
waitfile $LOG Load_level 2 10
mark ended1
wait 10
start
mark started2
wait 3
reward
feed 1
wait 6
end
waitfile $LOG Load_level 3 10
mark ended2
wait 4
quit"
old_host_plays() {  # each command after a quiet stretch must act, and nothing is shown meanwhile
  wait_for h.out "mark quiet1" 100 || fail "no round started"
  sleep 3.5; expect_screen quiet-round scene
  wait_for h.out "mark ended1" 20 || fail "a round end after a quiet stretch did not end the round"
  wait_for h.out "mark started2" 15 || fail "host script stuck"
  sleep 2.5; expect_screen started-after-quiet scene   # waiting for a start would be the black results screen
  wait_for h.out "mark ended2" 20 || fail "the second round end did not act"
  grep -q "Hovex: Connection lost" "$LOG" && fail "the quiet host was dropped: $(grep 'Connection lost' "$LOG" | head -1)"
  # The second round's reward counts in the second round (between the second and third course loads).
  awk '/^Load level #/ {n++} /^Nitro: add tick/ && n == 2 {t++} END {exit !(t > 0)}' "$LOG" ||
    fail "no nitro in the round started after 10 s of quiet"
}

case "$row" in
old_tcp)
  host h "$old_script" --listen 127.0.0.1:0 --old
  wait_for h.err listening || fail "no host"
  game ENET=127.0.0.1 PORT=$(port_of h.err)
  old_host_plays ;;
old_serial)
  socat pty,raw,echo=0,link="$W/pty-host" pty,raw,echo=0,link="$W/pty-game" &
  for _ in $(seq 1 50); do [ -e "$W/pty-host" ] && [ -e "$W/pty-game" ] && break; sleep 0.1; done
  printf 'comm_port = 5\nlegacy_compat = on\n' >> "$G/game.cfg"
  host h "$old_script" --serial "$W/pty-host" --old --legacy
  KELVANE_COM5="$W/pty-game" game
  old_host_plays ;;
stall1)
  host h "$round_script
mark stall
feed 4
end
waitfile $LOG Load_level 2
wait 2
start
feed 2
quit" --listen 127.0.0.1:0
  wait_for h.err listening || fail "no host"
  game ENET=127.0.0.1 PORT=$(port_of h.err)
  wait_for h.out "mark stall" 60 || fail "no round started"
  # The stall is timed apart from the screenshots, which may be slow on a busy machine.
  kill -STOP $h_pid; (sleep 1; kill -CONT $h_pid) &
  sleep 0.8; expect_screen during scene
  sleep 1.5; expect_screen after scene ;;
stall5)
  host h "$round_script
mark stall
feed 1
waitready
wait 0.5
end
waitfile $LOG Load_level 2
wait 2
start
feed 2
quit" --listen 127.0.0.1:0
  wait_for h.err listening || fail "no host"
  game ENET=127.0.0.1 PORT=$(port_of h.err)
  wait_for h.out "mark stall" 60 || fail "no round started"
  kill -STOP $h_pid; (sleep 5; kill -CONT $h_pid) &
  wait_for "$LOG" "Hovex: Connection lost (no data from the host for 2 s)" 3 || fail "the stalled link was not dropped within the limit"
  sleep 0.3; expect_screen stalled message
  wait_for h.err "game disconnected" 8 || fail "the host did not see the game close the stalled link"
  for _ in $(seq 1 80); do [ "$(grep -c 'recv 130 1' h.out)" -ge 2 ] && break; sleep 0.1; done
  [ "$(grep -c 'recv 130 1' h.out)" -ge 2 ] || fail "no ready again after the stall"
  wait_for h.err "game connected" 8 || fail "no reconnection after the stall"
  sleep 1.5; expect_screen resumed scene ;;
kill_tcp)
  host a "$round_script
mark kill
feed 60" --listen 127.0.0.1:0
  wait_for a.err listening || fail "no host"
  port=$(port_of a.err)
  game ENET=127.0.0.1 PORT=$port
  wait_for a.out "mark kill" 60 || fail "no round started"
  kill -9 $a_pid
  wait_for "$LOG" "Hovex: Connection lost (the host closed the connection)" 3 || fail "the killed host went unnoticed"
  sleep 0.5; expect_screen down message
  host h "waitready
wait 0.5
end
waitfile $LOG Load_level 2
wait 2
start
feed 2
quit" --listen 127.0.0.1:$port
  wait_for h.err "game connected" 10 || fail "no reconnection to the restarted host"
  sleep 1; expect_screen back scene
  # The session record: the round's row counts the drop and the return, the
  # events have both, and the frozen outage is no frame-rate drop.
  wait_for "$LOG" "^Record: round 1 ended" 20 || fail "the round's end was not recorded"
  # This run's, as the log names it: the copied game folder may hold older ones.
  session=$G/$(sed -n 's/^Record: session \(.*\)\.$/\1/p' "$LOG")
  python3 - "$session" <<'PY' || fail "the record of the link's loss"
import csv, glob, sys
row = list(csv.DictReader(open(sys.argv[1] + "/rounds.csv", newline="")))[0]
events = list(csv.DictReader(open(glob.glob(sys.argv[1] + "/sub-*/ses-*/beh/*_events.tsv")[0], newline=""), delimiter="\t"))
at = {e["trial_type"]: float(e["onset"]) for e in events if e["trial_type"].startswith("link")}
print("record: drops", row["link_drops"], "reconnections", row["reconnections"], "link", at)
assert row["link_drops"] == "1" and row["reconnections"] == "1"
assert [e["trial_type"] for e in events].count("link_lost") == 1 and "link_back" in at
for e in events:
    if e["trial_type"] == "frame_rate_drop":
        start, end = float(e["onset"]), float(e["onset"]) + float(e["duration"])
        assert end <= at["link_lost"] + 0.001 or start >= at["link_back"] - 0.001, "the outage as a frame-rate drop: %s" % e
PY
  ;;
kill_serial)
  socat pty,raw,echo=0,link="$W/pty-host" pty,raw,echo=0,link="$W/pty-game" &
  for _ in $(seq 1 50); do [ -e "$W/pty-host" ] && [ -e "$W/pty-game" ] && break; sleep 0.1; done
  printf 'comm_port = 5\n' >> "$G/game.cfg"
  host a "$round_script
mark kill
feed 60" --serial "$W/pty-host"
  KELVANE_COM5="$W/pty-game" game
  wait_for a.out "mark kill" 60 || fail "no round started"
  kill -9 $a_pid
  wait_for "$LOG" "Hovex: Connection lost (no data from the host for 2 s)" 4 || fail "the killed serial host went unnoticed"
  sleep 0.5; expect_screen down message
  host h "waitready
wait 0.5
end
waitfile $LOG Load_level 2
wait 2
start
feed 2
quit" --serial "$W/pty-host"
  wait_for h.out "recv 130 1" 10 || fail "the restarted serial host heard no ready"
  sleep 1; expect_screen back scene ;;
refused)
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  game ENET=127.0.0.1 PORT=$port
  wait_for "$LOG" "Connection failure reason: Connection refused" 10 || fail "no failure logged"
  sleep 2; expect_screen waiting message
  host h "$round_script
end
waitfile $LOG Load_level 2
wait 2
start
feed 2
quit" --listen 127.0.0.1:$port
  wait_for h.err "game connected" 10 || fail "the game did not connect by itself"
  wait_for h.out "recv 130 1" 60 || fail "no ready after the late connection" ;;
garbage)
  host h "$round_script
garbage 600
half
feed 1
garbage 50
halfstart
wait 0.1
reststart
feed 1
end
waitfile $LOG Load_level 2
wait 2
start
feed 2
quit" --listen 127.0.0.1:0
  wait_for h.err listening || fail "no host"
  game ENET=127.0.0.1 PORT=$(port_of h.err) ;;
split_load)
  host h "$round_script
end
waitfile $LOG Load_level 2
halfstart
wait 0.3
reststart
wait 6
mark raced
quit" --listen 127.0.0.1:0
  wait_for h.err listening || fail "no host"
  game ENET=127.0.0.1 PORT=$(port_of h.err)
  wait_for h.out "mark raced" 60 || fail "host script stuck"
  expect_screen after-load scene ;;   # waiting for a start would be the black results screen
sigterm)
  host h "$round_script
mark term
feed 30" --listen 127.0.0.1:0
  wait_for h.err listening || fail "no host"
  game ENET=127.0.0.1 PORT=$(port_of h.err)
  wait_for h.out "mark term" 60 || fail "no round started"
  kill -TERM $game_pid
  ends_within $game_pid 10 || { kill -9 $game_pid; fail "SIGTERM did not end the game"; }
  wait $game_pid || fail "game exit code $? after SIGTERM"
  sleep 0.5
  grep -q "recv 130 7" h.out || fail "the host heard no goodbye"
  tail -1 "$LOG" | grep -q "Quit on signal 15" || fail "the log does not end with the signal"
  exit 0 ;;
esac

ends_within $game_pid 90 || { kill -9 $game_pid; fail "the game did not quit on the host's 130/7"; }
wait $game_pid || fail "game exit code $?"
grep -q "recv 130 7" h.out || fail "the host heard no goodbye"
exit 0
INNER

status=0
timeout 150 "$here/../../with-xvfb.sh" -s "-screen 0 1024x768x24" bash "$work/inner.sh" "$work/game" "$work" "$row" "$here/fault_host.py" || status=$?
log="$work/game/log.txt"
if [ "$status" != 0 ]; then
  echo "FAIL: $row ($status)"; tail -5 "$work"/*.err 2>/dev/null; grep -v '^irr' "$log" 2>/dev/null | tail -30; exit 1
fi
loads=$(grep -c "^Load level #" "$log" || true)
case "$row" in
sigterm) min_loads=1 ;;
old_*) min_loads=3 ;;
*) min_loads=2 ;;
esac
[ "$loads" -ge "$min_loads" ] || { echo "FAIL: only $loads course loads: the rounds did not run"; grep -v '^irr' "$log"; exit 1; }
lost=$(grep -c "Hovex: Connection lost" "$log" || true)
case "$row" in
stall1|garbage|split_load|sigterm|old_*)
  [ "$lost" = 0 ] || { echo "FAIL: the link was lost"; grep Hovex "$log"; exit 1; } ;;
esac
echo "PASS"
