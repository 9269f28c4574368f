#!/usr/bin/env bash
# The engine-free parts stay engine-free: the host simulator and the unit
# tests of the feeder, the link, the HUD's and the race's logic and the
# Configurator's pages link no engine, GL, X11, SDL or Qt, neither on their
# link line nor at run time.
# Usage: engine_free_links.sh <build dir> <program>...   (program paths relative to the build dir)
set -euo pipefail
build=$1; shift
forbidden='Irrlicht|lib(GL|GLX|OpenGL)\b|libX11|libXrandr|SDL2|Qt6'
status=0
for program in "$@"; do
  name=$(basename "$program")
  link=$(find "$build" -path "*/$name.dir/link.txt" | head -1)
  if [ -z "$link" ]; then echo "no link line for $name"; status=1; continue; fi
  if grep -Eo "[^ ]*($forbidden)[^ ]*" "$link"; then
    echo "FAIL: $name's link line names an engine library"; status=1
  fi
  if ldd "$build/$program" | grep -E "$forbidden"; then
    echo "FAIL: $name loads an engine library"; status=1
  fi
done
[ $status = 0 ] && echo "engine-free: $*"
exit $status
