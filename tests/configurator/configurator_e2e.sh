#!/bin/sh
# The real program on a virtual X screen: it finds game.cfg in its own
# folder or in the folder it is given, Enter saves, Escape writes nothing,
# and the window sizes follow the screen.
#   configurator_e2e.sh <kelvane-configurator>
set -eu
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; exit 1; }

# Starts the program with the given arguments under an X server of the given
# screen size, presses one key in its window and waits for it to end.
press() {
    screen=$1 key=$2
    shift 2
    timeout 60 xvfb-run -a -s "-screen 0 ${screen}x24" sh -c '
        key=$1; shift
        "$@" & pid=$!
        wid=$(timeout 20 xdotool search --sync --name "^Configure Kelvane$" | head -1)
        [ -n "$wid" ] || { kill $pid; exit 2; }
        xdotool windowfocus --sync "$wid"
        xdotool key "$key"
        wait $pid' press "$key" "$@" 2>/dev/null
}

# Escape leaves the file alone.
mkdir "$work/a"
printf 'quality = low\r\nsound = off\r\nnote = kept\r\n' > "$work/a/game.cfg"
cp "$work/a/game.cfg" "$work/before"
press 1280x1024 Escape "$bin" "$work/a" || fail "program did not end on Escape"
cmp -s "$work/a/game.cfg" "$work/before" || fail "Escape changed game.cfg"

# Enter saves the folder's values in the file's own format.
press 1280x1024 Return "$bin" "$work/a" || fail "program did not end on Return"
grep -qx 'quality = low' "$work/a/game.cfg" || fail "quality not kept"
grep -qx 'sound = off' "$work/a/game.cfg" || fail "sound not kept"
grep -q 'note' "$work/a/game.cfg" && fail "unknown key kept"
grep -q "$(printf '\r')" "$work/a/game.cfg" && fail "CR in the written file"
[ "$(wc -l < "$work/a/game.cfg")" -eq 16 ] || fail "not sixteen lines"

# Without a folder it edits the game.cfg beside itself, wherever it was
# started; an 800 by 600 screen offers only 640 by 480.
mkdir "$work/b"
cp "$bin" "$work/b/kelvane-configurator"
(cd / && press 800x600 Return "$work/b/kelvane-configurator") || fail "program did not end in its own folder"
[ -f "$work/b/game.cfg" ] || fail "game.cfg not written beside the program"
grep -qx 'window_width = 640' "$work/b/game.cfg" || fail "window width not 640 on an 800x600 screen"
grep -qx 'window_height = 480' "$work/b/game.cfg" || fail "window height not 480 on an 800x600 screen"

echo "configurator e2e: ok"
