#!/usr/bin/env bash
# Times `sifteron optimize` on a large generated trace against the plain tools
# that read the same bytes: grep dropping the same patterns, and wc -l (just
# reading and counting lines). See bench/README.md.
#
# Usage: bench/bench.sh [BUILD_DIR]          (default: build at the repo root)
# Environment:
#   BENCH_SIZE       trace size for sifteron-tracegen --size (default 500M)
#   BENCH_RUNS       runs per command, at least 3 (default 3)
#   BENCH_SEED       generator seed (default 1)
#   BENCH_FUNCTIONS  distinct business functions in the trace (generator default)
#   BENCH_TABLES     distinct tables in the trace (generator default)
#   BENCH_FANOUT     callees and tables per business function (generator
#                    default; 0: a dense call graph)
#   BENCH_NO_BUILD   1: take the programs as they are, do not run cmake
#   BENCH_LIST       N: also time the pass with a list of N patterns taken from
#                    the trace's lines, alone and with the one-letter pattern Q
#   TMPDIR           where the temporary folder goes (default /tmp)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
size=${BENCH_SIZE:-500M}
runs=${BENCH_RUNS:-3}
seed=${BENCH_SEED:-1}
patterns=$root/optimize/irrelevant.txt
sifteron=$build/cli/sifteron
tracegen=$build/tools/sifteron-tracegen
timer=/usr/bin/time

die() { echo "bench: $*" >&2; exit 1; }

if ! [[ $runs =~ ^[0-9]+$ ]] || ((runs < 3)); then
  die "BENCH_RUNS must be a whole number of at least 3"
fi
[ -x "$timer" ] || die "$timer is missing (Debian package 'time'; tools/install-deps.sh installs it)"
[ -f "$patterns" ] || die "no pattern list at $patterns"

build_programs() {
  if [ "${BENCH_NO_BUILD:-0}" = 1 ]; then
    return
  fi
  if [ ! -f "$build/CMakeCache.txt" ]; then
    local generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    echo "Configuring a release build in $build"
    cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  local type
  type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
  [ "$type" = Release ] || echo "bench: warning: $build is a '$type' build, not Release" >&2
  echo "Building sifteron and sifteron-tracegen in $build"
  cmake --build "$build" --target sifteron sifteron-tracegen >/dev/null
}

build_programs
[ -x "$sifteron" ] || die "no program at $sifteron"
[ -x "$tracegen" ] || die "no program at $tracegen"

work=$(mktemp -d "${TMPDIR:-/tmp}/sifteron-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

trace=$work/jdedebug.log
gen_args=(--size "$size" --seed "$seed")
[ -n "${BENCH_FUNCTIONS:-}" ] && gen_args+=(--functions "$BENCH_FUNCTIONS")
[ -n "${BENCH_TABLES:-}" ] && gen_args+=(--tables "$BENCH_TABLES")
[ -n "${BENCH_FANOUT:-}" ] && gen_args+=(--fanout "$BENCH_FANOUT")
echo "Generating the trace: $tracegen ${gen_args[*]} -o $trace"
gen_start=$EPOCHREALTIME
"$tracegen" "${gen_args[@]}" -o "$trace"
gen_end=$EPOCHREALTIME
bytes=$(stat -c %s "$trace")
lines=$(wc -l < "$trace")
echo "  $bytes bytes, $lines lines, written in $(awk -v a="$gen_start" -v b="$gen_end" 'BEGIN { printf "%.2f", b - a }') s"

# grep and ripgrep take each line of the list as a pattern, CR included; the
# list has CR LF ends, so they get a copy without the CRs.
grep_patterns=$work/patterns.txt
tr -d '\r' < "$patterns" > "$grep_patterns"

# One timed run: wall seconds from the shell's clock (finer than time's %e),
# peak resident KiB from /usr/bin/time. Prints "SECONDS KIB".
# $1: exit codes that count as success (a regex); the rest: the command.
time_once() {
  local ok=$1; shift
  local start end status=0
  start=$EPOCHREALTIME
  "$timer" -f '%e %M' -o "$work/time.txt" "$@" > "$work/stdout.txt" 2> "$work/stderr.txt" || status=$?
  end=$EPOCHREALTIME
  if ! [[ $status =~ ^($ok)$ ]]; then
    echo "bench: '$*' failed with exit code $status" >&2
    sed 's/^/  /' "$work/stderr.txt" >&2
    exit 1
  fi
  awk -v a="$start" -v b="$end" -v kib="$(awk '{ print $2 }' "$work/time.txt")" \
    'BEGIN { printf "%.4f %d\n", b - a, kib }'
}

# Median of the seconds and maximum of the KiB of several "SECONDS KIB" lines.
summarize() {
  sort -n | awk '{ t[NR] = $1; if ($2 > m) m = $2 }
    END { med = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
          printf "%.4f %d\n", med, m }'
}

names=()
commands=()
medians=()
peaks=()

# $1: row name, $2: exit codes that count as success, $3: the command as
# printed, the rest: what runs. A command whose output goes to a file runs
# through `bash -c 'exec ...'`, so the writing is timed as it is in a shell.
bench() {
  local name=$1 ok=$2 shown=$3; shift 3
  local results="" i
  echo "Timing $name ($runs runs): $shown"
  for ((i = 1; i <= runs; i++)); do
    rm -rf "$work/out"; mkdir "$work/out"
    results+=$(time_once "$ok" "$@")$'\n'
  done
  local summary
  summary=$(printf '%s' "$results" | summarize)
  names+=("$name"); commands+=("$shown")
  medians+=("${summary% *}"); peaks+=("${summary#* }")
}

cat "$trace" > /dev/null  # start every command with the trace in the page cache

bench "sifteron optimize" 0 \
  "$sifteron optimize $trace -o $work/out/res_jdedebug.log --patterns $patterns" \
  "$sifteron" optimize "$trace" -o "$work/out/res_jdedebug.log" --patterns "$patterns"
[ -s "$work/out/res_jdedebug.log" ] || die "sifteron wrote no optimized log"
all_options=(--set ExcludeDumping=1 --set ExportAllFuncCalls=1 --set SQL_DetailStatements=1 --set BuildRefFile=1)
bench "sifteron (all on)" 0 \
  "$sifteron optimize $trace -o $work/out/res_jdedebug.log --patterns $patterns ${all_options[*]}" \
  "$sifteron" optimize "$trace" -o "$work/out/res_jdedebug.log" --patterns "$patterns" "${all_options[@]}"
bench "sifteron --hotspots" 0 \
  "$sifteron optimize $trace -o $work/out/res_jdedebug.log --patterns $patterns --hotspots" \
  "$sifteron" optimize "$trace" -o "$work/out/res_jdedebug.log" --patterns "$patterns" --hotspots
[ -s "$work/out/res_jdedebug_hotspots.html" ] || die "sifteron wrote no hot-spot page"

# The page's cost, in pairs: the pass without and with it, one after the
# other, so that a change in the machine's speed hits both alike; the median
# of the pairs' ratios.
paired_ratio() {
  local ratios="" i plain page
  echo "Timing the pass without and with --hotspots in $runs pairs"
  for ((i = 1; i <= runs; i++)); do
    rm -rf "$work/out"; mkdir "$work/out"
    plain=$(time_once 0 "$sifteron" optimize "$trace" -o "$work/out/res_jdedebug.log" --patterns "$patterns")
    plain=${plain% *}
    rm -rf "$work/out"; mkdir "$work/out"
    page=$(time_once 0 "$sifteron" optimize "$trace" -o "$work/out/res_jdedebug.log" --patterns "$patterns" --hotspots)
    page=${page% *}
    ratios+=$(awk -v a="$page" -v b="$plain" 'BEGIN { printf "%.4f 0", a / b }')$'\n'
  done
  hotspots_ratio=$(printf '%s' "$ratios" | summarize)
  hotspots_ratio=${hotspots_ratio% *}
}
paired_ratio

# shellcheck disable=SC2016  # the inner bash expands $1..$3
bench "grep -F -v -f" '0|1' \
  "grep -F -v -f $grep_patterns $trace > $work/out/grep.out" \
  bash -c 'exec grep -F -v -f "$1" "$2" > "$3"' _ "$grep_patterns" "$trace" "$work/out/grep.out"
bench "wc -l" 0 \
  "wc -l $trace" \
  wc -l "$trace"
if command -v rg >/dev/null; then
  # shellcheck disable=SC2016
  bench "rg -F -v -f" '0|1' \
    "rg -F -v -f $grep_patterns $trace > $work/out/rg.out" \
    bash -c 'exec rg -F -v -f "$1" "$2" > "$3"' _ "$grep_patterns" "$trace" "$work/out/rg.out"
fi

# A large list (BENCH_LIST=N): N distinct pieces (10 to 40 bytes) of the
# messages of distinct lines of the trace, as a user might collect them; then
# the same with Q, a one-letter pattern, at its end.
if [ -n "${BENCH_LIST:-}" ]; then
  [[ $BENCH_LIST =~ ^[1-9][0-9]*$ ]] || die "BENCH_LIST must be a whole number above 0"
  large=$work/large.txt
  LC_ALL=C awk -v want="$BENCH_LIST" -v seed="$seed" '
    BEGIN { srand(seed) }
    { sub(/\r$/, "") }
    seen[$0]++ { next }
    {
      n = split($0, field, "\t"); message = field[n]
      if (length(message) < 10) next
      size = 10 + int(rand() * ((length(message) < 40 ? length(message) : 40) - 9))
      piece = substr(message, 1 + int(rand() * (length(message) - size + 1)), size)
      if (piece in taken) next
      taken[piece] = 1; printf "%s\r\n", piece
      if (++count == want) exit
    }' "$trace" > "$large"
  listed=$(wc -l < "$large")
  bench "sifteron, $listed patterns" 0 \
    "$sifteron optimize $trace -o $work/out/res_jdedebug.log --patterns $large" \
    "$sifteron" optimize "$trace" -o "$work/out/res_jdedebug.log" --patterns "$large"
  printf 'Q\r\n' >> "$large"
  bench "sifteron, $listed + Q" 0 \
    "$sifteron optimize $trace -o $work/out/res_jdedebug.log --patterns $large" \
    "$sifteron" optimize "$trace" -o "$work/out/res_jdedebug.log" --patterns "$large"
fi

echo
echo "Trace: $bytes bytes ($(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }') MB), $lines lines; median of $runs runs each"
printf '%-26s %10s %10s %10s %15s\n' command "median s" "MB/s" "peak MiB" "sifteron/this"
sifteron_median=${medians[0]}
for i in "${!names[@]}"; do
  awk -v name="${names[$i]}" -v t="${medians[$i]}" -v kib="${peaks[$i]}" \
      -v bytes="$bytes" -v s="$sifteron_median" 'BEGIN {
    rate = (t > 0) ? sprintf("%.1f", bytes / 1e6 / t) : "-"
    ratio = (t > 0) ? sprintf("%.2f", s / t) : "-"
    printf "%-26s %10.3f %10s %10.1f %15s\n", name, t, rate, kib / 1024, ratio }'
done
echo "The pass with the hot-spot page against the pass without it, paired: $hotspots_ratio (median of $runs pairs)"
# Scaling (BENCH_SCALING=1): the same pass on traces of other sizes, and on
# traces with 100,000 distinct function and table names or with one single
# statement key, or with a dense call graph; the time should grow with the
# size alone and the peak memory stay where it is for a given set of names
# and calling pairs (a dense graph keeps adding pairs, and the report keeps
# them all).
scale_row() {  # LABEL SIZE GENERATOR-ARGS...
  local label=$1 scale=$2; shift 2
  local scaled=$work/scale.log results="" i summary scaled_bytes
  "$tracegen" --size "$scale" --seed "$seed" "$@" -o "$scaled"
  for ((i = 1; i <= runs; i++)); do
    rm -rf "$work/out"; mkdir "$work/out"
    results+=$(time_once 0 "$sifteron" optimize "$scaled" -o "$work/out/res.log" --patterns "$patterns")$'\n'
  done
  summary=$(printf '%s' "$results" | summarize)
  scaled_bytes=$(stat -c %s "$scaled")
  awk -v label="$label" -v bytes="$scaled_bytes" -v t="${summary% *}" -v kib="${summary#* }" 'BEGIN {
    printf "%-22s %12d %10.3f %10.1f %10.1f\n", label, bytes, t, bytes / 1e6 / t, kib / 1024 }'
  rm -f "$scaled"
}
if [ "${BENCH_SCALING:-0}" = 1 ]; then
  echo
  echo "Scaling (generator seed $seed, median of $runs runs):"
  printf '%-22s %12s %10s %10s %10s\n' trace bytes "median s" "MB/s" "peak MiB"
  for scale in 250M 500M 1G; do scale_row "$scale" "$scale"; done
  for scale in 250M 500M; do scale_row "$scale, 100k names" "$scale" --functions 100000 --tables 100000; done
  for scale in 250M 500M; do scale_row "$scale, one table" "$scale" --tables 1; done
  for scale in 250M 500M 1G; do scale_row "$scale, dense calls" "$scale" --fanout 0; done
fi

echo
echo "sifteron/this: sifteron's median time divided by the command's (below 1: sifteron is faster)."
echo "Commands:"
for i in "${!names[@]}"; do
  echo "  ${commands[$i]}"
done
