#!/usr/bin/env bash
# Packs the Node.js package as npm publishes it, installs the tarball into a
# fresh folder (which builds the addon from the sources it carries), and
# runs the package's tests there with node --test, against the C++ tool:
#
#   node/run_tests.sh [TOOL]
#
# The package is packed from a copy of the sources in a temporary folder,
# so the tree gets no build files. Needs node and npm, and emscripten's em++
# for the WebAssembly build (Debian: nodejs, npm, emscripten); the type and
# browser tests need `npm ci` in node/ (typescript, @types/node,
# playwright-core) and Chromium (Debian: chromium). Without node, npm or
# em++ it exits 77 (skipped), except under CI, where that is a failure; the
# tests say themselves what else they skip.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tool=${1:-}

missing=()
for command in node npm em++; do
  command -v "$command" >/dev/null || missing+=("$command")
done
if ((${#missing[@]})); then
  echo "node package tests: missing ${missing[*]}"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
# The machine's headers, where npm would otherwise download them.
if [ -z "${npm_config_nodedir:-}" ] && [ -f /usr/include/node/node_api.h ]; then
  export npm_config_nodedir=/usr
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/unicode" "$work/src/node"
cp -r "$root/str" "$root/styles" "$root/formats" "$root/objects" "$root/base" "$root/LICENSE" "$work/src/"
cp "$root"/unicode/*.hpp "$work/src/unicode/"
(cd "$root/node" && cp -r package.json README.md binding.gyp ./*.js ./*.mjs ./*.d.ts lib src scripts "$work/src/node/")

(cd "$work/src/node" && npm pack --silent --pack-destination "$work" >/dev/null)
mkdir "$work/app"
cd "$work/app"
echo '{"name": "caseconv-smoke", "private": true}' >package.json
npm install --no-audit --no-fund --loglevel=error "$work"/caseconv-*.tgz
installed="$work/app/node_modules/caseconv"
test "$(node -e 'const c = require("caseconv"); process.stdout.write(c.engine + " " + c.camelCase("user_id"))')" = "native userId"

CASECONV_PACKAGE=$installed CASECONV_REPOSITORY=$root CASECONV_TOOL=$tool \
  node --test "$root"/node/test/*.test.js
