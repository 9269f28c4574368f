#!/usr/bin/env bash
# The unit tests under AddressSanitizer + UndefinedBehaviorSanitizer, and the
# threaded tests under ThreadSanitizer (label "threads").
set -euo pipefail
cd "$(dirname "$0")/.."
common=(-DKELVANE_BUILD_BENCH=OFF -DKELVANE_BUILD_CONFIGURATOR=OFF -DCMAKE_BUILD_TYPE=Debug)
cmake -S . -B build-asan "${common[@]}" -DKELVANE_SANITIZE=address,undefined >/dev/null
cmake --build build-asan -j"$(nproc)"
(cd build-asan && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1 \
  ctest --output-on-failure -j"$(nproc)" -LE e2e)
cmake -S . -B build-tsan "${common[@]}" -DKELVANE_SANITIZE=thread >/dev/null
cmake --build build-tsan -j"$(nproc)"
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j"$(nproc)" -L threads)
