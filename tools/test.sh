#!/usr/bin/env bash
# Installs what is needed, builds natively and for 32-bit Windows, and runs
# every test: the native suite, then the Windows programs under Wine, then the
# native suite again with the sanitizers, and every fuzz target for a while.
# Usage: tools/test.sh            (from anywhere; build folders go to build/ and build-win/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)

"$top/tools/install-deps.sh" all
# install-deps.sh has installed the browser: its test must not be skipped.
export SIFTERON_REQUIRE_BROWSER=1

echo "== native build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSIFTERON_TESTS=ON > /dev/null
cmake --build build -j "$jobs"
echo "== native tests"
ctest --test-dir build -j "$jobs" --output-on-failure

echo "== Windows build (i686, mingw-w64)"
cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" > /dev/null
cmake --build build-win -j "$jobs"

echo "== Windows tests under Wine"
source "$top/tools/wine-env.sh"
wine_start
trap wine_stop EXIT
ctest --test-dir build-win -j "$jobs" --output-on-failure

"$top/tools/test-sanitize.sh"
echo "== fuzzing, 30 s per target"
"$top/tools/fuzz.sh" 30
