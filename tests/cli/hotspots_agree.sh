#!/usr/bin/env bash
# The hot-spot tables of generated traces agree with the two reports where
# both count the same thing: the calls of every function, the time of every
# function that never calls itself (directly or round others), and the
# executions and time of every statement key. Times agree to the reports'
# two decimals. The specified outputs are the same with the page as without.
# Usage: hotspots_agree.sh SIFTERON TRACEGEN [RUNNER]
set -u
abs() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
sifteron=$(abs "$1")
tracegen=$(abs "$2")
runner=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
cd "$work" || exit 1
passed=0
failed=0

# Functions called while open already, from the trace's call lines: NAME per line.
self_calling() {
  tr -d '\r' < "$1" | awk '
    /Calling Business function / && match($0, /BSFNLevel = [0-9]+/) {
      level = substr($0, RSTART + 12, RLENGTH - 12) + 0
      name = substr($0, index($0, "Calling Business function ") + 26)
      sub(/[ .].*/, "", name)
      for (l = 1; l < level; l++) if (open[l] == name) print name
      open[level] = name
    }' | sort -u
}

# NAME,CALLS,SECONDS of each block of a report: the label of its name line and of its calls line.
report_figures() {  # FILE NAME-LABEL CALLS-LABEL
  tr -d '\r' < "$1" | awk -v nameLabel="$2" -v callsLabel="$3" '
    index($0, nameLabel) == 1 { name = substr($0, length(nameLabel) + 1); counted = 0 }
    !counted && index($0, callsLabel) == 1 { calls = substr($0, length(callsLabel) + 1) + 0; counted = 1 }
    /^ +Time:/ { split($0, f, " "); print name "," calls "," f[2] }'
}

# Joins the CSV rows (NAME,CALLS,MS) with the report's (NAME,CALLS,SECONDS)
# and prints every disagreement; names in SKIP are compared by calls only.
compare() {  # LABEL CSV-FIGURES REPORT-FIGURES SKIP
  awk -F, -v label="$1" '
    FILENAME == ARGV[1] { calls[$1] = $2; seconds[$1] = $3; next }
    FILENAME == ARGV[2] { skip[$1] = 1; next }
    {
      if (!($1 in calls)) { print label ": " $1 " is in the table but not in the report"; next }
      if ($2 != calls[$1]) print label ": " $1 " has " $2 " calls in the table, " calls[$1] " in the report"
      if (!($1 in skip) && ($3 - seconds[$1] * 1000 > 5 || seconds[$1] * 1000 - $3 > 5))
        print label ": " $1 " took " $3 " ms in the table, " seconds[$1] " s in the report"
      rows++
    }
    END { if (rows == 0) print label ": no rows compared" }' "$3" "$4" "$2"
}

check() {  # LABEL TRACE ARGS...
  local label=$1 trace=$2; shift 2
  mkdir -p "$label/with" "$label/without"
  $runner "$sifteron" optimize "$trace" -o "$label/with/out.log" --patterns patterns.txt --csv "$@" > /dev/null 2>&1 \
    || { echo "FAIL $label: the run with the page failed"; failed=$((failed + 1)); return; }
  $runner "$sifteron" optimize "$trace" -o "$label/without/out.log" --patterns patterns.txt "$@" > /dev/null 2>&1
  local problems="" name
  for name in out.log out_funcs.log out_SQLs.log; do
    cmp -s "$label/with/$name" "$label/without/$name" || problems+="$label: $name differs with the page"$'\n'
  done
  self_calling "$trace" > "$label/skip.txt"
  # function,calls,returned_calls,self_ms,total_ms,...
  tr -d '\r' < "$label/with/out_hotspots_funcs.csv" | awk -F, 'NR > 1 { print $1 "," $2 "," $5 }' > "$label/funcs.txt"
  report_figures "$label/with/out_funcs.log" "Function: " "   Calls: " > "$label/funcs-report.txt"
  problems+=$(compare "$label functions" "$label/funcs.txt" "$label/funcs-report.txt" "$label/skip.txt")
  # statement,executions,total_ms,...
  tr -d '\r' < "$label/with/out_hotspots_sqls.csv" | awk -F, 'NR > 1 { print $1 "," $2 "," $3 }' > "$label/sqls.txt"
  report_figures "$label/with/out_SQLs.log" "SQL Statement: " "        Calls: " > "$label/sqls-report.txt"
  : > "$label/none.txt"
  problems+=$(compare "$label statements" "$label/sqls.txt" "$label/sqls-report.txt" "$label/none.txt")
  if [ -z "$problems" ]; then
    passed=$((passed + 1))
    echo "ok $label: $(wc -l < "$label/funcs.txt") functions ($(wc -l < "$label/skip.txt") calling themselves), $(wc -l < "$label/sqls.txt") statements"
  else
    failed=$((failed + 1))
    echo "FAIL $problems" | head -20
  fi
}

cp "$here/../../optimize/irrelevant.txt" patterns.txt
$runner "$tracegen" --size 6M --seed 21 --form mixed -o mixed.log
$runner "$tracegen" --size 3M --seed 22 --form dash --midnight -o midnight.log
$runner "$tracegen" --size 4M --seed 23 --fanout 0 --functions 40 -o dense.log
check mixed mixed.log
check midnight midnight.log --set ExcludeDumping=1
check dense dense.log --set ExportAllFuncCalls=1 --set SQL_IgnoreSystemTables=0

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
