#!/usr/bin/env bash
# Times the caseconv tool against a perl one-liner as whole processes, over a
# regular file of distinct snake_case identifiers, output to /dev/null, and
# prints each style's speed relative to perl (the median of many runs each).
#
#   bench/tool_vs_perl.sh [TOOL] [MIB] [RUNS]
#
# TOOL defaults to build-bench/caseconv, MIB (the input's size) to 64, RUNS
# to 20; CORE=N pins every command to core N and the tool to one thread.
# Needs hyperfine (Debian: hyperfine), perl and node (and taskset for CORE).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

tool=${1:-build-bench/caseconv}
mebibytes=${2:-64}
runs=${3:-20}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Distinct identifiers of two to five words: the words are drawn with a
# fixed seed, and a line number spelled in letters keeps every line unique.
awk -v bytes=$((mebibytes << 20)) 'BEGIN {
  srand(11)
  split("user id name created at updated order item price total count first last " \
        "email phone address city zip code status type value key map list index " \
        "parent child node tree http url json api token session cache hit miss " \
        "size buffer stream read write open close file path", words, " ")
  n = length(words)
  for (line = 0; written < bytes; ++line) {
    id = ""
    for (k = 2 + int(rand() * 4); k > 0; --k) id = id words[1 + int(rand() * n)] "_"
    for (v = line; ; v = int(v / 26)) { id = id sprintf("%c", 97 + v % 26); if (v < 26) break }
    print id
    written += length(id) + 1
  }
}' >"$work/ids.txt"

# With CORE=N, every command runs on that one core (taskset) and the tool
# on one thread: what a user of a one-core container gets.
pin=""
threads=""
if [ -n "${CORE:-}" ]; then
  pin="taskset -c $CORE "
  threads=" -j 1"
fi
perl_command="${pin}perl -pe 's/_([a-z])/\\u\$1/g' $work/ids.txt"
hyperfine --runs "$runs" --warmup 2 --output=null --export-json "$work/times.json" \
  --command-name perl "$perl_command" \
  --command-name studly "$pin$tool$threads studly $work/ids.txt" \
  --command-name camel "$pin$tool$threads camel $work/ids.txt" \
  --command-name snake "$pin$tool$threads snake $work/ids.txt" >&2

node - "$work/times.json" "$(wc -c <"$work/ids.txt")" "${CORE:-}" <<'EOF'
const [file, bytes, core] = process.argv.slice(2);
const results = require(file).results;
const median = Object.fromEntries(results.map((r) => [r.command, r.median]));
const targets = core ? { studly: 100, camel: 45, snake: 45 } : { studly: 45, camel: 30, snake: 30 };
console.log(`\n${(bytes / 2 ** 20).toFixed(1)} MiB of identifiers; medians of ${results[0].times.length} runs` +
            (core ? `, every command on core ${core}, the tool on one thread` : ''));
console.log(`${"command".padEnd(10)} ${"median s".padStart(10)} ${"× perl".padStart(10)} ${"target".padStart(8)}`);
for (const r of results) {
  const speed = median.perl / r.median;
  const target = targets[r.command];
  const verdict = target === undefined ? "" : speed >= target ? "met" : "MISSED";
  console.log(`${r.command.padEnd(10)} ${r.median.toFixed(4).padStart(10)} ${speed.toFixed(1).padStart(10)} ` +
              `${target === undefined ? "" : (">= " + target).padStart(8)}  ${verdict}`);
}
const ratio = median.studly / median.camel;
console.log(`studly time / camel time: ${ratio.toFixed(2)}` +
            (core ? ` (target >= 0.35: ${ratio >= 0.35 ? "met" : "MISSED"})` : ""));
EOF
