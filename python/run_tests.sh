#!/usr/bin/env bash
# Installs the Python package as its README says, into a virtual
# environment of its own, and runs its tests against the C++ tool:
#
#   python/run_tests.sh [TOOL]
#
# The package is built from a copy of the sources in a temporary folder, so
# the tree gets no build files. Uses Debian's interpreter (/usr/bin/python3,
# or $CASECONV_PYTHON) and its packages: python3-dev, python3-venv,
# python3-setuptools, python3-wheel, python3-pytest, and python3-pandas and
# python3-build where present. Without them it exits 77 (skipped), except
# under CI, where that is a failure.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
python=${CASECONV_PYTHON:-/usr/bin/python3}
tool=${1:-}

missing=()
[ -x "$python" ] || missing+=("$python")
if [ -x "$python" ]; then
  include=$("$python" -c 'import sysconfig; print(sysconfig.get_paths()["include"])')
  [ -f "$include/Python.h" ] || missing+=(python3-dev)
  for module in venv ensurepip setuptools wheel pytest; do
    "$python" -c "import $module" 2>/dev/null || missing+=("python3 module $module")
  done
fi
if ((${#missing[@]})); then
  echo "python package tests: missing ${missing[*]}"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/unicode"
cp -r "$root/str" "$root/styles" "$root/formats" "$root/objects" "$root/base" "$work/src/"
cp "$root"/unicode/*.hpp "$work/src/unicode/"
cp -r "$root/python" "$work/src/python"
rm -rf "$work/src/python/build" "$work/src/python"/*.egg-info

"$python" -m venv --system-site-packages "$work/v"
"$work/v/bin/pip" install --quiet --no-index --no-build-isolation "$work/src/python"
if "$python" -c 'import build' 2>/dev/null; then
  (cd "$work/src/python" && "$python" -m build --no-isolation --wheel --outdir "$work/dist" . >/dev/null)
  ls "$work"/dist/caseconv-*.whl >/dev/null
fi
cd "$work"
CASECONV_TOOL=$tool "$work/v/bin/python" -m pytest -q -p no:cacheprovider "$root/python/tests"
