#!/usr/bin/env bash
# Every output of a generated trace, for a fixed seed and option sets, must
# keep its exact bytes whatever is done to make the pass faster: this compares
# their MD5 sums with the ones recorded in output_checksums.txt. The traces
# have a dense call graph (--fanout 0): every call adds to the pair tables.
# Usage: output_checksums.sh SIFTERON TRACEGEN [RUNNER]
#        output_checksums.sh --record SIFTERON TRACEGEN   (rewrites the record)
set -u
record=0
if [ "${1:-}" = --record ]; then record=1; shift; fi
here=$(cd "$(dirname "$0")" && pwd)
abs() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
sifteron=$(abs "$1")
tracegen=$(abs "$2")
runner=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
cd "$work" || exit 1

$runner "$tracegen" --size 24M --seed 11 --form mixed --functions 2000 --tables 400 --fanout 0 -o trace.log
$runner "$tracegen" --size 4M --seed 12 --form dash --midnight --fanout 0 -o midnight.log
cp "$here/../../optimize/irrelevant.txt" patterns.txt

run() {  # NAME TRACE ARGS...
  local name=$1 trace=$2; shift 2
  mkdir -p "$name"
  $runner "$sifteron" optimize "$trace" -o "$name/out.log" --patterns patterns.txt "$@" > /dev/null 2>&1 \
    || echo "run $name failed" >&2
}
run defaults trace.log
run everything trace.log --set ExcludeDumping=1 --set ExportAllFuncCalls=1 --set SQL_DetailStatements=1 \
  --set BuildRefFile=1 --set SQL_IgnoreSystemTables=0 --set SuppressFastFunctions=1 --set SQL_SuppressFast=1
run plain trace.log --set ExcludeNonsence=0 --set ExcludeModule=0 --set ExcludeTime=1
run midnight midnight.log --set ExportAllFuncCalls=1 --time-from 23:59:00 --text-from Calling

sums=$(cd "$work" && md5sum defaults/* everything/* plain/* midnight/* | sort -k 2)
if [ "$record" = 1 ]; then
  echo "$sums" > "$here/output_checksums.txt"
  echo "recorded $(echo "$sums" | wc -l) checksums"
  exit 0
fi
if diff <(echo "$sums") "$here/output_checksums.txt"; then
  echo "$(echo "$sums" | wc -l) passed, 0 failed"
else
  echo "0 passed, 1 failed: outputs differ from the recorded checksums"
  exit 1
fi
