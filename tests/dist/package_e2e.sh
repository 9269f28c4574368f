#!/usr/bin/env bash
# The Debian package, unpacked into a temporary root as dpkg would lay it
# out: its files and metadata are where desktops look and validate, and the
# installed game, in its read-only folder, plays one round against the
# installed simulator with its settings, log and session record in the XDG folders of a
# temporary home; the installed configurator saves there too.
#   package_e2e.sh <source dir> <build dir>
set -euo pipefail
src=$1
build=$2
work=$(mktemp -d /tmp/kelvane-package-XXXXXX)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

deb=$("$src/scripts/package.sh" "$build")
# Read whole before the match: grep -q leaving early would end dpkg-deb on a
# broken pipe, which pipefail counts as a failure.
info=$(dpkg-deb -I "$deb")
grep -q "Depends: .*libirrlicht1.8.*liblo7.*libqt6widgets6" <<<"$info" || fail "dependencies not named"
root=$work/root
dpkg-deb -x "$deb" "$root"
usr=$root/usr
for f in bin/kelvane bin/kelvane-configurator bin/kelvane-hostsim bin/kelvane-report lib/kelvane/levels lib/kelvane/hovex_data.bin \
         share/applications/org.norvale.Kelvane.desktop share/applications/org.norvale.Kelvane.Configurator.desktop \
         share/icons/hicolor/64x64/apps/org.norvale.Kelvane.png share/metainfo/org.norvale.Kelvane.metainfo.xml; do
  [ -e "$usr/$f" ] || fail "the package lacks /usr/$f"
done
[ "$(identify -format %wx%h "$usr/share/icons/hicolor/64x64/apps/org.norvale.Kelvane.png")" = 64x64 ] || fail "icon size"
desktop-file-validate "$usr"/share/applications/*.desktop || fail "desktop entries"
appstreamcli validate --no-net "$usr/share/metainfo/org.norvale.Kelvane.metainfo.xml" >/dev/null || {
  appstreamcli validate --no-net "$usr/share/metainfo/org.norvale.Kelvane.metainfo.xml"; fail "metainfo"; }
"$usr/bin/kelvane" --version | grep -qx "kelvane [0-9.]*" || fail "the installed game does not start"

# The installer's defaults beside the game, the user's own file over them.
printf 'render_system = opengl\ndisplay = windowed\nwindow_width = 800\nwindow_height = 600\nfpslimit = 30\n' \
  > "$usr/lib/kelvane/game.cfg"
chmod -R a-w "$usr"
home=$work/home
mkdir -p "$home/.config/kelvane"
printf 'fpslimit = 25\n' > "$home/.config/kelvane/game.cfg"
chmod 755 "$work"
# As root every folder is writable: play as nobody, as a user would.
as_user=()
if [ "$(id -u)" = 0 ]; then
  chown -R 65534:65534 "$home"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

cat > "$work/inner.sh" <<'INNER'
set -u
trap 'kill $(jobs -p) 2>/dev/null' EXIT
usr=$1; cd "$HOME"
fail() { echo "FAIL: $*"; exit 1; }
wait_for() { for _ in $(seq 1 ${3:-100}); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done; return 1; }
"$usr/bin/kelvane-hostsim" --listen 127.0.0.1:0 --rounds 1 --round-seconds 4 --pause-seconds 1 --target high \
  > sim.out 2> sim.err &
sim=$!
wait_for sim.err listening || fail "simulator did not listen"
port=$(sed -n 's/.*listening 127.0.0.1:\([0-9]*\).*/\1/p' sim.err)
SDL_AUDIODRIVER=dummy "$usr/bin/kelvane" ENET=127.0.0.1 PORT=$port &
game=$!
for _ in $(seq 1 900); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
kill -0 $game 2>/dev/null && { kill -9 $game; fail "the game did not quit on the host's 130/7"; }
wait $game || fail "game exit code $?"
wait $sim || { cat sim.err; fail "simulator exit code $?"; }

# The configurator finds the same settings and saves into the user's file.
QT_QPA_PLATFORM=xcb "$usr/bin/kelvane-configurator" 2>/dev/null &
conf=$!
wid=$(timeout 20 xdotool search --sync --name "^Configure Kelvane$" | head -1)
[ -n "$wid" ] || fail "no configurator window"
xdotool windowfocus --sync "$wid"
xdotool key Return
for _ in $(seq 1 100); do kill -0 $conf 2>/dev/null || break; sleep 0.1; done
wait $conf || fail "configurator exit code $?"
exit 0
INNER

status=0
env -u XDG_CONFIG_HOME -u XDG_STATE_HOME HOME="$home" "${as_user[@]}" \
  timeout 150 xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/inner.sh" "$usr" || status=$?
log=$home/.local/state/kelvane/log.txt
[ "$status" = 0 ] || { cat "$home"/sim.err 2>/dev/null; grep -v '^irr' "$log" 2>/dev/null | tail -30; fail "run ($status)"; }
[ ! -e "$usr/lib/kelvane/log.txt" ] || fail "a log in the program folder"
check() { grep -qF -- "$2" "$1" || { cat "$1"; fail "$1 lacks '$2'"; }; }
check "$log" "Changing dir to $usr/lib/kelvane"
check "$log" "Settings in $home/.config/kelvane/game.cfg (defaults $usr/lib/kelvane/game.cfg), log in $log."
check "$log" "FPS Limit: 25"                  # the user's line over the defaults' 30
check "$log" "Hovex: Connected (127.0.0.1:"
check "$home/sim.out" "recv 130 7"
check "$log" "Display: captioned window 800x600"   # the defaults' display
grep -q "^Race: .* ms of course in" "$log" || { cat "$log"; fail "no round was raced to its end"; }
# The session's record, in the user's state folder beside the log, and its report.
rounds=$(ls "$home"/.local/state/kelvane/records/*/rounds.csv 2>/dev/null | head -1)
[ -n "$rounds" ] && [ "$(wc -l < "$rounds")" -eq 2 ] || fail "no record of the round under $home/.local/state/kelvane/records"
[ ! -e "$usr/lib/kelvane/records" ] || fail "a record in the program folder"
"$usr/bin/kelvane-report" "$home/.local/state/kelvane/records" --last --out "$work/report.html" > /dev/null \
  || fail "the installed kelvane-report"
cfg=$home/.config/kelvane/game.cfg
check "$cfg" "fpslimit = 25"
check "$cfg" "render_system = opengl"         # the defaults, kept by the save
echo "PASS"
