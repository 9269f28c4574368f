#!/usr/bin/env bash
# Runs a command in a network namespace of its own, with only a loopback that
# the command may take down; exit code 77 (skipped) where the system does not
# allow an unprivileged namespace.
set -euo pipefail
unshare -rn true 2>/dev/null || { echo "no unprivileged network namespace here: skipped"; exit 77; }
exec unshare -rn env KELVANE_OWN_NETNS=1 sh -c 'ip link set lo up && exec "$@"' sh "$@"
