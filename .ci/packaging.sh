#!/usr/bin/env bash
# Installs a static and a shared caseconv, checks what the shared object
# exports and which headers are installed, and builds and runs the consumer
# projects against the install trees, the source tree (once more with a
# parent that builds with sanitizers, and with one that tries to include
# internal headers and must fail), a source archive made by git archive,
# and the binary packages, which it builds.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for kind in static shared; do
  shared=OFF
  [ "$kind" = shared ] && shared=ON
  echo "-- $kind: build and install"
  cmake -S . -B "$work/build-$kind" -DBUILD_SHARED_LIBS=$shared -DCASECONV_BUILD_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX="$work/prefix-$kind" >/dev/null
  cmake --build "$work/build-$kind" --parallel >/dev/null
  cmake --install "$work/build-$kind" >/dev/null

  prefix="$work/prefix-$kind"
  test -f "$prefix/include/caseconv/str/str.hpp"
  test -f "$prefix/include/caseconv/objects/string_map.hpp"
  test -f "$prefix/include/caseconv/styles/styles.hpp"
  test -f "$prefix/include/caseconv/formats/formats.hpp"
  test -x "$prefix/bin/caseconv"
  test "$(printf 'a-b\n' | "$prefix/bin/caseconv" camel)" = "aB"

  echo "-- $kind: find_package consumer"
  cmake -S examples/consumers/find_package -B "$work/consumer-$kind" \
    -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$work/consumer-$kind" >/dev/null
  "$work/consumer-$kind/consumer"

  echo "-- $kind: pkg-config consumer"
  libdir=$(dirname "$(find "$prefix" -name caseconv.pc)")
  flags=$(PKG_CONFIG_PATH="$libdir" pkg-config --cflags --libs caseconv)
  # shellcheck disable=SC2086 # the flags are words
  g++ -std=c++20 examples/consumers/main.cpp $flags -Wl,-rpath,"$(dirname "$libdir")" \
    -o "$work/pkg-config-$kind"
  "$work/pkg-config-$kind"
done

echo "-- shared: the exported symbols are exactly the API that cmake/exports.map lists"
so=$(find "$work/prefix-shared" -name 'libcaseconv.so.*' -type f | head -n 1)
exports=$(nm -D --defined-only -C "$so" | awk '{ $1 = ""; $2 = ""; sub(/^  /, ""); print }' | sort -u)
listed=$(sed -n 's/^ *"\(.*\)";$/\1/p' cmake/exports.map | sort -u)
if [ "$exports" != "$listed" ]; then
  echo "exported and listed symbols differ (< exported, > listed):"
  diff <(echo "$exports") <(echo "$listed") || true
  exit 1
fi
echo "$(echo "$exports" | wc -l) symbols, none internal"

echo "-- installed headers: the public ones only, and none names the hash or its secret"
for kind in static shared; do
  headers=$(cd "$work/prefix-$kind/include/caseconv" && find . -type f | sort)
  test "$headers" = "$(printf './formats/formats.hpp\n./objects/string_map.hpp\n./str/str.hpp\n./styles/styles.hpp')"
  if grep -rnE 'HashSecret|ProcessSecret|processSecret|FallbackSecret|HashBytes|#include "[^"]*internal/|detail::' "$work/prefix-$kind/include/caseconv"; then
    echo "an installed header names an internal"; exit 1
  fi
done

echo "-- add_subdirectory consumer; it cannot include an internal, tool or test header"
cmake -S examples/consumers/add_subdirectory -B "$work/consumer-subdirectory" >/dev/null
cmake --build "$work/consumer-subdirectory" --parallel >/dev/null
"$work/consumer-subdirectory/consumer"
for header in objects/internal/hash.hpp str/internal/core.hpp base/utf8.hpp cli/options.hpp \
  formats/internal/prepared.hpp tests/process.hpp; do
  test -f "$header" || { echo "no $header: name an internal header that exists"; exit 1; }
  cmake -S examples/consumers/add_subdirectory -B "$work/consumer-subdirectory" \
    -DCONSUMER_INCLUDE="$header" >/dev/null
  if cmake --build "$work/consumer-subdirectory" --target includes >/dev/null 2>&1; then
    echo "a consumer compiled #include \"$header\""; exit 1
  fi
done
cmake -S examples/consumers/add_subdirectory -B "$work/consumer-subdirectory" \
  -DCONSUMER_INCLUDE=styles/styles.hpp >/dev/null
cmake --build "$work/consumer-subdirectory" --target includes >/dev/null

echo "-- add_subdirectory consumer whose own flags turn on AddressSanitizer and UBSan"
cmake -S examples/consumers/add_subdirectory -B "$work/consumer-subdirectory-sanitized" \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$work/consumer-subdirectory-sanitized" --parallel >/dev/null
"$work/consumer-subdirectory-sanitized/consumer"

echo "-- FetchContent consumer, from the source archive git archive makes"
git archive --format=tar.gz --prefix=caseconv-0.1.0/ -o "$work/caseconv-0.1.0.tar.gz" HEAD
cmake -S examples/consumers/fetch_content -B "$work/consumer-fetch" \
  -DCASECONV_ARCHIVE="$work/caseconv-0.1.0.tar.gz" >/dev/null
cmake --build "$work/consumer-fetch" --parallel >/dev/null
"$work/consumer-fetch/consumer"

echo "-- packages: .tar.gz and .deb"
cmake --preset package -B "$work/build-package" >/dev/null
cmake --build "$work/build-package" --parallel >/dev/null
(cd "$work/build-package" && cpack -G "TGZ;DEB" >/dev/null)
deb=$(find "$work/build-package" -maxdepth 1 -name 'caseconv_*.deb')
tgz=$(find "$work/build-package" -maxdepth 1 -name 'caseconv-*.tar.gz')
dpkg-deb --info "$deb"
debFiles=$(dpkg-deb --contents "$deb")
tgzFiles=$(tar -tzf "$tgz")
echo "$debFiles"
for file in usr/bin/caseconv usr/include/caseconv/str/str.hpp usr/share/man/man1/caseconv.1 \
  usr/share/bash-completion/completions/caseconv usr/share/doc/caseconv/LICENSE; do
  grep -q " \./$file\$" <<<"$debFiles" || { echo "the .deb lacks $file"; exit 1; }
  grep -q "/${file#usr/}\$" <<<"$tgzFiles" || { echo "the .tar.gz lacks ${file#usr/}"; exit 1; }
done
grep -q 'libstdc++6' <<<"$(dpkg-deb --field "$deb" Depends)"

echo "-- consumers against the unpacked .deb"
tree="$work/deb-tree"
dpkg -x "$deb" "$tree"
test "$(printf 'a-b\n' | LD_LIBRARY_PATH="$tree/usr/lib/$(gcc -print-multiarch)" "$tree/usr/bin/caseconv" camel)" = "aB"
cmake -S examples/consumers/find_package -B "$work/consumer-deb" -DCMAKE_PREFIX_PATH="$tree/usr" >/dev/null
cmake --build "$work/consumer-deb" >/dev/null
"$work/consumer-deb/consumer"
pcdir=$(dirname "$(find "$tree" -name caseconv.pc)")
flags=$(PKG_CONFIG_PATH="$pcdir" pkg-config --define-prefix --cflags --libs caseconv)
case "$flags" in *"$tree"*) ;; *) echo "pkg-config points outside the unpacked tree: $flags"; exit 1 ;; esac
# shellcheck disable=SC2086 # the flags are words
g++ -std=c++20 examples/consumers/main.cpp $flags -Wl,-rpath,"$(dirname "$pcdir")" -o "$work/pkg-config-deb"
"$work/pkg-config-deb"
