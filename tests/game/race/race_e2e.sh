#!/bin/bash
# One short round of the real game against the host simulator holding the
# target channel high or low, under the caller's X server (xvfb-run).
# Checks the round's pace and fog from the game's log, takes a screenshot
# a dozen seconds into the round and checks that it shows a lit scene.
# usage: race_e2e.sh GAME_DIR high|low OUT_DIR
set -u
game=$1; target=$2; out=$3
mkdir -p "$out"
shot="$out/race_$target.png"
. "$(dirname "$0")/race_round.sh"
cd "$game" || exit 1

start_round "$target" --target "$target" --rounds 1 --round-seconds 20 --pause-seconds 2
sleep 12
import -window "$(xdotool search --name '^Kelvane$' | head -1)" "$shot"  # the window alone, centred on the screen
wait "$game_pid"; game_rc=$?
wait "$sim"; sim_rc=$?
cp log.txt "$out/log_$target.txt"

line=$(grep "^Race: " log.txt | head -1)
echo "game $game_rc, simulator $sim_rc: $line"
[ "$game_rc" -eq 0 ] && [ "$sim_rc" -eq 0 ] || exit 1
pace=$(sed -n 's/.*(pace \([0-9.]*\)).*/\1/p' <<< "$line")
fog=$(sed -n 's/.*fog density \([0-9.]*\)\..*/\1/p' <<< "$line")
[ -n "$pace" ] && [ -n "$fog" ] || { echo "no race line"; exit 1; }
# A neutral trainee runs at pace 0.75 in half-density fog (0.00125).
if [ "$target" = high ]; then
    awk -v p="$pace" -v f="$fog" 'BEGIN { exit !(p > 0.8 && f < 0.0003) }' || { echo "high: not ahead or fog left"; exit 1; }
else
    awk -v p="$pace" -v f="$fog" 'BEGIN { exit !(p < 0.7 && f > 0.0015) }' || { echo "low: not behind or fog thin"; exit 1; }
fi
# The picture is a rendered course under the bars, not a black or blank screen.
mean=$(convert "$shot" -crop 800x600+0+0 -colorspace gray -format "%[fx:mean]" info:)
echo "screenshot mean brightness $mean"
awk -v m="$mean" 'BEGIN { exit !(m > 0.1 && m < 0.9) }' || { echo "screenshot looks empty"; exit 1; }
