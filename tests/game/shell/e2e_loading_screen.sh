#!/usr/bin/env bash
# The loading picture pulses on screen while the loader thread builds a slow
# course (its ground repeated many times), with the OpenGL driver.
# usage: e2e_loading_screen.sh <game folder> [screenshot path]
set -euo pipefail
game_src=$1
shot=${2:-}
work=$(mktemp -d /tmp/kelvane-loading-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$game_src" "$work/game"
g="$work/game"
printf 'render_system = opengl\ndisplay = windowed\n' > "$g/game.cfg"
rm -f "$g"/levels/*.cfg
echo "terrain = slow.irr" > "$g/levels/slow.cfg"
# The first octree node (the ground) a hundred times over: a load of seconds.
src=$(grep -l 'type="octree"' "$g"/terrain/*.irr | head -1)
awk '
  /<node type="octree">/ && !done { grab = 1 }
  grab { node = node $0 "\n" }
  { print }
  grab && /<\/node>/ { grab = 0; done = 1; for (i = 0; i < 100; i++) printf "%s", node }
' "$src" > "$g/terrain/slow.irr"

cat > "$work/inner.sh" <<'INNER'
set -u
SDL_AUDIODRIVER=dummy "$1/kelvane" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 100); do grep -q "Load level" "$1/log.txt" 2>/dev/null && break; sleep 0.05; done
best=0
for i in $(seq 1 12); do
  sleep 0.15
  grep -q "Spline:" "$1/log.txt" && break   # the load is nearly done
  import -window root "$2/shot.png"
  m=$(convert "$2/shot.png" -format "%[fx:mean]" info:)
  awk -v m="$m" -v b="$best" 'BEGIN { exit !(m > b) }' && { best=$m; cp "$2/shot.png" "$2/best.png"; }
done
echo "$best" > "$2/best.txt"
xdotool search --sync --name Kelvane windowfocus >/dev/null 2>&1 || true
xdotool key Escape
wait $pid
INNER
timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/inner.sh" "$g" "$work" || { echo "FAIL: the game did not end well"; exit 1; }
best=$(cat "$work/best.txt")
[ -n "$shot" ] && [ -f "$work/best.png" ] && cp "$work/best.png" "$shot"
# The picture covers a few per cent of the screen at full strength.
awk -v m="$best" 'BEGIN { exit !(m > 0.002) }' || { echo "FAIL: no loading picture seen (mean $best)"; exit 1; }
echo "PASS (brightest loading frame: mean $best)"
