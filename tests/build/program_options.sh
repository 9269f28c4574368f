#!/usr/bin/env bash
# Each program answers --help and --version on stdout with exit code 0,
# without a display, and refuses an option it does not know with exit
# code 2 and a line that names it.
# Usage: program_options.sh <version> <program>...
set -uo pipefail
version=$1; shift
status=0
fail() { echo "FAIL: $*"; status=1; }
for program in "$@"; do
  name=$(basename "$program")
  out=$(env -u DISPLAY "$program" --help 2>/dev/null); rc=$?
  [ $rc = 0 ] || fail "$name --help exit $rc"
  grep -q "^usage: $name" <<<"$out" || fail "$name --help: no usage line: $out"
  out=$(env -u DISPLAY "$program" --version 2>/dev/null); rc=$?
  [ $rc = 0 ] && [ "$out" = "$name $version" ] || fail "$name --version: exit $rc, '$out'"
  err=$(env -u DISPLAY "$program" --no-such-option 2>&1 >/dev/null); rc=$?
  [ $rc = 2 ] || fail "$name --no-such-option exit $rc"
  grep -q "unknown option --no-such-option" <<<"$err" || fail "$name: unclear refusal: $err"
done
# The game's help names every launch word of the host.
help=$(env -u DISPLAY "$1" --help)
for word in NEW 'COMM<n>' 'PORT=' 'ENET=' 'SECONDARY=' WIN; do
  grep -qF "  $word" <<<"$help" || fail "kelvane --help does not name $word"
done
[ $status = 0 ] && echo "options answered: $*"
exit $status
