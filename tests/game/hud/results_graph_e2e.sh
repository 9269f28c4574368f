#!/bin/bash
# Seven short rounds of the real game against the host simulator, with the
# scores 25, 28, 4, 12, 8, 16 and 20, under the caller's X server
# (xvfb-run): after the seventh the results' graph shows rounds 3 to 7, the
# newest on the right. Each blip is found in a screenshot of the game window
# (800 x 600) by its coloured ball and must sit where those five scores put
# it. The screenshot and the log stay in OUT_DIR.
# usage: results_graph_e2e.sh GAME_DIR SCRIPT OUT_DIR
set -u
game=$1; script=$2; out=$3
mkdir -p "$out"
. "$(dirname "$0")/../race/race_round.sh"
cd "$game" || exit 1

count() { grep -c "$1" log.txt 2>/dev/null; }
wait_count() {  # wait_count PATTERN N TENTHS
    for _ in $(seq "$3"); do [ "$(count "$1")" -ge "$2" ] && return 0; sleep 0.1; done
    echo "only $(count "$1") of $2 lines in the log: $1"; return 1
}

rm -f log.txt
start_round graph --script "$script"
ok=1
# The seventh round's end, then the course load after it: the results stay
# on the black screen until the simulator quits.
wait_count "^Race: " 7 1500 && wait_count "^Load level #" 8 400 || ok=0
sleep 1
shot="$out/results_graph.png"
[ "$ok" -eq 1 ] && import -window "$(xdotool search --name '^Kelvane$' | head -1)" "$shot"
wait "$game_pid"; game_rc=$?
wait "$sim"; sim_rc=$?
cp log.txt "$out/log_results_graph.txt"
echo "game $game_rc, simulator $sim_rc"
[ "$game_rc" -eq 0 ] && [ "$sim_rc" -eq 0 ] && [ "$ok" -eq 1 ] || exit 1

# The graph of an 800 x 600 screen: x 80, y 330, 640 x 240; blip i's picture
# at x = 80 + 576 i / 4 and y = 506 - trunc(score x 176 / largest score).
scores=(4 12 8 16 20)
fail=0
for i in 0 1 2 3 4; do
    x=$((80 + 576 * i / 4))
    y=$((506 - scores[i] * 176 / 20))
    # The ball: bright and strongly coloured (blue at rest, gold when lit);
    # the lines and labels are white, the lake under the fade dark.
    box=$(convert "$shot" -crop 64x280+$x+320 +repage \
          -fx "(max(r,max(g,b)) > 0.55 && max(r,max(g,b)) - min(r,min(g,b)) > 0.35) ? 1 : 0" \
          -trim -format "%w %h %X %Y" info: 2>/dev/null)
    read -r w h bx by <<< "$box"
    [ "${w:-0}" -ge 8 ] && [ "${w:-0}" -le 64 ] || { echo "round $((i + 3)): no ball in its column"; fail=1; continue; }
    cx=$((x + ${bx#+} + w / 2)); cy=$((320 + ${by#+} + h / 2))
    echo "round $((i + 3)): score ${scores[i]}, ball centre at ($cx, $cy), expected ($((x + 32)), $((y + 32)))"
    # The newest plays its long animation: its larger frames' glow over the
    # faded scene moves the found box by a few pixels. Neighbouring scores
    # lie 35 pixels apart.
    tol=3; [ "$i" -eq 4 ] && tol=12
    [ $((cx - x - 32)) -ge -$tol ] && [ $((cx - x - 32)) -le $tol ] || fail=1
    [ $((cy - y - 32)) -ge -$tol ] && [ $((cy - y - 32)) -le $tol ] || fail=1
done
# Nothing of the graph right of the newest point.
rest=$(convert "$shot" -crop 60x240+730+330 +repage \
       -fx "(max(r,max(g,b)) > 0.55 && max(r,max(g,b)) - min(r,min(g,b)) > 0.35) ? 1 : 0" -format "%[fx:mean]" info:)
awk -v m="$rest" 'BEGIN { exit !(m == 0) }' || { echo "a blip right of the fifth column"; fail=1; }
exit $fail
