#!/usr/bin/env bash
# Times the tool's modes as whole processes against what users run instead,
# side by side in one run, output to /dev/null, and prints each ratio (the
# medians of hyperfine's runs) with its target and the tool's peak memory:
#
#   -k over NDJSON      snake -> camel against jq's walk (on a 16 MiB slice:
#                       jq takes minutes on the whole; a smaller one would
#                       time our start-up more than our conversion), and the
#                       tool's own time over the whole for -k camel and
#                       -k snake
#   --csv --header      over a CSV file, against cat
#   -d , and -w         snake over camelCase fields and C-like code, against
#                       perl -pe 's/([a-z0-9])([A-Z])/$1_\l$2/g'
#
#   bench/tool_modes.sh [TOOL] [NDJSON_MIB] [CSV_MIB] [RUNS]
#
# Defaults: build-bench/caseconv, 100, 1024, 10. Needs hyperfine, perl, jq
# and Debian's python3.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

tool=$(realpath "${1:-build-bench/caseconv}")
ndjson_mib=${2:-100}
csv_mib=${3:-1024}
runs=${4:-10}
python=/usr/bin/python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== making the data (fixed seeds)"
"$python" bench/ndjson_corpus.py $((ndjson_mib << 20)) snake >"$work/snake.ndjson"
"$python" bench/ndjson_corpus.py $((ndjson_mib << 20)) camel >"$work/camel.ndjson"
head -c $((16 << 20)) "$work/snake.ndjson" | sed '$d' >"$work/slice.ndjson"
"$python" - "$work" "$csv_mib" <<'EOF'
import random, sys
work, csv_mib = sys.argv[1], int(sys.argv[2])
rng = random.Random(5)
words = ["user", "id", "first", "name", "last", "e", "mail", "address", "created", "at",
         "order", "item", "price", "total", "count", "value", "http", "url", "zip", "code"]
def camel():
    parts = rng.sample(words, rng.randint(1, 4))
    return parts[0] + "".join(p.capitalize() for p in parts[1:])
# A CSV: a header of camelCase names, then rows with quoted fields.
with open(f"{work}/data.csv", "w") as out:
    header = ",".join(camel() for _ in range(12))
    out.write(header + "\n")
    row = ",".join(["1234", "\"Smith, Ann\"", "ann@example.org", "\"say \"\"hi\"\"\"",
                    "2026-12-23", "19.99", "EUR", "x" * 20, "42", "", "true", "note"]) + "\n"
    out.write(row * ((csv_mib << 20) // len(row)))
# 64 MiB of camelCase fields, and of C-like code.
with open(f"{work}/fields.txt", "w") as out:
    size = 0
    while size < 64 << 20:
        line = ",".join(camel() for _ in range(8)) + "\n"
        out.write(line)
        size += len(line)
with open(f"{work}/code.c", "w") as out:
    size = 0
    while size < 64 << 20:
        a, b, c = camel(), camel(), camel()
        line = f"  int {a} = {b}(0x1F, {c}->fieldValue); /* {a} */\n"
        out.write(line)
        size += len(line)
EOF

# hyperfine's median for each command name, from its JSON export.
median() { "$python" -c 'import json,sys
for r in json.load(open(sys.argv[1]))["results"]:
    print(r["command"] + "\t" + str(r["median"]))' "$1"; }

ratio() {  # NAME THEIRS OURS TARGET
  "$python" -c 'import sys
name, theirs, ours, target = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
print(f"{name:<44} {theirs / ours:8.1f} x   target {target}")' "$@"
}

echo "== JSON keys over $ndjson_mib MiB of NDJSON"
hyperfine --runs "$runs" --warmup 1 --output=null --export-json "$work/json.json" \
  --command-name "caseconv -k camel" "$tool -k camel $work/snake.ndjson" \
  --command-name "caseconv -k snake" "$tool -k snake $work/camel.ndjson"
median "$work/json.json" >"$work/json.txt"
jq_filter='walk(if type == "object" then with_entries(.key |= gsub("_(?<c>[a-z])"; .c | ascii_upcase)) else . end)'
hyperfine --runs 3 --output=null --export-json "$work/jq.json" \
  --command-name jq "jq -c '$jq_filter' $work/slice.ndjson" \
  --command-name "caseconv -k camel (slice)" "$tool -k camel $work/slice.ndjson"
median "$work/jq.json" >>"$work/json.txt"
peak=$( { /usr/bin/time -f %M "$tool" -k camel "$work/snake.ndjson" >/dev/null; } 2>&1 )

echo "== --csv --header over $csv_mib MiB, against cat"
cat "$work/data.csv" >/dev/null  # in the page cache
hyperfine --runs "$runs" --warmup 1 --output=null --export-json "$work/csv.json" \
  --command-name cat "cat $work/data.csv" \
  --command-name "caseconv --csv --header" "$tool --csv --header snake $work/data.csv"
median "$work/csv.json" >"$work/csv.txt"

echo "== -d , and -w over 64 MiB, against perl"
perl_snake='s/([a-z0-9])([A-Z])/$1_\l$2/g'
hyperfine --runs "$runs" --warmup 1 --output=null --export-json "$work/fields.json" \
  --command-name "perl fields" "perl -pe '$perl_snake' $work/fields.txt" \
  --command-name "caseconv -d ," "$tool -d , snake $work/fields.txt" \
  --command-name "perl code" "perl -pe '$perl_snake' $work/code.c" \
  --command-name "caseconv -w" "$tool -w snake $work/code.c"
median "$work/fields.json" >"$work/fields.txt.m"

get() { awk -F '\t' -v name="$2" '$1 == name { print $2 }' "$1"; }
echo
printf '%-44s %10s\n' "ratio (their time / ours)" "measured"
ratio "-k camel / jq walk (16 MiB slice)" "$(get "$work/json.txt" jq)" \
  "$(get "$work/json.txt" "caseconv -k camel (slice)")" ">= 1000"
ratio "--csv --header / cat (cat's speed / ours)" "$(get "$work/csv.txt" cat)" \
  "$(get "$work/csv.txt" "caseconv --csv --header")" ">= 0.67 (within 1.5 x)"
ratio "-d , / perl" "$(get "$work/fields.txt.m" "perl fields")" \
  "$(get "$work/fields.txt.m" "caseconv -d ,")" ">= 20"
ratio "-w / perl" "$(get "$work/fields.txt.m" "perl code")" \
  "$(get "$work/fields.txt.m" "caseconv -w")" ">= 20"
for mode in camel snake; do
  "$python" -c 'import sys
print(f"{sys.argv[1]:<44} {float(sys.argv[2]) * 1000:8.1f} ms")' \
    "-k $mode over $ndjson_mib MiB" "$(get "$work/json.txt" "caseconv -k $mode")"
done
echo "peak memory of -k camel over $ndjson_mib MiB: $peak KiB (target < 16384)"
