#!/bin/bash
# The host's colour switch in the real game: a round in blue mode that turns
# green part way. The trainee's boat (always in the middle of the picture,
# the camera rides behind it) and the target bar must take the colour.
# usage: race_colour_e2e.sh GAME_DIR SCRIPT OUT_DIR   (under xvfb-run)
set -u
game=$1; script=$2; out=$3
mkdir -p "$out"
. "$(dirname "$0")/race_round.sh"
# A copy of the game folder of its own, with its default settings: on a slow
# machine the frame budget sits at its lowest levels (half scale,
# quarter-size wakes), and the trainee's hull must keep its colour there too.
work=$(mktemp -d /tmp/kelvane-colour-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$game" "$work/game"
rm -rf "$work/game/log.txt" "$work/game/records"
cd "$work/game" || exit 1

# Share of a region's pixels that are plainly blue, or plainly green. The lit
# hull reads as little as a tenth of the boat region in its colour, and none
# in the other.
share() {
    local expr='(b > g + 0.15 && b > r + 0.15)'
    [ "$3" = green ] && expr='(g > b + 0.15 && g > r + 0.15)'
    convert "$1" -crop "$2" -fx "$expr" -format "%[fx:mean]" info:
}
# Whether the boat and the bar of a picture both show `colour` and not the other.
shows() {
    local picture=$1 colour=$2 other=green verdict=0
    [ "$colour" = green ] && other=blue
    for region in boat:40x40+380+300 bar:20x8+350+560; do
        own=$(share "$picture" "${region#*:}" "$colour")
        wrong=$(share "$picture" "${region#*:}" "$other")
        echo "$colour ${region%%:*}: $colour $own, $other $wrong"
        awk -v a="$own" -v b="$wrong" 'BEGIN { exit !(a > 0.05 && b < 0.02) }' || verdict=1
    done
    return $verdict
}
# Takes pictures of the game window (centred on the screen) every half
# second until one shows `colour` or `seconds` have passed; the last stays as
# colour_<colour>.png. A busy machine draws the round's first seconds slowly,
# and the fade from black over the scene and the bar takes its time.
await_colour() {
    local colour=$1 seconds=$2 picture="$out/colour_$1.png"
    local deadline=$((SECONDS + seconds))
    local window shown=1
    rm -f "$picture" "$out/colour_$colour.txt"
    while :; do
        # Without the window (the game has ended) import would wait for a click.
        window=$(xdotool search --name '^Kelvane$' | head -1)
        [ -n "$window" ] || break
        import -window "$window" "$picture"
        echo "at ${SECONDS} s:" >> "$out/colour_$colour.txt"
        shows "$picture" "$colour" >> "$out/colour_$colour.txt" && { shown=0; break; }
        [ "$SECONDS" -ge "$deadline" ] && break
        sleep 0.5
    done
    [ -f "$picture" ] || { echo "no game window to take"; return 1; }
    # Every picture's verdict, so that a failure says what each one showed.
    cat "$out/colour_$colour.txt"
    return $shown
}

start_round colour --script "$script"
status=0
# Blue from the start; green from 9 s into the round, which lasts 15 s.
sleep 3
await_colour blue 5 || { echo "not blue"; status=1; }
await_colour green 14 || { echo "not green"; status=1; }
wait "$game_pid"; game_rc=$?
wait "$sim"; sim_rc=$?
echo "game $game_rc, simulator $sim_rc"
[ "$game_rc" -eq 0 ] && [ "$sim_rc" -eq 0 ] || exit 1
exit $status
