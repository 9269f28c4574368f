#!/bin/bash
# The real game against the host simulator, two short rounds with known
# rewards, then the host's quit, in a copy of the game folder (its own
# records/ and game.cfg), under the caller's X server. The record must hold
# two rows whose scores, points and reward counts are what the simulator sent,
# events whose onsets rise and match the game's log, and the session's end.
# Then the game is run again and killed with SIGKILL in its third round: the
# rounds before and the events up to the kill stay, and the next start marks
# that session unfinished.
# usage: e2e_record.sh GAME_DIR SCRIPT OUT_DIR [BIDS_VALIDATOR]
set -u
source_game=$1; script=$2; out=$3; validator=${4:-}
rm -rf "$out"; mkdir -p "$out"
cp -r "$source_game" "$out/game"
rm -rf "$out/game/records" "$out/game/log.txt"
printf 'render_system = opengl\ndisplay = windowed\nrecords_values = on\n' > "$out/game/game.cfg"
. "$(dirname "$0")/../race/race_round.sh"
cd "$out/game" || exit 1

start_round record --script "$script"
# A mark in the second round, with the M key.
for _ in $(seq 300); do grep -q "^Record: round 2 started" log.txt && break; sleep 0.1; done
wid=$(xdotool search --name '^Kelvane$' | head -1)
[ -n "$wid" ] && xdotool windowfocus "$wid" key m
wait "$game_pid"; game_rc=$?
wait "$sim"; sim_rc=$?
cp log.txt "$out/log_two_rounds.txt"
echo "game $game_rc, simulator $sim_rc"
[ "$game_rc" -eq 0 ] && [ "$sim_rc" -eq 0 ] || exit 1
session=$(ls -d records/*/ | head -1)
[ "$(ls -d records/*/ | wc -l)" -eq 1 ] || { echo "not one session folder: $(ls records)"; exit 1; }
grep -q "^Record: session records/" log.txt || { echo "the log does not say where the record is"; exit 1; }

python3 - "$session" log.txt <<'PY' || exit 1
import csv, glob, json, sys
folder, log = sys.argv[1], sys.argv[2]
rows = list(csv.DictReader(open(folder + "/rounds.csv", newline="")))
fail = []
def check(what, ok):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok: fail.append(what)
# The rounds' lengths as the simulator's script sends them: start to end.
simulated = [3.5, 7.5]
check("two rows in rounds.csv", len(rows) == 2)
if len(rows) == 2:
    check("scores 5 and 7: %s" % [r["score"] for r in rows], [r["score"] for r in rows] == ["5", "7"])
    check("points 5 and 12: %s" % [r["points"] for r in rows], [r["points"] for r in rows] == ["5", "12"])
    check("reward ticks 5 and 7", [r["reward_ticks"] for r in rows] == ["5", "7"])
    check("averages 5 and 6", [float(r["average"]) for r in rows] == [5.0, 6.0])
    check("rounds 1 and 2", [r["round"] for r in rows] == ["1", "2"])
    for r, sent in zip(rows, simulated):
        d = float(r["duration_s"])
        check("round %s lasts %.1f s (%.3f)" % (r["round"], sent, d), abs(d - sent) < 0.3)
        check("round %s has a frame rate (%s)" % (r["round"], r["fps_median"]), float(r["fps_median"]) > 5)
        check("round %s measured its feedback delay (%s ms)" % (r["round"], r["delay_median_ms"]),
              r["delay_median_ms"] != "" and float(r["delay_p99_ms"]) < 1000)
        # The simulator holds the target at 30 over its threshold of 20, the side channels below theirs.
        check("round %s: the target above its threshold all the time (%s)" % (r["round"], r["target_above_share"]),
              r["target_above_share"] == "1.0000" and r["purple_above_share"] == "0.0000")
events_file = glob.glob(folder + "/sub-*/ses-*/beh/*_events.tsv")[0]
events = list(csv.DictReader(open(events_file, newline=""), delimiter="\t"))
onsets = [float(e["onset"]) for e in events]
check("event onsets rise", onsets == sorted(onsets))
types = [e["trial_type"] for e in events]
check("two round starts and ends", types.count("round_start") == 2 and types.count("round_end") == 2)
check("12 rewards in the events", sum(int(e["value"]) for e in events if e["trial_type"] == "reward") == 12)
check("the session's end last", types[-1] == "session_end" and events[-1]["value"] == "host quit")
# The log's own times of the round ends, written in the frame they happened in.
ends_log = [float(l.split(" at ")[1].split(" s")[0]) for l in open(log) if l.startswith("Record: round ") and " ended at " in l]
ends_tsv = [float(e["onset"]) for e in events if e["trial_type"] == "round_end"]
check("round ends in the log %s and the events %s within one frame" % (ends_log, ends_tsv),
      len(ends_log) == 2 and all(abs(a - b) <= 0.026 for a, b in zip(ends_log, ends_tsv)))
starts = [float(e["onset"]) for e in events if e["trial_type"] == "round_start"]
for s, e, sent in zip(starts, ends_tsv, simulated):
    check("start to end %.3f s, as the simulator's %.1f s" % (e - s, sent), abs(e - s - sent) < 0.3)
marks = [e for e in events if e["trial_type"] == "mark"]
check("the M key's mark in round 2, as the log has it",
      len(marks) == 1 and marks[0]["value"] == "1" and starts[1] <= float(marks[0]["onset"]) <= ends_tsv[1]
      and any(l.startswith("Record: mark 1 at %.3f s" % float(marks[0]["onset"])) for l in open(log)))
samples = glob.glob(folder + "/sub-*/ses-*/beh/*_beh.tsv")
check("per-frame samples written (records_values on)", len(samples) == 1 and sum(1 for _ in open(samples[0])) > 100)
session = json.load(open(folder + "/session.json"))
check("session.json: host quit, 2 rounds, the host's address",
      session["how_ended"] == "host quit" and session["rounds"] == 2 and session["host"]["address"].startswith("127.0.0.1:"))
check("session.json: settings in force", session["settings"]["records_values"] == "on" and session["screen"]["width"] > 0)
sys.exit(1 if fail else 0)
PY
cp -r "$session" "$out/two_rounds_record"
# The real game's dataset as BIDS, when record_bids_valid has installed the validator.
if [ -n "${validator:-}" ] && [ -x "$validator" ]; then
    "$validator" "$session" --json > "$out/validator.json" 2> /dev/null
    python3 -c 'import json, sys; e = json.load(open(sys.argv[1]))["issues"]["errors"]; print("BIDS errors:", [x["key"] for x in e]); sys.exit(1 if e else 0)' \
        "$out/validator.json" || exit 1
else
    echo "no BIDS validator installed yet (record_bids_valid installs it): the dataset is not validated here"
fi

# The kill: three long rounds, SIGKILL in the third.
printf 'thresholds 16 20 20 16\nwaitready\nwait 1\nstart\nwait 1\nreward 3\nwait 1\nend\nwait 14\nstart\nwait 1\nreward 4\nwait 1\nend\nwait 14\nstart\nwait 1\nreward 6\nwait 30\nend\nwait 5\nquit\n' > "$out/kill.hostsim"
rm -f log.txt
start_round kill --script "$out/kill.hostsim"
for _ in $(seq 600); do [ "$(grep -c '^Record: round .* started at' log.txt)" -ge 3 ] && break; sleep 0.1; done
sleep 2.5   # the third round's rewards are in
kill -KILL "$game_pid"; wait "$game_pid" 2>/dev/null
kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null
cp log.txt "$out/log_killed.txt"
killed=$(ls -d records/*/ | sort | tail -1)
python3 - "$killed" <<'PY' || exit 1
import csv, glob, json, sys
folder = sys.argv[1]
rows = list(csv.DictReader(open(folder + "/rounds.csv", newline="")))
print("rows:", [(r["round"], r["score"]) for r in rows])
assert [(r["round"], r["score"], r["reward_ticks"]) for r in rows] == [("1", "3", "3"), ("2", "4", "4")], "rounds 1 and 2"
events_file = glob.glob(folder + "/sub-*/ses-*/beh/*_events.tsv")[0]
text = open(events_file).read()
assert text.endswith("\n"), "a last line cut off"
events = list(csv.DictReader(open(events_file, newline=""), delimiter="\t"))
assert [e["trial_type"] for e in events].count("round_start") == 3, "the third round's start"
assert sum(int(e["value"]) for e in events if e["trial_type"] == "reward") == 13, "every reward up to the kill"
assert json.load(open(folder + "/session.json"))["how_ended"] == "running"
print("ok   killed session: rounds 1 and 2, 13 rewards, marked running")
PY
# The next start notes it.
rm -f log.txt
SDL_AUDIODRIVER=dummy ./kelvane ENET=127.0.0.1 PORT=1 WIN &
next=$!
for _ in $(seq 300); do grep -q "marked unfinished" log.txt 2>/dev/null && break; sleep 0.1; done
kill -TERM "$next"; wait "$next"
cp log.txt "$out/log_next.txt"
python3 - "$killed" <<'PY' || exit 1
import json, sys
s = json.load(open(sys.argv[1] + "/session.json"))
assert s["how_ended"] == "unfinished" and s["found_unfinished"], s
print("ok   the next start marked it unfinished at", s["found_unfinished"])
PY
newest=$(ls -d records/*/ | sort | tail -1)
grep -q '"how_ended": "signal"' "$newest/session.json" || { echo "the SIGTERMed session does not say signal"; exit 1; }
echo "ok   the SIGTERMed run's session says signal"
