#!/usr/bin/env bash
# Damaged mesh files in the real game (no host): a damaged boat model ends the
# game through the fatal-error box, with exit code 1; a damaged ground (a bad
# face line, or the file cut in half in its face list, mid-line or at a line
# end) leaves its course out of the pick with a log line naming the file, and
# another course is raced. Never a crash.
# usage: e2e_damaged_meshes.sh <game folder> [screenshot folder]   (under an X server)
set -uo pipefail
game_src=$1
shots=${2:-}
work=$(mktemp -d /tmp/kelvane-meshes-XXXXXX)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
[ -n "$shots" ] && mkdir -p "$shots"
status=0
fail() { echo "FAIL ($case): $*"; [ -f "$game/log.txt" ] && tail -15 "$game/log.txt"; status=1; }

fresh() {  # case name
  case=$1
  game=$work/$case
  cp -r "$game_src" "$game"
  rm -f "$game/log.txt"  # an earlier run's must not answer for this one
  printf 'display = windowed\nhostname = 127.0.0.1\nport = 1\n' > "$game/game.cfg"
}
start() {
  SDL_AUDIODRIVER=dummy "$game/kelvane" > "$work/$case.out" 2>&1 &
  pid=$!
}
wait_log() {  # pattern, seconds
  for _ in $(seq 1 $(($2 * 10))); do
    grep -q "$1" "$game/log.txt" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
wait_ended() {  # seconds; sets rc
  for _ in $(seq 1 $(($1 * 10))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then kill -9 "$pid"; wait "$pid" 2>/dev/null; rc=timeout; return; fi
  wait "$pid"; rc=$?
}
quit() {
  xdotool search --sync --name '^Kelvane$' windowfocus >/dev/null 2>&1
  xdotool key Escape
  wait_ended 30
  [ "$rc" = 0 ] || fail "ended with $rc"
}

# A damaged boat model: the fatal-error box names it, then exit code 1.
boat_case() {  # case name, how to damage models/boat.obj
  fresh "$1"
  eval "$2"
  start
  local box=""
  for _ in $(seq 1 300); do
    box=$(xwininfo -root -children 2>/dev/null | awk '/"Fatal Error"/ {print $1; exit}')
    [ -n "$box" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$box" ]; then
    wait_ended 5
    fail "no fatal-error box (exit $rc)"
    return
  fi
  sleep 0.5
  [ -n "$shots" ] && import -window root "$shots/damaged_$case.png"
  xdotool key --window "$box" Return
  wait_ended 10
  [ "$rc" = 1 ] || fail "ended with $rc after the box"
  grep -q "^Mesh models/boat.obj is damaged (line [0-9]*: .*); an empty mesh stands in for it\.$" "$game/log.txt" ||
    fail "no log line naming models/boat.obj"
}
boat_case boat_index "echo 'f 1 2 9999999' >> \"\$game/models/boat.obj\""
boat_case boat_bytes "head -c 4096 /dev/urandom > \"\$game/models/boat.obj\""

# A damaged ground, its course alone: left out, nothing else to race.
ground() { echo "$game/terrain/meadow_lake.obj"; }
only_meadow_lake() { find "$game/levels" -name '*.cfg' ! -name meadow_lake.cfg -delete; }
ground_case() {  # case name, how to damage the ground, [keep the other courses]
  fresh "$1"
  eval "$2"
  [ -n "${3:-}" ] || only_meadow_lake
  start
  if ! wait_log "FPS Limit" 60; then wait_ended 5; fail "the game did not come up (exit $rc)"; return; fi
  # Without a host the connection message waits for a key: a digit starts
  # the demonstration on the first course; a digit during its round loads
  # that course, the damaged one.
  local digit
  digit=$(( $(ls "$game/levels" | grep '\.cfg$' | sort | grep -n '^meadow_lake\.cfg$' | cut -d: -f1) - 1 ))
  xdotool search --sync --name '^Kelvane$' windowfocus >/dev/null 2>&1
  sleep 0.5
  xdotool key 0
  wait_log "Load level #" 30 || fail "no course load"
  if [ "$digit" -gt 0 ]; then
    wait_log "Playing loop from cache: motor.ogg" 90 || fail "no round on the first course"
    sleep 0.5
    xdotool key "$digit"
  fi
  if [ -z "${3:-}" ]; then
    wait_log "Course meadow_lake.cfg could not be loaded; it is left out of the pick\." 30 ||
      fail "the course was not left out"
    grep -q "^Mesh terrain/meadow_lake.obj is damaged (.*); an empty mesh stands in for it\.$" "$game/log.txt" ||
      fail "no log line naming terrain/meadow_lake.obj"
  fi
  if [ -n "${3:-}" ]; then
    wait_log "Course meadow_lake.cfg could not be loaded" 60 || fail "the damaged course was not tried"
    sleep 3  # the next course
  fi
  sleep 1
  [ -n "$shots" ] && import -window root "$shots/damaged_$case.png"
  quit
}
faces_start() { grep -b -m1 '^f ' "$(ground)" | cut -d: -f1; }
cut_faces() {  # at: mid (any byte) or line (a line end), half way through the faces
  local f size start middle
  f=$(ground); size=$(stat -c %s "$f"); start=$(faces_start)
  middle=$(( start + (size - start) / 2 ))
  if [ "$1" = line ]; then middle=$(( middle + $(tail -c +$((middle + 1)) "$f" | grep -b -m1 -o $'\n' | cut -d: -f1) + 1 ))
  else middle=$(( middle + 5 )); fi
  head -c "$middle" "$f" > "$f.cut" && mv "$f.cut" "$f"
}
# One face a thousand lines into the face list names a vertex that is not there.
bad_face() { local n; n=$(grep -n -m1 '^f ' "$(ground)" | cut -d: -f1); sed -i "$((n + 1000))s/.*/f 1 2 9999999/" "$(ground)"; }
ground_case ground_bad_face bad_face
ground_case ground_cut_mid "cut_faces mid"
ground_case ground_cut_at_line_end "cut_faces line"
# Beside the other courses: the game races one of those instead.
ground_case ground_among_others bad_face keep
log=$work/ground_among_others/log.txt
grep -q "^Course meadow_lake.cfg could not be loaded; it is left out of the pick\.$" "$log" || fail "not left out"
[ "$(grep -c "could not be loaded; it is left out of the pick" "$log")" = 1 ] || fail "a sound course was left out too"
[ "$(sed -n '/meadow_lake.cfg could not be loaded/,$p' "$log" | grep -c '^irr: Loaded mesh: terrain/')" -ge 1 ] ||
  fail "no other course loaded after it"

[ "$status" = 0 ] && echo PASS
exit $status
