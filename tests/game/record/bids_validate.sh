#!/usr/bin/env bash
# A session record passes the BIDS validator with no errors. The validator
# (npm's bids-validator 1.15.0, which runs offline) is installed once into
# NPM_DIR; without npm the test is skipped (exit 77).
# usage: bids_validate.sh NPM_DIR RECORD_SAMPLE OUT_DIR
set -euo pipefail
npm_dir=$1; sample=$2; out=$3
validator=$npm_dir/node_modules/.bin/bids-validator
if [ ! -x "$validator" ]; then
  if ! command -v npm > /dev/null; then
    echo "SKIP: npm is not installed, so the BIDS validator cannot be (apt-get install npm)"; exit 77
  fi
  mkdir -p "$npm_dir"
  npm install --prefix "$npm_dir" --no-audit --no-fund --loglevel=error bids-validator@1.15.0 > "$npm_dir/install.log" 2>&1 \
    || { cat "$npm_dir/install.log"; echo "SKIP: the BIDS validator could not be installed from the npm registry"; exit 77; }
fi
rm -rf "$out"; mkdir -p "$out"
session=$("$sample" "$out")
echo "session: $session"
"$validator" "$session" --json > "$out/validator.json" 2> "$out/validator.err" || true
python3 - "$out/validator.json" <<'PY'
import json, sys
report = json.load(open(sys.argv[1]))
errors = report["issues"]["errors"]
for w in report["issues"]["warnings"]:
    print("warning:", w.get("key"), "-", w.get("reason"))
for e in errors:
    print("ERROR:", e.get("key"), "-", e.get("reason"))
    for f in e.get("files", [])[:5]:
        print("   ", (f.get("file") or {}).get("relativePath"), f.get("evidence"))
print(len(errors), "errors;", report.get("summary", {}).get("totalFiles"), "files")
sys.exit(1 if errors else 0)
PY
