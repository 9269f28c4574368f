#!/usr/bin/env bash
# Builds everything and runs the whole test suite, then the sanitizer suites.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
(cd build && ctest --output-on-failure -j"$(nproc)")
if [ "${KELVANE_SKIP_SANITIZERS:-0}" != 1 ]; then
  scripts/sanitize.sh
fi
