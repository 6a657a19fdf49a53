#!/usr/bin/env bash
# Builds and installs the extension as its README says (make && make
# install), starts a throwaway server of its own (initdb into a temporary
# folder, a Unix socket there, no TCP, jit off, as the unprivileged postgres
# user when run as root), runs the regression suite with make installcheck,
# and stops the server whatever happens. The package's own cluster is
# neither used nor started.
#
#   postgres/run_tests.sh [--bench]
#
# With --bench, the server runs postgres/bench.sql instead, and the medians
# and their ratios are printed.
#
# Needs Debian's postgresql-15 and postgresql-server-dev-15, and to be able
# to write PostgreSQL's extension folders (root, in CI). Without them it
# exits 77 (skipped), except under CI, where that is a failure.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
skip() {
  echo "postgres extension tests: $*"
  [ "${CI:-}" = true ] && exit 1
  exit 77
}
command -v pg_config >/dev/null || skip "no pg_config (postgresql-server-dev-15)"
bindir=$(pg_config --bindir)
[ -x "$bindir/initdb" ] && [ -x "$bindir/pg_ctl" ] || skip "no server in $bindir (postgresql-15)"
[ -w "$(pg_config --pkglibdir)" ] || skip "cannot write $(pg_config --pkglibdir)"

work=$(mktemp -d)
build="$work/build"
# The extension builds in a copy of its folder, beside a link to the
# library's sources, so the tree gets no build files. The shared key cases
# are copied: the suite reads them as the server's user, who may not see
# into the tree.
mkdir -p "$build/tests"
cp -r "$here" "$build/postgres"
for folder in str styles formats objects base unicode; do ln -s "$here/../$folder" "$build/$folder"; done
cp -r "$here/../tests/cases" "$build/tests/cases"
make -C "$build/postgres" -j "$(nproc)" >/dev/null
make -C "$build/postgres" install >/dev/null

as_server=()
if [ "$(id -u)" = 0 ]; then
  as_server=(setpriv --reuid=postgres --regid=postgres --init-groups --reset-env)
  chown -R postgres: "$work"
fi
data="$work/data"
socket="$work/socket"
mkdir -p "$socket"
[ "$(id -u)" = 0 ] && chown postgres: "$socket"
stop() {
  "${as_server[@]}" "$bindir/pg_ctl" -D "$data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap stop EXIT
"${as_server[@]}" "$bindir/initdb" -D "$data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 \
  --no-sync >/dev/null
"${as_server[@]}" "$bindir/pg_ctl" -D "$data" -l "$work/server.log" -w \
  -o "-c listen_addresses='' -k $socket -c jit=off -c fsync=off" start >/dev/null
if [ "${1:-}" = --bench ]; then
  "${as_server[@]}" "$bindir/psql" -h "$socket" -U postgres -d postgres -X -q \
    -f "$build/postgres/bench.sql" | tee "$work/bench.txt"
  # Five timings each of count(s), caseconv_snake, the SQL snake_case.
  grep -o 'Time: [0-9.]*' "$work/bench.txt" | awk '{print $2}' | /usr/bin/python3 -c '
import statistics, sys
t = [float(x) for x in sys.stdin]
plain, ours, sql = (statistics.median(t[i:i + 5]) for i in (0, 5, 10))
print(f"medians: count(s) {plain:.0f} ms, caseconv_snake {ours:.0f} ms, SQL {sql:.0f} ms")
print(f"count(caseconv_snake(s)) / count(s) {ours / plain:.2f}   target <= 2.0")
print(f"SQL snake_case / caseconv_snake {sql / ours:.1f}   target >= 20")'
  exit 0
fi
if ! "${as_server[@]}" env PATH="$PATH" make -C "$build/postgres" installcheck \
  PGHOST="$socket" PGUSER=postgres; then
  cat "$build/postgres/regression.diffs" 2>/dev/null || true
  exit 1
fi

# A cancel is seen in the middle of a long conversion: under a timeout, a
# text of 100 MB and a jsonb of a million keys each end far sooner than
# converting them whole takes (side by side in one run, as ratios: the
# machine may be slow, not the check).
"${as_server[@]}" "$bindir/psql" -h "$socket" -U postgres -d postgres -X -q -v ON_ERROR_STOP=0 \
  2>&1 <<'SQL' | grep -o 'Time: [0-9.]*' | awk '{print $2}' >"$work/cancel.txt"
CREATE EXTENSION IF NOT EXISTS caseconv;
CREATE TABLE cancel_text (v text);
ALTER TABLE cancel_text ALTER COLUMN v SET STORAGE EXTERNAL;
INSERT INTO cancel_text SELECT repeat('fooBarBaz', 11000000);
CREATE TABLE cancel_keys AS
  SELECT jsonb_object_agg('someKeyName' || n, n) AS j FROM generate_series(1, 1000000) n;
\timing on
SELECT length(caseconv_snake(v)) FROM cancel_text;
SELECT jsonb_typeof(caseconv_keys(j, 'snake')) FROM cancel_keys;
SET statement_timeout = '20ms';
SELECT length(caseconv_snake(v)) FROM cancel_text;
SELECT jsonb_typeof(caseconv_keys(j, 'snake')) FROM cancel_keys;
SQL
/usr/bin/python3 - "$work/cancel.txt" <<'PY'
import sys
times = [float(line) for line in open(sys.argv[1])]
# The \timing lines: the two whole conversions, RESET's, then the two cut short.
text, keys, _, text_cut, keys_cut = times
print(f"cancel: text {text_cut:.0f} of {text:.0f} ms, keys {keys_cut:.0f} of {keys:.0f} ms")
if text_cut > text / 2 or keys_cut > keys / 2:
    sys.exit("a cancelled conversion ran on to its end")
PY
