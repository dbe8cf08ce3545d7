#!/usr/bin/env bash
# Builds the native suite with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ and runs every test there: a memory error, a leak or
# undefined behaviour anywhere makes the test that hit it fail.
# Usage: tools/test-sanitize.sh   (tools/install-deps.sh native first)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)

# Leaks count as failures; halt_on_error keeps a report from scrolling past.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "== sanitizer build (ASan + UBSan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSIFTERON_TESTS=ON \
  -DSIFTERON_SANITIZE=ON > /dev/null
cmake --build build-asan -j "$jobs"
echo "== sanitizer tests"
ctest --test-dir build-asan -j "$jobs" --output-on-failure
