#!/bin/bash
# The reward loop in a copy of the game folder without its files: the tank's
# five pictures, the banner frames, the blips, the results fonts, the ramp's
# model and texture and the reward sounds. Against the host simulator
# holding the target channel high, under the caller's X server (xvfb-run),
# the game must play the round to its results and the next load as before:
# the tank counts unseen and empties when its ramp would rise, no ramp
# rises, nothing sounds, the results show the graph's axes alone, and the
# game ends normally. The log and a shot of the results stay in OUT_DIR.
# usage: reward_bare_e2e.sh GAME_DIR OUT_DIR
set -u
source_game=$1; out=$2
mkdir -p "$out"
. "$(dirname "$0")/race_round.sh"
game=$(mktemp -d /tmp/kelvane-bare-XXXXXX)
trap 'rm -rf "$game"' EXIT
# Links to the game's files, so the copy costs nothing; removing a link
# leaves the game folder whole.
cp -al "$source_game/." "$game/"
cd "$game" || exit 1
rm -f log.txt hud/nitro*.png hud/graphblip*.png trebuchet18.* trebuchet24.* trebuchet36.* \
      models/ramp.3ds materials/rampflat.png \
      sounds/nitro_tick.wav sounds/nitro_boost.wav sounds/ramp_up.wav sounds/splash01.wav sounds/results.wav \
      sounds/nitro.ogg

wait_for() {  # wait_for PATTERN TENTHS
    for _ in $(seq "$2"); do grep -q "$1" log.txt 2>/dev/null && return 0; sleep 0.1; done
    echo "missing in the log: $1"; return 1
}

start_round bare --target high --rounds 1 --round-seconds 24 --pause-seconds 6
ok=1
wait_for "Nitro: add tick (30/30)." 300 || ok=0
wait_for "Nitro: Begin emptying." 100 || ok=0
wait_for "^Race: " 300 && { sleep 2.5; import -window "$(xdotool search --name '^Kelvane$' | head -1)" "$out/bare_results.png"; } || ok=0
wait_for "Load level #" 100 || ok=0
wait "$game_pid"; game_rc=$?
wait "$sim"; sim_rc=$?
cp log.txt "$out/log_bare.txt"
echo "game $game_rc, simulator $sim_rc"
[ "$game_rc" -eq 0 ] && [ "$sim_rc" -eq 0 ] && [ "$ok" -eq 1 ] || exit 1

grep -q "Error preparing nitro tank." log.txt || { echo "the tank was prepared without its pictures"; exit 1; }
grep -q "Sound::playSound(nitro.ogg);" log.txt || { echo "the banner did not run its course"; exit 1; }
for sound in nitro_tick.wav nitro_boost.wav ramp_up.wav splash01.wav results.wav nitro.ogg; do
    grep -q "from cache: $sound" log.txt && { echo "$sound played without its file"; exit 1; }
done
grep -q "Nitro: Empty done." log.txt || { echo "the tank never finished emptying"; exit 1; }
# Looked for at the start and once more when the tank is full, not at every
# frame of its emptying.
[ "$(grep -c "models/ramp.3ds" log.txt)" -le 2 ] || { echo "the missing ramp was looked for every frame"; exit 1; }
exit 0
