#!/usr/bin/env bash
# Times -k camel over NDJSON on one core, as a user of a one-core container
# gets it: every command pinned to the same core (taskset), the tool on one
# thread, output to /dev/null, and prints the ratios of hyperfine's medians:
#
#   another build of the tool / this one   over NDJSON_MIB of NDJSON (the
#                                          build before a change, to judge
#                                          the change; skipped without one)
#   jq's walk / this build                 over a 16 MiB slice (jq takes
#                                          minutes on the whole)
#
#   CORE=N bench/json_keys_one_core.sh [TOOL] [OTHER_TOOL] [NDJSON_MIB] [RUNS]
#
# Defaults: core 2, build-bench/caseconv, no other build, 100, 10. Needs
# hyperfine, jq, taskset and Debian's python3 (for the corpus).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

core=${CORE:-2}
tool=$(realpath "${1:-build-bench/caseconv}")
other=${2:-}
[ -n "$other" ] && other=$(realpath "$other")
ndjson_mib=${3:-100}
runs=${4:-10}
python=/usr/bin/python3
pin="taskset -c $core"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$python" bench/ndjson_corpus.py $((ndjson_mib << 20)) snake >"$work/snake.ndjson"
head -c $((16 << 20)) "$work/snake.ndjson" | sed '$d' >"$work/slice.ndjson"

median() { "$python" -c 'import json,sys
for r in json.load(open(sys.argv[1]))["results"]:
    print(r["command"] + "\t" + str(r["median"]))' "$1"; }
get() { awk -F '\t' -v name="$2" '$1 == name { print $2 }' "$1"; }
ratio() {  # NAME THEIRS OURS TARGET
  "$python" -c 'import sys
name, theirs, ours, target = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
print(f"{name:<44} {theirs / ours:8.2f} x   target {target}")' "$@"
}

if [ -n "$other" ]; then
  hyperfine --runs "$runs" --warmup 1 --output=null --export-json "$work/builds.json" \
    --command-name other "$pin $other -j 1 -k camel $work/snake.ndjson" \
    --command-name this "$pin $tool -j 1 -k camel $work/snake.ndjson" >&2
  median "$work/builds.json" >"$work/times.txt"
fi
jq_filter='walk(if type == "object" then with_entries(.key |= gsub("_(?<c>[a-z])"; .c | ascii_upcase)) else . end)'
hyperfine --runs 3 --output=null --export-json "$work/jq.json" \
  --command-name jq "$pin jq -c '$jq_filter' $work/slice.ndjson" \
  --command-name "this (slice)" "$pin $tool -j 1 -k camel $work/slice.ndjson" >&2
median "$work/jq.json" >>"$work/times.txt"

echo
echo "every command on core $core, the tool on one thread; medians"
if [ -n "$other" ]; then
  ratio "-k camel, $ndjson_mib MiB: other build / this" "$(get "$work/times.txt" other)" \
    "$(get "$work/times.txt" this)" ">= 2"
fi
ratio "-k camel, 16 MiB slice: jq walk / this" "$(get "$work/times.txt" jq)" \
  "$(get "$work/times.txt" "this (slice)")" ">= 1000"
