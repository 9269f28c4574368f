#!/usr/bin/env bash
# Builds the Debian package of Kelvane (game, configurator, host simulator)
# from a build folder, building it first. Prints the package's path.
#   scripts/package.sh [build dir]      (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j"${KELVANE_JOBS:-6}" --target kelvane kelvane-hostsim kelvane-configurator hovex_data >/dev/null
out="$build/package"
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
ls -t "$out"/kelvane_*.deb | head -1
