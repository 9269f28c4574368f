#!/usr/bin/env bash
# Starts the built game from a copy of its folder under a virtual X server with
# the OpenGL driver, looks at a screenshot, quits it with Escape.
# usage: e2e_start_quit.sh <game folder> [screenshot path] [variant]
#   variant: default | no-status-font (the asset error) | binary-cfg (garbage game.cfg: defaults)
#            | cut-font (the status font cut short: the built-in font)
#            | huge-window (a window far wider than the screen: the screen's size)
#            | fifo-cfg (game.cfg a FIFO: the defaults, in a window of the default size)
set -euo pipefail
game_src=$1
shot=${2:-}
variant=${3:-default}
work=$(mktemp -d /tmp/kelvane-e2e-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$game_src" "$work/game"
cat > "$work/game/game.cfg" <<CFG
render_system = opengl
display = windowed
window_width = 800
window_height = 600
CFG
expect_fps="FPS Limit: 40"
case "$variant" in
  no-status-font) rm -f "$work/game/trebuchet16.xml" ;;
  cut-font)
    head -c 3000 "$game_src/trebuchet16.xml" > "$work/game/trebuchet16.xml" ;;
  fifo-cfg)
    rm "$work/game/game.cfg"; mkfifo "$work/game/game.cfg" ;;
  huge-window)
    sed -i 's/^window_width = .*/window_width = 100000/; s/^window_height = .*/window_height = 4294967295/' \
      "$work/game/game.cfg" ;;
  binary-cfg)
    # Binary noise with a valid line inside: nothing may crash, the line counts.
    head -c 300000 /dev/urandom > "$work/game/game.cfg"
    printf '\nrender_system = opengl\ndisplay = windowed\nfpslimit = 25\n' >> "$work/game/game.cfg"
    head -c 300000 /dev/urandom | tr -d '\n\r=#' >> "$work/game/game.cfg"
    expect_fps="FPS Limit: 25" ;;
esac

cat > "$work/inner.sh" <<'INNER'
set -u
cd /
SDL_AUDIODRIVER=dummy "$1/kelvane" &
pid=$!
for _ in $(seq 1 100); do
  grep -q "FPS Limit" "$1/log.txt" 2>/dev/null && break
  sleep 0.1
done
# Something must be drawn: retry the screenshot until it is not all black.
for _ in $(seq 1 20); do
  sleep 1
  import -window root "$2"
  awk -v m="$(convert "$2" -format "%[fx:maxima]" info:)" 'BEGIN { exit !(m > 0.2) }' && break
done
xdotool search --sync --name Kelvane windowfocus >/dev/null 2>&1 || true
xdotool key Escape
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { echo "game did not quit on Escape"; kill -9 $pid; exit 3; }
wait $pid
INNER
status=0
timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/inner.sh" "$work/game" "$work/shot.png" || status=$?
[ -n "$shot" ] && cp "$work/shot.png" "$shot" 2>/dev/null || true
if [ "$status" != 0 ]; then echo "FAIL: exit code $status"; cat "$work/game/log.txt" || true; exit 1; fi

log="$work/game/log.txt"
for line in "========= START @ " "Changing dir to " "irr: Using renderer: OpenGL" "$expect_fps"; do
  grep -q "$line" "$log" || { echo "FAIL: log.txt lacks '$line'"; cat "$log"; exit 1; }
done
# Something was drawn: the last picture is not all black.
max=$(convert "$work/shot.png" -format "%[fx:maxima]" info:)
awk -v m="$max" 'BEGIN { exit !(m > 0.2) }' || { echo "FAIL: screenshot is black ($max)"; exit 1; }
if [ "$variant" = no-status-font ]; then
  grep -q "Could not load font because the file does not exist: trebuchet16.xml" "$log" ||
    { echo "FAIL: the missing font was not reported"; exit 1; }
fi
if [ "$variant" = fifo-cfg ]; then
  grep -q "Settings file game.cfg is not a regular file; read as empty." "$log" ||
    { echo "FAIL: the FIFO was not reported"; exit 1; }
fi
if [ "$variant" = huge-window ]; then
  grep -q "Window size 100000x4294967295 does not fit the screen (1024x768); using 1024x768." "$log" ||
    { echo "FAIL: the cut window size was not reported"; exit 1; }
fi
if [ "$variant" = cut-font ]; then
  grep -q "Font trebuchet16.xml is damaged; using the built-in font." "$log" ||
    { echo "FAIL: the damaged font was not reported"; exit 1; }
fi
echo "PASS"
