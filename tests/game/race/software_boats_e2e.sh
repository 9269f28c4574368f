#!/bin/bash
# A round on the engine's software renderer ("Software" in the Configurator,
# render_system direct3d8) against the host simulator: the purple, the
# trainee's green and the yellow boat must each show their colour where they
# race, left, middle and right behind the camera, and no other boat's colour.
# usage: software_boats_e2e.sh GAME_DIR OUT_DIR   (under xvfb-run)
set -u
game_src=$1; out=$2
mkdir -p "$out"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/kelvane-softboats-XXXXXX)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
cp -r "$game_src" "$work/game"
# A log of an earlier run in the folder must not answer for this one.
rm -f "$work/game/log.txt"
printf 'render_system = direct3d8\ndisplay = windowed\n' > "$work/game/game.cfg"
. "$here/race_round.sh"
cd "$work/game" || exit 1

# Share of a region's pixels that are plainly of one boat's colour.
expression() {
    case $1 in
        purple) echo '(r > g + 0.15 && b > g + 0.15)' ;;
        green) echo '(g > r + 0.15 && g > b + 0.15)' ;;
        yellow) echo '(r > b + 0.3 && g > b + 0.3)' ;;
    esac
}
share() { convert "$1" -crop "$2" -fx "$(expression "$3")" -format "%[fx:mean]" info:; }

# Where each boat is in the 800x600 window at the start of a round.
regions="purple:160x120+180+260 green:90x100+355+270 yellow:180x130+460+270"
shows_boats() {
    local picture=$1 verdict=0
    for entry in $regions; do
        local colour=${entry%%:*} region=${entry#*:}
        for other in purple green yellow; do
            local s
            s=$(share "$picture" "$region" "$other")
            echo "$colour boat region: $other $s"
            if [ "$other" = "$colour" ]; then
                awk -v a="$s" 'BEGIN { exit !(a > 0.01) }' || verdict=1
            else
                awk -v a="$s" 'BEGIN { exit !(a < 0.005) }' || verdict=1
            fi
        done
    done
    return $verdict
}

start_round softboats
status=1
deadline=$((SECONDS + 15))
picture="$out/software_boats.png"
while [ "$SECONDS" -lt "$deadline" ]; do
    window=$(xdotool search --name '^Kelvane$' | head -1)
    [ -n "$window" ] || break
    import -window "$window" "$picture"
    shows_boats "$picture" > "$out/software_boats.txt" && { status=0; break; }
    sleep 0.5
done
cat "$out/software_boats.txt" 2>/dev/null
kill "$game_pid" "$sim" 2>/dev/null
wait "$game_pid" 2>/dev/null
wait "$sim" 2>/dev/null
if grep -q "irr: Using renderer: OpenGL" log.txt; then echo "not the software renderer"; status=1; fi
[ "$status" -eq 0 ] && echo PASS || echo "FAIL: the boats do not show their colours (picture: $picture)"
exit $status
