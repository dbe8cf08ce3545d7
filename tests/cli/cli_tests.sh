#!/usr/bin/env bash
# End-to-end tests of the sifteron command line on small fixtures.
# Usage: cli_tests.sh PROGRAM [RUNNER]   (RUNNER: e.g. wine for the Windows build)
# Every result file is compared byte for byte with tests/cli/expected/<case>/.
set -u
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
runner=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
[ -n "${KEEP_WORK:-}" ] || trap 'rm -rf "$work"' EXIT; echo "work: $work"
# The user's own settings stay out of the way: each run sees an empty
# settings folder unless a case writes one.
export XDG_CONFIG_HOME=$work/config
passed=0
failed=0

sifteron() { $runner "$program" "$@"; }

fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
pass() { passed=$((passed + 1)); }

# check NAME EXPECTED_STATUS ACTUAL_STATUS
check_status() {
  if [ "$3" -eq "$2" ]; then pass; else fail "$1: exit status $3, expected $2"; fi
}

# check_contains NAME FILE TEXT
check_contains() {
  if tr -d '\r' < "$2" | grep -qF -- "$3"; then pass; else fail "$1: no \"$3\" in $(tr -d '\r' < "$2")"; fi
}

# compare_results CASE: every expected file against the one the run wrote
compare_results() {
  local case=$1 expected
  for expected in "$here/expected/$case"/*; do
    local name; name=$(basename "$expected")
    if cmp -s "$expected" "$work/$case/$name"; then pass; else
      fail "$case: $name differs"; diff <(cat -A "$expected") <(cat -A "$work/$case/$name") | head -20
    fi
  done
}

# new_case CASE: a folder holding a copy of the trace, entered
new_case() {
  mkdir -p "$work/$1"
  cp "$here/data/trace.log" "$here/data/irrelevant.txt" "$work/$1/"
  cd "$work/$1" || exit 1
}

# --- help, version, usage errors -------------------------------------------
cd "$work" || exit 1
sifteron --help > out.txt 2>&1; check_status help 0 $?
check_contains help out.txt "sifteron optimize INPUT"
sifteron --version > out.txt 2>&1; check_status version 0 $?
check_contains version out.txt "sifteron 1.3"
for args in "optimize" "optimize a.log --time-from 25:00:00" "optimize a.log --max-size 1x" \
            "optimize a.log --set NoSuchKey=1" "optimize a.log --bogus" "frobnicate"; do
  # shellcheck disable=SC2086
  sifteron $args > out.txt 2>&1; check_status "usage: $args" 2 $?
done

# --- the main job with its defaults ----------------------------------------
new_case defaults
sifteron optimize trace.log --patterns irrelevant.txt > listing.txt 2> errors.txt
check_status defaults 0 $?
compare_results defaults
check_contains "defaults listing" listing.txt "res_trace.log"
check_contains "defaults listing" listing.txt "res_trace_funcs.log"
check_contains "defaults listing" listing.txt "res_trace_SQLs.log"

# --- the pattern list installed beside the program ---------------------------
new_case installed
sifteron optimize trace.log -o out.log > /dev/null 2>&1; check_status installed 0 $?
if grep -q "JDB_" out.log; then fail "installed list: JDB_ lines kept"; else pass; fi
if grep -q "Calling Business function" out.log; then pass; else fail "installed list dropped a call line"; fi

# --- a settings file, overridden by --set -------------------------------------
new_case settings
printf '[OPTIMIZE]\r\nExcludeTime = 1\r\nExcludeDumping=0x1\r\nFunctionHierarchy=0\r\n[EXTRA]\r\nSQLsAddText="_sql"\r\n' > my.ini
sifteron optimize trace.log -o opt.log --patterns irrelevant.txt --settings my.ini --set ExcludeModule=0 \
  > listing.txt 2>&1
check_status settings 0 $?
compare_results settings
if [ -e opt_funcs.log ]; then fail "settings: functions report written though FunctionHierarchy=0"; else pass; fi

# --- every option on ------------------------------------------------------------
new_case everything
sifteron optimize trace.log -o all.log --patterns irrelevant.txt --set ExportAllFuncCalls=1 \
  --set SQL_DetailStatements=1 --set BuildRefFile=1 --set ExcludeDumping=1 --set ExcludeTime=1 \
  --set SuppressFastFunctions=1 > listing.txt 2>&1
check_status everything 0 $?
compare_results everything
check_contains "everything listing" listing.txt "all.lor"

# --- start time, start text, cap ----------------------------------------------
new_case start
sifteron optimize trace.log -o start.log --patterns irrelevant.txt --time-from 10:00:01 --set FunctionHierarchy=0 \
  --set SQLList=0 > /dev/null 2>&1
check_status start 0 $?
compare_results start

# --- failures -----------------------------------------------------------------
new_case failures
sifteron optimize missing.log > out.txt 2> errors.txt; check_status "missing input" 1 $?
check_contains "missing input" errors.txt "Error: Cannot open input file"
cp trace.log before.log
sifteron optimize trace.log -o trace.log > out.txt 2> errors.txt; check_status "output is input" 1 $?
check_contains "output is input" errors.txt "Errior: Cannot open output file"
if cmp -s trace.log before.log; then pass; else fail "output is input: the trace changed"; fi
sifteron optimize trace.log -o out.log --patterns none.txt > out.txt 2> errors.txt; check_status "no patterns" 1 $?
check_contains "no patterns" errors.txt "irrelevant lines"
: > empty.log
sifteron optimize empty.log > out.txt 2> errors.txt; check_status "empty input" 0 $?
if [ -s out.txt ]; then fail "empty input listed files"; else pass; fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
