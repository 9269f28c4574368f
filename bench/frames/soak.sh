#!/usr/bin/env bash
# A long session: the real game under Xvfb against the host simulator, short
# rounds back to back (each round's end loads the next course), for a given
# time. Samples the game's resident size, open descriptors and threads each
# interval, and the resident size a few seconds after every course load.
# Memory is bounded when what a load allocates is released at the next: the
# verdict compares the last ten loads' RSS with loads 10-19 (under 5 %
# passes).
# Not a frame-rate figure: it runs on any cores.
#
# usage: bench/frames/soak.sh [--minutes M (120)] [--round-seconds S (20)]
#          [--pause-seconds S (3)] [--interval S (60)] [--game DIR (build/game)]
#          [--out FILE]
# The samples go to standard output (and to FILE), then the median RSS of
# each ten loads; exit 1 when the growth after the tenth load is 5 % or
# more, 2 when the game died or too few loads happened to judge.
set -euo pipefail
minutes=120 round_s=20 pause_s=3 interval=60 game_src=build/game out=
while [ $# -gt 0 ]; do
  case $1 in
    --minutes) minutes=$2; shift 2 ;;
    --round-seconds) round_s=$2; shift 2 ;;
    --pause-seconds) pause_s=$2; shift 2 ;;
    --interval) interval=$2; shift 2 ;;
    --game) game_src=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
game_src=$(cd "$game_src" && pwd)
[ -x "$game_src/kelvane" ] && [ -x "$game_src/kelvane-hostsim" ] || {
  echo "no kelvane and kelvane-hostsim in $game_src" >&2; exit 2; }
work=$(mktemp -d /tmp/kelvane-soak-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$game_src" "$work/game"
printf 'render_system = opengl\ndisplay = windowed\n' > "$work/game/game.cfg"
[ -n "$out" ] || out=$work/soak.txt

cat > "$work/inner.sh" <<'INNER'
set -u
cd "$1"; seconds=$2; round_s=$3; pause_s=$4; interval=$5; out=$6
rounds=$(( seconds / (round_s + pause_s) + 10 ))
./kelvane-hostsim --listen 127.0.0.1:0 --rounds "$rounds" --round-seconds "$round_s" \
  --pause-seconds "$pause_s" --accept-timeout 60 >/dev/null 2>hostsim.err &
sim=$!
port=
for _ in $(seq 1 100); do
  port=$(sed -n 's/^hostsim: listening 127.0.0.1:\([0-9]*\).*/\1/p' hostsim.err | head -1)
  [ -n "$port" ] && break; sleep 0.1
done
[ -n "$port" ] || { echo "the simulator did not listen"; kill $sim; exit 2; }
SDL_AUDIODRIVER=dummy KELVANE_TIMING=1 ./kelvane ENET=127.0.0.1 PORT="$port" WIN >/dev/null 2>&1 &
pid=$!
status() { awk -v k="$1:" '$1 == k { print $2 }' "/proc/$pid/status" 2>/dev/null; }
sample() {  # label
  local kb anon fds threads maps
  kb=$(status VmRSS); anon=$(status RssAnon); threads=$(status Threads)
  fds=$(ls "/proc/$pid/fd" 2>/dev/null | wc -l)
  maps=$(wc -l < "/proc/$pid/maps" 2>/dev/null)
  [ -n "$kb" ] || return 1
  printf '%-12s %6d s %4d loads  RSS %7.1f MB  anon %7.1f MB  maps %4d  fds %3d  threads %2d  course %s\n' \
    "$1" $(( $(date +%s) - t0 )) "$loads" "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" \
    "$(awk -v k="$anon" 'BEGIN { print k / 1024 }')" "$maps" "$fds" "$threads" "$course" | tee -a "$out"
}
t0=$(date +%s); loads=0; next_sample=$t0; pending_load=; course=-
: > "$out"
while kill -0 $pid 2>/dev/null; do
  now=$(date +%s)
  [ $((now - t0)) -ge "$seconds" ] && break
  n=$(grep -c "Load level #" log.txt 2>/dev/null || true)
  if [ "${n:-0}" -gt "$loads" ]; then
    loads=$n; pending_load=$((now + 3))
    course=$(grep -o "Load level #[0-9]*" log.txt | tail -1 | tr -dc 0-9)
  fi
  # A few seconds after a load, the loader has ended and the water is made.
  if [ -n "$pending_load" ] && [ "$now" -ge "$pending_load" ]; then
    sample "load $loads" || break; pending_load=
  fi
  if [ "$now" -ge "$next_sample" ]; then sample "minute $(( (now - t0) / 60 ))" || break; next_sample=$((now + interval)); fi
  sleep 0.5
done
alive=0; kill -0 $pid 2>/dev/null && alive=1
xdotool key --window "$(xdotool search --name Kelvane | head -1)" Escape 2>/dev/null || true
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill $pid 2>/dev/null; kill $sim 2>/dev/null; wait 2>/dev/null
[ $alive = 1 ] || { echo "the game ended early"; tail -20 log.txt; exit 2; }
exit 0
INNER
rc=0
timeout $((minutes * 60 + 300)) xvfb-run -a -s "-screen 0 1024x768x24" \
  bash "$work/inner.sh" "$work/game" $((minutes * 60)) "$round_s" "$pause_s" "$interval" "$out" || rc=$?
[ $rc = 0 ] || exit 2

# Verdict: the courses differ in size and the next one is picked at random,
# so each block of ten loads is summed up by its median; the last block of
# five loads or more against the block of loads 10-19 (under 5 % passes).
# Descriptors and threads over the same stretch.
# Fields: label n seconds "s" loads "loads" "RSS" MB "MB" "anon" MB "MB" "maps" n "fds" n "threads" n "course" n
awk '
  function span(lo, hi) { return lo == hi ? lo : lo "-" hi }
  function median(b,   n, i, j, t, v) {
    n = count[b]; for (i = 1; i <= n; i++) v[i] = rss[b, i]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  $1 == "load" {
    last = $2; at[$2] = $8
    if ($2 >= 10) { b = int($2 / 10); rss[b, ++count[b]] = $8; if (b > top) top = b }
  }
  $5 >= 10 {
    if (!seen++) { flo = fhi = $16; tlo = thi = $18 }
    if ($16 < flo) flo = $16; if ($16 > fhi) fhi = $16
    if ($18 < tlo) tlo = $18; if ($18 > thi) thi = $18
  }
  END {
    if (count[1] < 5 || last < 25) { print "too few loads to judge: " last + 0; exit 2 }
    for (b = 1; b <= top; b++)
      if (count[b]) printf "loads %d-%d: RSS median %.1f MB over %d loads (after load %d: %.1f MB)\n",
        b * 10, b * 10 + 9, median(b), count[b], b * 10, at[b * 10]
    end = count[top] >= 5 ? top : top - 1
    growth = (median(end) - median(1)) / median(1) * 100
    printf "growth from loads 10-19 to loads %d-%d: %+.1f %%; since load 10: fds %s, threads %s\n",
      end * 10, end * 10 + 9, growth, span(flo, fhi), span(tlo, thi)
    exit growth >= 5 ? 1 : 0
  }' "$out"
