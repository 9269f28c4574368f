#!/usr/bin/env bash
# Builds the libFuzzer targets (clang) and runs each for a while on its seeds.
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]
# With no targets named, runs them all, FUZZ_PARALLEL (default 4) at a time.
# What a run finds that is new goes to build-fuzz/corpus/<target> (kept for
# the next run); a crashing input to build-fuzz/crashes/<target>/, and the
# script then exits non-zero; each run's output to build-fuzz/logs/<target>.log.
# Replay a crash with: build-fuzz/fuzz/<folder>/<target> <crash file>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

# target, folder under fuzz/, seed folder, extra libFuzzer options
table="
fuzz_ase          ase       fuzz/ase/seeds          -max_len=4096
fuzz_configurator configurator fuzz/configurator/seeds -max_len=4096
fuzz_course       course    fuzz/course/seeds
fuzz_frame_reader link      fuzz/link/reader-seeds  -max_len=4096
fuzz_launch       launch    fuzz/launch/seeds
fuzz_link         link      fuzz/link/seeds         -max_len=8192
fuzz_link_stream  link      fuzz/link/stream-seeds  -max_len=4096
fuzz_mesh         mesh      fuzz/mesh/seeds         -max_len=8192
fuzz_operator     operator  fuzz/operator/seeds     -max_len=2048
fuzz_playback     playback  fuzz/playback/seeds
fuzz_settings     settings  fuzz/settings/seeds
fuzz_treedesign   vegetation fuzz/vegetation/seeds  -max_len=8192 -timeout=5
fuzz_xml          xml       fuzz/xml/seeds
"
if [ $# -eq 0 ]; then
  set -- $(awk 'NF {print $1}' <<<"$table")
fi
for t in "$@"; do
  grep -q "^$t " <<<"$table" || { echo "unknown target $t" >&2; exit 2; }
done

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DKELVANE_FUZZ=ON \
  -DKELVANE_BUILD_TESTS=OFF -DKELVANE_BUILD_BENCH=OFF -DKELVANE_BUILD_CONFIGURATOR=OFF >/dev/null
cmake --build build-fuzz -j6 --target "$@"

run_one() {
  local t=$1 line area seeds extra
  line=$(grep "^$t " <<<"$table")
  read -r _ area seeds extra <<<"$line"
  local log="build-fuzz/logs/$t.log"
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/crashes/$t" build-fuzz/logs
  # shellcheck disable=SC2086
  if "build-fuzz/fuzz/$area/$t" -max_total_time="$seconds" -print_final_stats=1 $extra \
      -artifact_prefix="build-fuzz/crashes/$t/" "build-fuzz/corpus/$t" "$seeds" \
      >"$log" 2>&1; then
    echo "$t: $(awk '/number_of_executed_units/ {print $2}' "$log") runs in ${seconds} s," \
      "$(grep -o 'cov: [0-9]*' "$log" | tail -1), $(grep -o 'ft: [0-9]*' "$log" | tail -1)"
  else
    echo "$t: FAILED, see $log and build-fuzz/crashes/$t/" >&2
    return 1
  fi
}
export -f run_one
export table seconds
printf '%s\n' "$@" | xargs -P "${FUZZ_PARALLEL:-4}" -I{} bash -c 'run_one {}'
