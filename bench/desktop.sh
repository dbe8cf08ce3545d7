#!/usr/bin/env bash
# Times the desktop program against the command line on the same large trace,
# both under Wine: the start-up to a visible main window, the run from Start
# to the results chooser against `sifteron.exe optimize`, and the peak memory
# of each. See bench/README.md.
#
# Usage: bench/desktop.sh [BUILD_DIR] [WINDOWS_BUILD_DIR]   (default: build, build-win)
# Environment: BENCH_SIZE (default 500M), BENCH_RUNS (default 3), BENCH_SEED (default 1), TMPDIR
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
build_win=${2:-$root/build-win}
size=${BENCH_SIZE:-500M}
runs=${BENCH_RUNS:-3}
seed=${BENCH_SEED:-1}
tracegen=$build/tools/sifteron-tracegen
cli=$build_win/cli/sifteron.exe
desktop=$build_win/desktop/Sifteron.exe
driver=$build_win/tests/sifteron_desktop_run.exe

for program in "$tracegen" "$cli" "$desktop" "$driver"; do
  [ -e "$program" ] || { echo "bench: $program is missing; build both folders first" >&2; exit 1; }
done

work=$(mktemp -d)
source "$root/tools/wine-env.sh"
cleanup() { wine_stop; rm -rf "$work"; }
trap cleanup EXIT
wine_start
cd "$work"

"$tracegen" --size "$size" --seed "$seed" -o trace.log
bytes=$(stat -c %s trace.log)
cat trace.log > /dev/null  # in the page cache for every run

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The command line is started and measured by the same Windows program as
# the window, so that both times and peaks are taken alike.
echo "== command line: sifteron.exe optimize trace.log -o cli.log ($runs runs)"
: > cli.txt
for _ in $(seq "$runs"); do
  wine "$driver" --command "$(winepath -w "$cli")" optimize trace.log -o cli.log | tr -d '\r' >> cli.txt
done
cli_s=$(cut -d' ' -f1 cli.txt | median)
cli_mib=$(cut -d' ' -f2 cli.txt | median)

echo "== command line start-up alone: sifteron.exe --version ($runs runs)"
: > version.txt
for _ in $(seq "$runs"); do
  wine "$driver" --command "$(winepath -w "$cli")" --version | tr -d '\r' >> version.txt
done
version_s=$(cut -d' ' -f1 version.txt | median)

echo "== desktop program: Start to the results chooser ($runs runs)"
wine "$driver" "$desktop" "$work/trace.log" "$work/window.log" "$runs" | tr -d '\r' | tail -n +2 > window.txt
start_s=$(cut -d' ' -f1 window.txt | median)
window_s=$(cut -d' ' -f2 window.txt | median)
window_mib=$(cut -d' ' -f3 window.txt | median)

for name in "" _funcs _SQLs; do
  cmp -s "cli$name.log" "window$name.log" || { echo "bench: cli$name.log and window$name.log differ" >&2; exit 1; }
done

echo
echo "Trace: $bytes bytes; median of $runs runs each, under Wine"
printf '%-34s %10s %10s %10s\n' "" "median s" "MB/s" "peak MiB"
printf '%-34s %10s %10s\n' "desktop start-up to main window" "$start_s" ""
printf '%-34s %10s %10.1f %10s\n' "desktop Start to results chooser" "$window_s" \
  "$(echo "$bytes $window_s" | awk '{ print $1 / 1e6 / $2 }')" "$window_mib"
printf '%-34s %10s %10.1f %10s\n' "sifteron.exe optimize" "$cli_s" \
  "$(echo "$bytes $cli_s" | awk '{ print $1 / 1e6 / $2 }')" "$cli_mib"
printf '%-34s %10s\n' "sifteron.exe --version" "$version_s"
echo "(the command line's times include its start-up; the outputs of both are byte for byte the same;"
echo " peak MiB is the resident set, Wine's own part included)"
