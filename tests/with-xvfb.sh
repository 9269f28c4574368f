#!/usr/bin/env bash
# Runs a command under a virtual X server of its own. The server picks a free
# display itself (-displayfd), so tests that run side by side never race for
# one, as xvfb-run -a can.
# usage: with-xvfb.sh [-s "server arguments"] command [arguments...]
set -euo pipefail
server_args="-screen 0 1024x768x24"
if [ "${1:-}" = "-s" ]; then server_args=$2; shift 2; fi
dir=$(mktemp -d /tmp/kelvane-xvfb-XXXXXX)
export XAUTHORITY="$dir/auth"
: > "$XAUTHORITY"
# shellcheck disable=SC2086
Xvfb -displayfd 3 -nolisten tcp -noreset $server_args 3> "$dir/display" 2> "$dir/server.log" &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 1 100); do
  [ -s "$dir/display" ] && break
  kill -0 $server 2>/dev/null || { cat "$dir/server.log" >&2; echo "with-xvfb: the X server did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$dir/display" ] || { echo "with-xvfb: no display from the X server" >&2; exit 1; }
export DISPLAY=":$(head -1 "$dir/display")"
status=0
"$@" || status=$?
exit $status
