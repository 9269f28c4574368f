#!/bin/bash
# The host's colour switch in the real game: a round in blue mode that turns
# green part way. The trainee's boat (always in the middle of the picture,
# the camera rides behind it) and the target bar must take the colour.
# usage: race_colour_e2e.sh GAME_DIR SCRIPT OUT_DIR   (under xvfb-run)
set -u
game=$1; script=$2; out=$3
mkdir -p "$out"
. "$(dirname "$0")/race_round.sh"
cd "$game" || exit 1

start_round colour --script "$script"
# The game window alone: it sits centred on the screen.
sleep 5
import -window "$(xdotool search --name '^Kelvane$' | head -1)" "$out/colour_blue.png"
sleep 8
import -window "$(xdotool search --name '^Kelvane$' | head -1)" "$out/colour_green.png"
wait "$game_pid"; game_rc=$?
wait "$sim"; sim_rc=$?
echo "game $game_rc, simulator $sim_rc"
[ "$game_rc" -eq 0 ] && [ "$sim_rc" -eq 0 ] || exit 1

# Share of a region's pixels that are plainly blue, or plainly green. The lit
# hull reads as little as a tenth of the boat region in its colour, and none
# in the other.
share() {
    local expr='(b > g + 0.15 && b > r + 0.15)'
    [ "$3" = green ] && expr='(g > b + 0.15 && g > r + 0.15)'
    convert "$1" -crop "$2" -fx "$expr" -format "%[fx:mean]" info:
}
status=0
for shot in blue green; do
    other=green
    [ "$shot" = green ] && other=blue
    for region in boat:40x40+380+340 bar:20x8+350+560; do
        own=$(share "$out/colour_$shot.png" "${region#*:}" "$shot")
        wrong=$(share "$out/colour_$shot.png" "${region#*:}" "$other")
        echo "$shot ${region%%:*}: $shot $own, $other $wrong"
        awk -v a="$own" -v b="$wrong" 'BEGIN { exit !(a > 0.05 && b < 0.02) }' || { echo "not $shot"; status=1; }
    done
done
exit $status
