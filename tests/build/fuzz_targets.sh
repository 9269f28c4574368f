#!/usr/bin/env bash
# Every fuzz target the build defines is one that scripts/fuzz.sh runs (a
# row of its table, in the folder the target is built in, with seeds that
# exist) and that the documents name; a target missing from the table is
# built and never run. Rows for targets that no longer exist fail too.
# Usage: fuzz_targets.sh <source dir>
set -uo pipefail
src=${1:?source dir}
status=0
fail() { echo "FAIL: $*"; status=1; }

# target folder, from each fuzz/<folder>/CMakeLists.txt
defined=$(for list in "$src"/fuzz/*/CMakeLists.txt; do
  folder=$(basename "$(dirname "$list")")
  sed -n 's/^[[:space:]]*add_executable([[:space:]]*\([A-Za-z0-9_]*\).*/\1/p' "$list" |
    while read -r target; do echo "$target $folder"; done
done)
[ -n "$defined" ] || fail "no fuzz targets found under $src/fuzz"

# target folder seeds, from the script's table (the lines between table=" and ")
table=$(awk '/^table="/ {on = 1; next} on && /^"/ {exit} on && NF {print $1, $2, $3}' "$src/scripts/fuzz.sh")
[ -n "$table" ] || fail "no table in scripts/fuzz.sh"

docs=$(cat "$src/README.md" "$src"/docs/*.md 2>/dev/null)
while read -r target folder; do
  [ -n "$target" ] || continue
  row=$(awk -v t="$target" '$1 == t' <<<"$table")
  if [ -z "$row" ]; then
    fail "$target (fuzz/$folder) is not in the table of scripts/fuzz.sh"
    continue
  fi
  read -r _ row_folder seeds <<<"$row"
  [ "$row_folder" = "$folder" ] || fail "$target: the table says folder $row_folder, the build puts it in fuzz/$folder"
  [ -d "$src/$seeds" ] || fail "$target: seed folder $seeds does not exist"
  grep -qF "\`$target\`" <<<"$docs" || fail "$target is named neither in README.md nor in docs/"
done <<<"$defined"

while read -r target _; do
  [ -n "$target" ] || continue
  awk -v t="$target" '$1 == t {found = 1} END {exit !found}' <<<"$defined" ||
    fail "scripts/fuzz.sh lists $target, which no fuzz/*/CMakeLists.txt defines"
done <<<"$table"

[ $status = 0 ] && echo "fuzz targets in the script and the documents: $(awk '{print $1}' <<<"$defined" | tr '\n' ' ')"
exit $status
