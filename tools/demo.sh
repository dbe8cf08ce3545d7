#!/usr/bin/env bash
# Installs what is needed, builds the command line and runs the main job on
# the bundled sample trace: the optimized log and both reports go to out/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

"$top/tools/install-deps.sh" native
# A build folder that tools/test.sh set up keeps its tests: switching them off
# here would leave ctest running test programs that no longer get rebuilt.
if [ -f build/CMakeCache.txt ]; then
  cmake -S . -B build > /dev/null
else
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSIFTERON_TESTS=OFF > /dev/null
fi
cmake --build build -j "$(nproc)" --target sifteron
mkdir -p out
echo "== sifteron optimize samples/jdedebug.log -o out/res_jdedebug.log"
build/cli/sifteron optimize samples/jdedebug.log -o out/res_jdedebug.log
