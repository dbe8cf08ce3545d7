#!/usr/bin/env bash
# The command line under faults, end to end: what it prints, its exit status,
# and that a failed run lists no result and leaves the input as it was.
# Usage: cli_faults.sh PROGRAM   (a native build; run as any user)
set -u
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
passed=0
failed=0
trace=$here/../cli/data/trace.log

fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
pass() { passed=$((passed + 1)); }

# expect NAME STATUS STDERR_TEXT: the last run's status and message
expect() {
  if [ "$status" -eq "$2" ]; then pass; else fail "$1: exit status $status, expected $2"; fi
  if grep -qF -- "$3" err.txt; then pass; else fail "$1: no \"$3\" in: $(cat err.txt)"; fi
}

# expect_no_listing NAME: a failed run presents no result
expect_no_listing() {
  if [ -s out.txt ]; then fail "$1: results listed: $(cat out.txt)"; else pass; fi
}

# run_in CASE ARGS...: runs the program in a fresh folder holding the trace
run_in() {
  local case=$1
  shift
  mkdir -p "$work/$case"
  cd "$work/$case" || exit 1
  cp "$trace" trace.log
  "$program" optimize trace.log --patterns "$here/../cli/data/irrelevant.txt" "$@" > out.txt 2> err.txt
  status=$?
}

# --- the input cannot be opened, the output folder is a file ------------------
run_in missing-input
"$program" optimize nothing.log > out.txt 2> err.txt; status=$?
expect "missing input" 1 "Error: Cannot open input file"
expect_no_listing "missing input"

mkdir -p "$work/blocked"
echo "not a folder" > "$work/blocked/results"
run_in blocked -o results/out.log
expect "output folder is a file" 1 "Errior: Cannot open output file"
expect_no_listing "output folder is a file"
cmp -s trace.log "$trace" && pass || fail "output folder is a file: the input changed"

# --- a report file that cannot be created: the run goes on ---------------------
mkdir -p "$work/report/res_trace_funcs.log"
run_in report
expect "report cannot be created" 1 "Errior: Cannot create a file"
if grep -q "res_trace.log" out.txt && ! grep -q "_SQLs" out.txt; then pass; else
  fail "report cannot be created: listing $(cat out.txt)"; fi

# --- a full disk: the file-size limit stands in for it, for root too ------------
mkdir -p "$work/full"
cd "$work/full" || exit 1
for i in $(seq 1 400); do cat "$trace"; done > trace.log
cp trace.log copy.log
# An ignored SIGXFSZ stays ignored across exec: writes then fail as on a full disk.
(trap '' XFSZ; ulimit -f 64; exec "$program" optimize trace.log -o out.log --set ExcludeNonsence=0 > out.txt 2> err.txt)
status=$?
expect "full disk" 1 "Error: Cannot write to 'out.log'"
expect_no_listing "full disk"
cmp -s trace.log copy.log && pass || fail "full disk: the input changed"

# --- a device that is always full, and one whose reads fail -------------------
run_in device -o /dev/full --set FunctionHierarchy=0 --set SQLList=0 --set BuildRefFile=0
expect "always full device" 1 "Error: Cannot write to '/dev/full'"
expect_no_listing "always full device"
# Reading this process's memory from offset 0 fails with an I/O error.
"$program" optimize /proc/self/mem -o out.log > out.txt 2> err.txt; status=$?
expect "read error" 1 "Error: Cannot read input file"
expect_no_listing "read error"

# --- a read-only output folder (the administrator writes there anyway) ---------
if [ "$(id -u)" -ne 0 ]; then
  mkdir -p "$work/readonly/results"
  chmod 555 "$work/readonly/results"
  run_in readonly -o results/out.log
  expect "read-only output folder" 1 "Errior: Cannot open output file"
  expect_no_listing "read-only output folder"
fi

# --- a settings folder that cannot be created: the program's folder serves -----
mkdir -p "$work/nosettings"
echo "a file, not a folder" > "$work/nosettings/home"
(
  export HOME=$work/nosettings/home XDG_CONFIG_HOME=$work/nosettings/home/config
  cd "$work/nosettings" && cp "$trace" trace.log &&
    exec "$program" optimize trace.log > out.txt 2> err.txt
)
status=$?
cd "$work/nosettings" || exit 1
if [ "$status" -eq 0 ] && [ ! -s err.txt ] && grep -q "res_trace_SQLs.log" out.txt; then pass; else
  fail "settings folder cannot be created: status $status, $(cat err.txt)"; fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
