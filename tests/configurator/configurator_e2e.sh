#!/bin/sh
# The real program on a virtual X screen: it finds game.cfg in its own
# folder or in the folder it is given, Enter saves, Escape writes nothing,
# the window sizes follow the screen, and quitting after a failed save is
# not a success.
#   configurator_e2e.sh <kelvane-configurator>
set -eu
bin=$1
with_xvfb="$(cd "$(dirname "$0")/.." && pwd)/with-xvfb.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; exit 1; }

# Starts the program with the given arguments under an X server of the given
# screen size, presses keys in its window (a second second apart, so a
# message box can open) and waits for it to end with its exit code.
press() {
    screen=$1 keys=$2
    shift 2
    timeout 60 "$with_xvfb" -s "-screen 0 ${screen}x24" sh -c '
        keys=$1; shift
        "$@" & pid=$!
        wid=$(timeout 20 xdotool search --sync --name "^Configure Kelvane$" | head -1)
        [ -n "$wid" ] || { kill $pid; exit 2; }
        xdotool windowfocus --sync "$wid"
        for key in $keys; do xdotool key "$key"; sleep 1; done
        wait $pid' press "$keys" "$@" 2>/dev/null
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

# A game.cfg that cannot be written: Enter brings up the reason, Enter
# closes it, Escape quits without a save, and the exit code says so.
mkdir -p "$work/c/game.cfg"
status=0
press 1280x1024 "Return Return Escape" "$bin" "$work/c" || status=$?
[ "$status" -eq 1 ] || fail "exit code $status after a failed save, not 1"
[ -d "$work/c/game.cfg" ] || fail "the folder named game.cfg was touched"

echo "configurator e2e: ok"
