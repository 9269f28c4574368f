#!/usr/bin/env bash
# Runs a command on $DISPLAY under the openbox window manager, started for it
# and ended after it (inside with-xvfb.sh, for instance).
# usage: with-openbox.sh command [arguments...]
set -euo pipefail
log=$(mktemp /tmp/kelvane-openbox-XXXXXX)
openbox >"$log" 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null; wait $wm 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 1 200); do
  [ "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -c "window id")" = 1 ] && break
  kill -0 $wm 2>/dev/null || { cat "$log" >&2; echo "with-openbox: openbox did not start" >&2; exit 1; }
  sleep 0.1
done
status=0
"$@" || status=$?
exit $status
