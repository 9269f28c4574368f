#!/bin/bash
# The reward loop of the real game against the host simulator holding the
# target channel high, under the caller's X server (xvfb-run): the ticks
# fill the tank, a full tank plays the banner and raises a ramp, the boat
# jumps it and splashes down, and the round's end shows the results, which
# stay up while the next course loads. Screenshots of the tank, the banner,
# the boat in the air (the last but one shot before the splash) and the results
# stay in OUT_DIR.
# usage: reward_e2e.sh GAME_DIR OUT_DIR
set -u
game=$1; out=$2
mkdir -p "$out"
. "$(dirname "$0")/race_round.sh"
cd "$game" || exit 1

wait_for() {  # wait_for PATTERN TENTHS
    for _ in $(seq "$2"); do grep -q "$1" log.txt 2>/dev/null && return 0; sleep 0.1; done
    echo "missing in the log: $1"; return 1
}
# The game window alone (it sits centred on the screen).
shot() { import -window "$(xdotool search --name '^Kelvane$' | head -1)" "$out/reward_$1.png"; }
# Share of bright pixels in a region of the 800 x 600 window.
bright() { convert "$out/reward_$1.png" -crop "$2" -colorspace gray -threshold 80% -format "%[fx:mean]" info:; }

# The previous run's log must not answer for this one.
rm -f log.txt
start_round reward --target high --rounds 1 --round-seconds 24 --pause-seconds 6
ok=1
wait_for "add tick (12/30)" 200 && shot tank || ok=0
wait_for "Nitro: Begin emptying." 300 && { sleep 0.3; shot banner; } || ok=0
wait_for "Playing sound from cache: ramp_up.wav" 20 || ok=0
# Shots until the splash: the last ones before it show the boat in the air.
n=0
for _ in $(seq 150); do
    grep -q "Playing sound from cache: splash01.wav" log.txt && break
    shot "jump$((n % 4))"; n=$((n + 1)); sleep 0.1
done
wait_for "Playing sound from cache: splash01.wav" 10 || ok=0
[ "$n" -ge 2 ] && cp "$out/reward_jump$(((n - 2) % 4)).png" "$out/reward_air.png"
rm -f "$out"/reward_jump?.png
wait_for "^Race: " 200 && { sleep 2.5; shot results; } || ok=0
wait_for "Load level #" 100 || ok=0
wait "$game_pid"; game_rc=$?
wait "$sim"; sim_rc=$?
cp log.txt "$out/log_reward.txt"
echo "game $game_rc, simulator $sim_rc"
[ "$game_rc" -eq 0 ] && [ "$sim_rc" -eq 0 ] && [ "$ok" -eq 1 ] || exit 1

grep -q "Nitro: add tick (30/30)." log.txt || { echo "the tank never filled"; exit 1; }
grep -q "Sound::playSound(nitro.ogg);" log.txt || { echo "the banner never spoke"; exit 1; }
grep -q "Error preparing nitro tank" log.txt && { echo "the tank could not be prepared"; exit 1; }
# Share of the tank's light blue liquid in a region.
liquid() { convert "$out/reward_$1.png" -crop "$2" -fx "(b > 0.75 && r < 0.6) ? 1 : 0" -format "%[fx:mean]" info:; }
# The tank hangs at the top right, left of the yellow bar; the banner near the top middle.
tank=$(liquid tank 80x170+660+10); banner=$(bright banner 360x120+220+30); text=$(bright results 600x220+100+30)
echo "bright share: tank $tank, banner $banner, results text $text"
awk -v t="$tank" -v b="$banner" -v r="$text" 'BEGIN { exit !(t > 0.05 && b > 0.1 && r > 0.01) }' ||
    { echo "tank, banner or results not on screen"; exit 1; }
