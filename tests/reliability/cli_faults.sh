#!/usr/bin/env bash
# The command line under faults, end to end: what it prints, its exit status,
# and that a failed run lists no result and leaves the input as it was.
# Usage: cli_faults.sh PROGRAM [SANITIZED]   (a native build; run as any user;
#        SANITIZED 1: the program is built with the sanitizers, which take
#        more address space than a memory limit allows)
set -u
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
sanitized=${2:-0}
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

# expect_nothing_left NAME: no file of the run is left under a temporary name
expect_nothing_left() {
  if ls -a | grep -q '\.tmp[0-9]'; then fail "$1: left behind: $(ls -a | grep '\.tmp[0-9]')"; else pass; fi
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
expect "missing input" 1 "sifteron: Cannot open input file 'nothing.log'"
expect_no_listing "missing input"

mkdir -p "$work/blocked"
echo "not a folder" > "$work/blocked/results"
run_in blocked -o results/out.log
expect "output folder is a file" 1 "sifteron: Cannot open output file 'results/out.log'"
expect_no_listing "output folder is a file"
cmp -s trace.log "$trace" && pass || fail "output folder is a file: the input changed"

# --- a report file that cannot be created: the run goes on ---------------------
mkdir -p "$work/report/res_trace_funcs.log"
run_in report
expect "report cannot be created" 1 "sifteron: Cannot create a file 'res_trace_funcs.log'"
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
expect "full disk" 1 "sifteron: Cannot write to 'out.log'"
expect_no_listing "full disk"
cmp -s trace.log copy.log && pass || fail "full disk: the input changed"

# --- a device that is always full, and one whose reads fail -------------------
run_in device -o /dev/full --set FunctionHierarchy=0 --set SQLList=0 --set BuildRefFile=0
expect "always full device" 1 "sifteron: Cannot write to '/dev/full'"
expect_no_listing "always full device"
# Reading this process's memory from offset 0 fails with an I/O error.
"$program" optimize /proc/self/mem -o out.log > out.txt 2> err.txt; status=$?
expect "read error" 1 "sifteron: Cannot read input file '/proc/self/mem'"
expect_no_listing "read error"

# --- a read-only output folder (the administrator writes there anyway) ---------
if [ "$(id -u)" -ne 0 ]; then
  mkdir -p "$work/readonly/results"
  chmod 555 "$work/readonly/results"
  run_in readonly -o results/out.log
  expect "read-only output folder" 1 "sifteron: Cannot open output file 'results/out.log'"
  expect_no_listing "read-only output folder"
fi

# --- out of memory: a line longer than the memory the run may take -------------
if [ "$sanitized" != 1 ]; then
  mkdir -p "$work/memory"
  cd "$work/memory" || exit 1
  head -c 100000000 /dev/zero | tr '\0' x > trace.log
  printf 'earlier\r\n' > res_trace.log
  cp res_trace.log earlier.log
  (ulimit -v 65536; exec "$program" optimize trace.log --set ExcludeNonsence=0 > out.txt 2> err.txt)
  status=$?
  expect "out of memory" 1 "Not enough memory"
  expect_no_listing "out of memory"
  cmp -s res_trace.log earlier.log && pass || fail "out of memory: the earlier result changed"
  expect_nothing_left "out of memory"
  rm -f trace.log
fi

# --- interrupted runs, and a second run on results the first is writing --------
# The trace is a pipe that the test keeps open: the run waits in a read, its
# results begun under temporary names, when the signal comes. A shell starts
# its background commands with SIGINT ignored, which the program respects:
# env gives it the signal back. A watchdog ends a run that hangs.
for signal in INT TERM; do
  mkdir -p "$work/interrupt-$signal"
  cd "$work/interrupt-$signal" || exit 1
  mkfifo trace.log
  printf 'earlier\r\n' > res_trace.log
  cp res_trace.log earlier.log
  env --default-signal=INT "$program" optimize trace.log --set ExcludeNonsence=0 > out.txt 2> err.txt &
  pid=$!
  (sleep 60; kill -KILL "$pid") > /dev/null 2>&1 &
  watchdog=$!
  exec 3> trace.log
  printf 'Dec 12 10:00:00.000\t4512/3340 WRK\t- a line\r\n' >&3
  for _ in $(seq 1 200); do ls -a | grep -q '\.tmp[0-9]' && break; sleep 0.05; done
  ls -a | grep -q '\.tmp[0-9]' && pass || fail "interrupt $signal: the run began no results"
  "$program" optimize trace.log --set ExcludeNonsence=0 > second.txt 2> second-err.txt
  status=$?
  if [ "$status" -eq 1 ] && grep -qF "another run of Sifteron is writing it" second-err.txt; then pass; else
    fail "second run on the same results: status $status, $(cat second-err.txt)"; fi
  kill -"$signal" "$pid"
  wait "$pid"
  status=$?
  pkill -P "$watchdog"
  kill "$watchdog" 2> /dev/null
  exec 3>&-
  expected=$((128 + $(kill -l "$signal")))
  [ "$status" -eq "$expected" ] && pass || fail "interrupt $signal: exit status $status, expected $expected"
  cmp -s res_trace.log earlier.log && pass || fail "interrupt $signal: the earlier result changed"
  expect_nothing_left "interrupt $signal"
done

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
