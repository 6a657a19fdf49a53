#!/usr/bin/env bash
# Each #include "..." of caseconv's sources names a file on the same floor as
# the includer or a lower one, and no chain of includes comes back to where
# it started; the bindings (python/, postgres/, node/) include the public
# headers and nothing else of the library. The floors, lowest first:
#   0  base/ unicode/ objects/   (know nothing of who uses them)
#   1  str/ styles/              (the library's conversions)
#   2  formats/                  (the library's engines, over the conversions)
#   3  everything else           (the demo, the tool, bindings, tests, benchmarks, fuzzers, examples)
# Usage: include_layers.sh SOURCE_DIR
set -euo pipefail
cd "$1"

floor() {
  case $1 in
    base/* | unicode/* | objects/*) echo 0 ;;
    str/* | styles/*) echo 1 ;;
    formats/*) echo 2 ;;
    *) echo 3 ;;
  esac
}

edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
status=0
files=0
while IFS= read -r file; do
  files=$((files + 1))
  while IFS= read -r included; do
    [ -f "$included" ] || continue # a system header, or one made in the build tree
    case $file in
      python/* | postgres/* | node/*)
        case $included in
          str/str.hpp | styles/styles.hpp | formats/formats.hpp | objects/string_map.hpp | "${file%/*}"/*) ;;
          *)
            echo "$file is a binding and includes $included, which is not a public header"
            status=1
            ;;
        esac
        ;;
    esac
    if [ "$(floor "$file")" -lt "$(floor "$included")" ]; then
      echo "$file (floor $(floor "$file")) includes $included (floor $(floor "$included"))"
      status=1
    fi
    echo "$included $file" >>"$edges"
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find . -path ./.git -prune -o -path './build*' -prune -o -path '*/node_modules' -prune -o \
  -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.c' -o -name '*.h' \) -print | sed 's|^\./||' | sort)

# tsort lists the files in an order where each comes after what it includes;
# it cannot, and says so, when includes form a loop.
if ! tsort "$edges" >/dev/null 2>"$edges.loop"; then
  echo "includes that form a loop:"
  cat "$edges.loop"
  status=1
fi
rm -f "$edges.loop"
[ "$files" -gt 0 ] || { echo "no sources found under $PWD"; exit 1; }
[ "$status" -eq 0 ] && echo "$files files: every include goes down or level, and none loops"
exit "$status"
