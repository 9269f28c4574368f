#!/usr/bin/env bash
# kelvane-report on a sample session: the page is well-formed and
# self-contained, --last finds the newest session, and headless Chromium
# renders it with its plots (a screenshot with the plots' colours in it, kept
# in OUT_DIR to look at). Without Chromium the rendering part is skipped (exit 77
# after the rest has passed).
# usage: report_check.sh REPORT RECORD_SAMPLE OUT_DIR
set -euo pipefail
report=$1; sample=$2; out=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"; mkdir -p "$out/records"
session=$("$sample" "$out/records")
sleep 1.1
newer=$("$sample" "$out/records")
page=$("$report" "$session")
[ "$page" = "$session/report.html" ] || { echo "report written to $page"; exit 1; }
python3 "$here/html_check.py" "$page"
grep -q "Ann-Marie\|AnnMarie" "$page"
grep -c "<tr>" "$page" | grep -qx 9 || { echo "not 8 rounds and a header in the table"; exit 1; }
last=$("$report" "$out/records" --last --out "$out/last.html")
[ "$last" = "$out/last.html" ] && grep -q "$(basename "$newer")" "$out/last.html" || { echo "--last did not take $newer"; exit 1; }
# A record whose game died: the page says so and shows what there is.
sed -i 's/"how_ended": "host quit"/"how_ended": "unfinished"/' "$session/session.json"
"$report" "$session" --out "$out/unfinished.html" > /dev/null
grep -q "did not end normally" "$out/unfinished.html"
if "$report" "$out" 2> "$out/err.txt"; then echo "a folder without a record gave a report"; exit 1; fi
grep -q "holds no session record" "$out/err.txt"

browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then echo "SKIP: no chromium to render the page (apt-get install chromium)"; exit 77; fi
shot=$out/report.png
"$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1200,900 \
  --screenshot="$shot" "file://$page" > "$out/chromium.log" 2>&1 || { cat "$out/chromium.log"; exit 1; }
[ -s "$shot" ] || { echo "no screenshot"; exit 1; }
# The plots' green bars and blue average line are on the page as drawn.
green=$(convert "$shot" -fx "(abs(r-0.18)<0.06 && abs(g-0.49)<0.06 && abs(b-0.20)<0.06) ? 1 : 0" -format "%[fx:mean]" info:)
blue=$(convert "$shot" -fx "(abs(r-0.08)<0.06 && abs(g-0.40)<0.06 && abs(b-0.75)<0.06) ? 1 : 0" -format "%[fx:mean]" info:)
echo "screenshot $shot: green share $green, blue share $blue"
awk -v g="$green" -v b="$blue" 'BEGIN { exit !(g > 0.002 && b > 0.0005) }' || { echo "the plots are not in the picture"; exit 1; }
