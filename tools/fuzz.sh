#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) into build-fuzz/, seeds their corpora from
# the trace generator and runs each target for a bounded time, one after the
# other. Prints the executions of each; a crash, a leak, a broken promise or
# an input that hangs fails the script and leaves the input in
# build-fuzz/findings/.
# Usage: tools/fuzz.sh [SECONDS_PER_TARGET]   (default 30; tools/install-deps.sh first)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
seconds=${1:-30}
build=build-fuzz
targets=(fuzz_pass fuzz_sql_key fuzz_ini fuzz_patterns)

echo "== fuzz build (clang, libFuzzer, ASan + UBSan)"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSIFTERON_TESTS=OFF -DSIFTERON_FUZZ=ON > /dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" sifteron-tracegen

# Seeds: small generated traces of every form, their statement lines, INI
# texts as the program and the client write them, and the installed list.
seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds"/{fuzz_pass,fuzz_sql_key,fuzz_ini,fuzz_patterns}
gen=$build/tools/sifteron-tracegen
n=0
for form in tab dash mixed; do
  for seed in 1 2; do
    n=$((n + 1))
    "$gen" --size 4K --seed "$seed" --form "$form" --functions 8 --tables 6 -o "$seeds/fuzz_pass/trace$n.log"
  done
done
"$gen" --size 4K --seed 3 --midnight -o "$seeds/fuzz_pass/midnight.log"
"$gen" --size 4K --seed 4 --plain -o "$seeds/fuzz_pass/plain.log"
"$gen" --size 64K --seed 5 --form mixed -o "$build/statements.log"
grep -a -m 40 -E 'SELECT |Fetched the record|No More Data found' "$build/statements.log" |
  split -l 4 - "$seeds/fuzz_sql_key/lines"
printf '[GENERAL]\r\nSourcePath=C:\\\r\nX=206\r\n[OPTIMIZE]\r\nExcludeNonsence=1\r\nExcludeTime=0\r\n[EXTRA]\r\nFuncAddText=_funcs\r\n[TRAYBAR]\r\nShowEnvironment=1\r\n' \
  > "$seeds/fuzz_ini/sifteron.ini"
printf '; client settings\r\n[DEBUG]\r\nOutput=FILE\r\nDebugFile=C:\\jdedebug.log\r\n\r\n[SIGNON]\r\nLASTENV = "PD920" \r\n[DEBUG]\r\nOutput=NONE' \
  > "$seeds/fuzz_ini/jde.ini"
cp optimize/irrelevant.txt "$seeds/fuzz_patterns/"
head -c 2000 "$seeds/fuzz_pass/trace1.log" > "$seeds/fuzz_patterns/trace.log"

# The pattern files the targets write go here, in memory where possible.
scratch=$(mktemp -d "$( [ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/sifteron-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export SIFTERON_FUZZ_SCRATCH=$scratch
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/findings"
failed=0
total=0
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  mkdir -p "$corpus"
  log=$build/$target.log
  status=0
  "$build/fuzz/$target" "$corpus" "$seeds/$target" -max_total_time="$seconds" -timeout=25 \
    -max_len=12000 -print_final_stats=1 -artifact_prefix="$build/findings/$target-" > "$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  runs=${runs:-0}
  total=$((total + runs))
  if [ "$status" -eq 0 ]; then
    printf '%-14s %10d executions in %ss, no finding\n' "$target" "$runs" "$seconds"
  else
    failed=1
    printf '%-14s %10d executions, FINDING (exit %d):\n' "$target" "$runs" "$status"
    grep -m 20 -E 'broken promise|ERROR|SUMMARY|Test unit written' "$log" || true
    echo "   full log: $log"
  fi
done
echo "fuzzing: $total executions in all"
exit "$failed"
