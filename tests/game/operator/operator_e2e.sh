#!/usr/bin/env bash
# The operator page of the real game against the simulator's OSC bridge,
# under a virtual X server, read by curl and by headless Chromium: the page's
# screenshot shows the trainee's picture, "connected", the four bars and the
# plot; /status.json holds the values sent, a moment after they were sent;
# with the simulator gone the page says "link down" within 3 s. The page
# wants its token; its "Mark" goes into the session record; a start on an
# open address without a token is refused.
# usage: operator_e2e.sh <game folder> <output folder>
set -euo pipefail
game_src=$1
out=$2
work=$(mktemp -d /tmp/kelvane-operator-e2e-XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$out"
out=$(cd "$out" && pwd)
cp -r "$game_src" "$work/game"
# Other runs in the build's game folder leave their session records: this run's is the only one here.
rm -rf "$work/game/records" "$work/game/log.txt"
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
page_port=$(free_port)
printf 'render_system = opengl\ndisplay = windowed\nwindow_width = 800\nwindow_height = 600\nquality = low\n' > "$work/game/game.cfg"
printf 'operator_port = %s\noperator_token = e2e-token\n' "$page_port" >> "$work/game/game.cfg"

cat > "$work/inner.sh" <<'INNER'
set -u
trap 'kill $(jobs -p) 2>/dev/null' EXIT
G=$1; W=$2; O=$3; P=$4
cd "$W"
fail() { echo "FAIL: $*"; exit 1; }
wait_for() { for _ in $(seq 1 ${3:-100}); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done; return 1; }
base="http://127.0.0.1:$P"
status() { curl -s --max-time 2 "$base/status.json?token=e2e-token"; }
field() { python3 -c "import json, sys; d = json.load(sys.stdin); print(eval(sys.argv[1]))" "$1"; }
"$G/kelvane-hostsim" --osc 127.0.0.1:0 --listen 127.0.0.1:0 > sim.out 2> sim.err &
sim=$!
wait_for sim.err "osc: listening" || fail "the bridge did not start"
port=$(sed -n 's/^hostsim: listening 127.0.0.1:\([0-9]*\)$/\1/p' sim.err)
osc=$(sed -n 's/^hostsim: osc: listening .*, port \([0-9]*\)$/\1/p' sim.err)
SDL_AUDIODRIVER=dummy "$G/kelvane" ENET=127.0.0.1 PORT=$port WIN &
game=$!
wait_for sim.out "recv 130 1" 300 || fail "no ready from the game"
wait_for "$G/log.txt" "^Operator: page at http://127.0.0.1:$P/ (with its token)" 10 || fail "no operator page in the log"
send() { oscsend 127.0.0.1 "$osc" "$@"; }

code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 2 "$base/status.json")
[ "$code" = 401 ] || fail "without the token /status.json answered $code, not 401"
code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 2 -H "Authorization: Bearer e2e-token" "$base/status.json")
[ "$code" = 200 ] || fail "with the token as Bearer /status.json answered $code"

send /kelvane/thresholds ffff 16 20 20 16
send /kelvane/colour s green
send /kelvane/round/start
# The host's units: a float f is the byte trunc(6.3 f), shown as byte / 255.
expect() { python3 -c "import sys; print(' '.join('%.4f' % (min(255, int(float(f) * 6.3)) / 255) for f in sys.argv[1:]))" "$@"; }
values_now() { status | field "' '.join('%.4f' % c['value'] if c['value'] is not None else 'none' for c in d['channels'])"; }
# Values until the round runs, then one set whose arrival in /status.json is timed.
for _ in $(seq 1 60); do
  send /kelvane/values ffff 10 22 25 12
  [ "$(status | field "d['round']['state']")" = Racing ] && break
  sleep 0.2
done
[ "$(status | field "d['round']['state']")" = Racing ] || fail "the round did not start"
sleep 1
want=$(expect 10 22 25 12)
[ "$(values_now)" = "$want" ] || fail "values $(values_now), sent $want"
[ "$(status | field "' '.join('%.4f' % c['threshold'] for c in d['channels'])")" = "$(expect 16 20 20 16)" ] ||
  fail "thresholds differ from those sent"
# Sent, then /status.json polled every 10 ms until it shows them.
lag=$(python3 - "$base/status.json?token=e2e-token" "$osc" $(expect 30 18 21 14) <<'PY'
import json, subprocess, sys, time, urllib.request
url, osc, want = sys.argv[1], sys.argv[2], sys.argv[3:]
sent = time.monotonic()
subprocess.run(["oscsend", "127.0.0.1", osc, "/kelvane/values", "ffff", "30", "18", "21", "14"], check=True)
while time.monotonic() - sent < 3:
    d = json.load(urllib.request.urlopen(url, timeout=2))
    if ["%.4f" % c["value"] for c in d["channels"]] == want:
        print(round((time.monotonic() - sent) * 1000))
        break
    time.sleep(0.01)
else:
    print("never")
PY
)
[ "$lag" != never ] || fail "/status.json never showed the values sent: $(values_now), sent $(expect 30 18 21 14)"
fps=$(status | field "d['frame']['fps']")
echo "values in /status.json ${lag} ms after they were sent (snapshots every 200 ms; the game at $fps frames/s)"
echo "$lag" > "$O/operator_lag_ms.txt"
# One frame, the snapshot's interval and the poll's own step on top; generous for a shared machine.
[ "$lag" -lt 1500 ] || fail "the values took ${lag} ms to reach /status.json"
[ "$(status | field "d['link']['state']")" = connected ] || fail "link not connected"
[ "$(status | field "d['link']['peer']")" = "127.0.0.1:$port" ] || fail "link peer"
for _ in $(seq 1 30); do send /kelvane/values ffff 30 18 21 14; sleep 0.1; done
status > "$O/operator_status.json"

chromium --headless --no-sandbox --disable-gpu --window-size=1200,900 --virtual-time-budget=3000 \
  --screenshot="$O/operator_page.png" "$base/?token=e2e-token" > chromium.log 2>&1 || fail "chromium: $(tail -3 chromium.log)"
chromium --headless --no-sandbox --disable-gpu --virtual-time-budget=3000 --dump-dom "$base/?token=e2e-token" \
  > page_up.html 2> chromium.log || fail "chromium: $(tail -3 chromium.log)"
grep -q '<div id="linkstate" class="ok">connected</div>' page_up.html || fail "the page does not say connected"
grep -q 'id="frame" alt="[^"]*" src="frame.jpg' page_up.html || fail "no picture on the page"

# The page's button: a POST from the page's own origin, heard in the session record at the next frame.
[ "$(status | field "d['mark_available']")" = True ] || fail "the page offers no mark with a session record"
code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 2 -X POST -H "Origin: $base" "$base/mark?token=e2e-token")
[ "$code" = 200 ] || fail "the mark answered $code"
code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 2 -X POST "$base/mark")
[ "$code" = 401 ] || fail "a mark without the token answered $code"

kill $sim; wait $sim 2>/dev/null
killed=$(date +%s.%N)
down=""
for _ in $(seq 1 30); do
  [ "$(status | field "d['link']['state']")" = down ] && { down=$(date +%s.%N); break; }
  sleep 0.1
done
[ -n "$down" ] || fail "/status.json still says the link is up 3 s after the simulator stopped"
chromium --headless --no-sandbox --disable-gpu --virtual-time-budget=3000 --dump-dom "$base/?token=e2e-token" \
  > page_down.html 2> chromium.log || fail "chromium: $(tail -3 chromium.log)"
grep -q '<div id="linkstate" class="bad">link down</div>' page_down.html || fail "the page does not say link down"
echo "link down in /status.json $(python3 -c "print(round(($down - $killed) * 1000))") ms after the simulator stopped"
chromium --headless --no-sandbox --disable-gpu --window-size=1200,900 --virtual-time-budget=3000 \
  --screenshot="$O/operator_page_down.png" "$base/?token=e2e-token" > chromium.log 2>&1 || true
kill $game
for _ in $(seq 1 100); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
INNER

status=0
timeout 200 xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/inner.sh" "$work/game" "$work" "$out" "$page_port" || status=$?
cp "$work/game/log.txt" "$out/operator_log.txt" 2>/dev/null || true
[ "$status" = 0 ] || { grep -v '^irr' "$work/game/log.txt" | tail -20; echo "FAIL: run ($status)"; exit 1; }
events=$(find "$work/game/records" -name '*_events.tsv' | head -1)
[ -n "$events" ] || { echo "FAIL: no session record"; exit 1; }
marks=$(awk -F'\t' '$3 == "mark"' "$events" | wc -l)
[ "$marks" = 1 ] || { cat "$events"; echo "FAIL: $marks marks in the session record, one asked for"; exit 1; }
echo "the page's mark is in the session record"

# What the screenshot shows (1200 x 900): the trainee's picture (left, not one
# colour), the green "connected" box (top left), the four bars' colours (the
# channel the trainee's screen does not show is dimmed: blue, in green mode)
# and the plot's lines.
shot=$out/operator_page.png
share() { convert "$shot" -crop "$1" +repage -fx "$2" -format "%[fx:mean]\n" info:; }
picture=$(convert "$shot" -crop 470x350+20+125 +repage -colorspace gray -format "%[fx:standard_deviation]" info:)
link=$(share 260x50+40+30 "(abs(r-0.184)<0.06 && abs(g-0.749)<0.06 && abs(b-0.357)<0.06)")
bars=$(for c in "0.627 0.396 0.910" "0.162 0.322 0.499" "0.184 0.749 0.357" "0.949 0.761 0.188"; do
  set -- $c; share 650x240+520+140 "(abs(r-$1)<0.06 && abs(g-$2)<0.06 && abs(b-$3)<0.06)"; done | tr '\n' ' ')
plot=$(share 1120x170+32+545 "(r+g+b > 1.2)")
echo "picture spread $picture, connected box $link, bars $bars, plot lines $plot"
python3 - "$picture" "$link" "$plot" $bars <<'PY' || { echo "FAIL: the screenshot lacks a part of the page"; exit 1; }
import sys
picture, link, plot, *bars = map(float, sys.argv[1:])
assert picture > 0.05, "the picture is one colour"
assert link > 0.3, "no green connected box"
assert all(b > 0.004 for b in bars), "a bar's colour is missing"
assert plot > 0.002, "no lines in the plot"
PY

# An address other computers reach, without a token: the game refuses to serve and says so.
printf 'operator_bind = 0.0.0.0\noperator_token =\n' >> "$work/game/game.cfg"
cat > "$work/open.sh" <<'INNER'
set -u
G=$1; P=$2
rm -f "$G/log.txt"
SDL_AUDIODRIVER=dummy "$G/kelvane" WIN &
game=$!
# The page would be made after the first course is listed; the logo is up well after.
for _ in $(seq 1 300); do grep -q "^Operator: " "$G/log.txt" 2>/dev/null && break; sleep 0.1; done
sleep 1
code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 2 "http://127.0.0.1:$P/status.json" || true)
kill $game; wait $game 2>/dev/null
grep "^Operator: " "$G/log.txt"
[ "$code" = 000 ] || { echo "FAIL: answered $code"; exit 1; }
INNER
timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/open.sh" "$work/game" "$page_port" > "$work/open.out" 2>&1 || {
  cat "$work/open.out"; echo "FAIL: an open address without a token"; exit 1; }
grep -q "^Operator: not started: operator_bind 0.0.0.0 is reachable from other computers, and operator_token is empty" \
  "$work/open.out" || { cat "$work/open.out"; echo "FAIL: no refusal in the log"; exit 1; }
echo "refused on 0.0.0.0 without a token"
