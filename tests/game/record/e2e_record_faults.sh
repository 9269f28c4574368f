#!/bin/bash
# The real game with a record that cannot be written: a read-only records
# folder, and (as root) a disk that fills during the round. Each time the
# log says so in one line, the status line shows it, and the round is played
# and ends as ever. Then the demo playback: its record is marked a demo and
# named after the recording's trainee. Screenshots and logs stay in OUT_DIR.
# usage: e2e_record_faults.sh GAME_DIR OUT_DIR
set -u
source_game=$1; out=$2
rm -rf "$out"; mkdir -p "$out"
cp -r "$source_game" "$out/game"
rm -rf "$out/game/records" "$out/game/log.txt"
. "$(dirname "$0")/../race/race_round.sh"
cd "$out/game" || exit 1
printf 'thresholds 16 20 20 16\nvalues 10 10 30 10\nwaitready\nwait 1\nstart\nwait 1\nreward 4\nwait 12\nend\nwait 5\nquit\n' > "$out/one_round.hostsim"
mounts=()
trap 'for m in "${mounts[@]}"; do umount -l "$m"; done' EXIT

# play_faulty NAME FOLDER: one round with records_dir = FOLDER.
play_faulty() {
    local name=$1 folder=$2
    printf 'render_system = opengl\ndisplay = windowed\nrecords_values = on\nrecords_dir = %s\n' "$folder" > game.cfg
    rm -f log.txt
    start_round "$name" --script "$out/one_round.hostsim"
    for _ in $(seq 100); do grep -q "^Record: stopped" log.txt && break; sleep 0.1; done
    # A few pictures of the next seconds: the status line is white text at
    # the top left, where the lake's picture has none.
    local wid; wid=$(xdotool search --name '^Kelvane$' | head -1)
    local text=0 shot
    for n in 1 2 3 4; do
        sleep 0.7
        shot=$out/status_${name}_$n.png
        # import without a window would wait for a click.
        [ -n "$wid" ] && import -window "$wid" "$shot" 2> /dev/null || continue
        text=$(convert "$shot" -crop 500x24+0+0 +repage \
            -fx "(r > 0.93 && g > 0.93 && b > 0.93) ? 1 : 0" -format "%[fx:mean]" info:)
        awk -v t="$text" 'BEGIN { exit !(t > 0.01) }' && { cp "$shot" "$out/status_$name.png"; break; }
    done
    wait "$game_pid"; local game_rc=$?
    wait "$sim"; local sim_rc=$?
    cp log.txt "$out/log_$name.txt"
    echo "$name: game $game_rc, simulator $sim_rc"
    [ "$game_rc" -eq 0 ] && [ "$sim_rc" -eq 0 ] || return 1
    local said; said=$(grep -c "^Record: stopped" log.txt)
    grep "^Record: stopped" log.txt
    [ "$said" -eq 1 ] || { echo "$name: $said log lines about the record, not one"; return 1; }
    grep -q "^Race: " log.txt || { echo "$name: the round was not raced"; return 1; }
    echo "$name: status line pixels $text"
    [ -f "$out/status_$name.png" ] || { echo "$name: no status line in the pictures"; return 1; }
    return 0
}

fail=0
mkdir -p "$out/readonly"
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o ro,size=64k tmpfs "$out/readonly"; then mounts+=("$out/readonly")
elif [ "$(id -u)" = 0 ]; then echo "SKIP read-only: root cannot mount here"; fi
[ "$(id -u)" = 0 ] || chmod 555 "$out/readonly"
if [ "$(id -u)" != 0 ] || [ ${#mounts[@]} -gt 0 ]; then
    play_faulty readonly "$out/readonly/records" || fail=1
    grep -q "^Record: stopped, $out/readonly/records: \(Read-only file system\|Permission denied\)" "$out/log_readonly.txt" || fail=1
    grep -q "^Record: round" "$out/log_readonly.txt" && { echo "readonly: a round was written"; fail=1; }
fi
mkdir -p "$out/full"
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=256k tmpfs "$out/full"; then
    mounts+=("$out/full")
    # Room for the session's first files and a few seconds of frames: the
    # disk fills during the round.
    dd if=/dev/zero of="$out/full/filler" bs=4k 2> /dev/null
    truncate -s -44k "$out/full/filler"
    play_faulty full "$out/full" || fail=1
    grep -q "No space left on device" "$out/log_full.txt" || { echo "full: not said as a full disk"; fail=1; }
    # What was written before the disk filled is whole lines.
    for f in $(find "$out/full" -name '*.tsv' -o -name '*.csv'); do
        [ -z "$(tail -c 1 "$f")" ] || { echo "full: $f ends in half a line"; fail=1; }
    done
else
    echo "SKIP full disk: a small tmpfs needs root"
fi

# The demo playback from the start of the game.
printf 'render_system = opengl\ndisplay = windowed\nhovex_datafile = hovex_data.bin\n' > game.cfg
rm -rf records log.txt
SDL_AUDIODRIVER=dummy ./kelvane WIN &
demo=$!
for _ in $(seq 300); do grep -q "^Record: round 1 started" log.txt 2>/dev/null && break; sleep 0.1; done
sleep 2
kill -TERM "$demo"; wait "$demo"; demo_rc=$?
cp log.txt "$out/log_demo.txt"
python3 - records <<'PY' || fail=1
import glob, json, sys
folders = glob.glob(sys.argv[1] + "/*/")
assert len(folders) == 1, folders
s = json.load(open(folders[0] + "session.json"))
print("demo:", s["demo"], "subject:", s["subject"], "host:", s["host"], "ended:", s["how_ended"])
assert s["demo"] is True and s["subject"] == "Demo" and s["host"]["protocol"] == "playback", s
assert s["how_ended"] == "signal", s
assert glob.glob(folders[0] + "sub-Demo/ses-*/beh/sub-Demo_ses-*_task-neurofeedback_events.tsv")
PY
[ "$demo_rc" -eq 0 ] || { echo "demo: game $demo_rc"; fail=1; }
exit $fail
