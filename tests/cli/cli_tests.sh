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

# --- help and version ----------------------------------------------------------
cd "$work" || exit 1
sifteron --help > out.txt 2>&1; check_status help 0 $?
check_contains help out.txt "sifteron optimize INPUT"
check_contains help out.txt "SQL_ShowNumOfRecs      1       SQLs"
sifteron --version > out.txt 2>&1; check_status version 0 $?
check_contains version out.txt "sifteron 1.3"

# The README shows the help's table of settings keys as it stands.
key_table() { tr -d '\r' | awk '/^  \[OPTIMIZE\]/ { on = 1 } on && (/^$/ || /^```/) { exit } on'; }
if diff <(sifteron --help | key_table) <(key_table < "$here/../../README.md") > table.diff; then pass; else
  fail "README: the table of settings keys differs from the help's"; cat table.diff; fi

# --- the main job with its defaults ----------------------------------------
new_case defaults
sifteron optimize trace.log --patterns irrelevant.txt > listing.txt 2> errors.txt
check_status defaults 0 $?
compare_results defaults
for name in res_trace.log res_trace_funcs.log res_trace_SQLs.log; do
  check_contains "defaults listing" listing.txt "$(wc -c < "$name") bytes  $name"
done
check_contains "defaults summary" listing.txt "1 kB, 14 lines read, 12 kept; 1 function in 1 call; 1 statement in 1 run; trace 10:00:00.000 to 10:00:01.500 (2 s)"
if [ -s errors.txt ]; then fail "defaults: stderr: $(cat errors.txt)"; else pass; fi

# --- the pattern list installed beside the program ---------------------------
new_case installed
sifteron optimize trace.log -o out.log > /dev/null 2>&1; check_status installed 0 $?
if grep -q "JDB_" out.log; then fail "installed list: JDB_ lines kept"; else pass; fi
if grep -q "Calling Business function" out.log; then pass; else fail "installed list dropped a call line"; fi

# --- the hot-spot page beside the reports, which stay as they are -------------
new_case hotspots
sifteron optimize trace.log --patterns irrelevant.txt --csv > listing.txt 2> errors.txt
check_status hotspots 0 $?
for name in res_trace.log res_trace_funcs.log res_trace_SQLs.log; do
  if cmp -s "$here/expected/defaults/$name" "$name"; then pass; else fail "hotspots: $name differs from the run without"; fi
done
for name in res_trace_hotspots.html res_trace_hotspots_funcs.csv res_trace_hotspots_sqls.csv \
            "Top functions by self time" "F4211FSEndDoc (1 call)" "Top statements by total time"; do
  check_contains "hotspots listing" listing.txt "$name"
done
check_contains "hotspots page" res_trace_hotspots.html "<h2>Call tree</h2>"
printf '[EXTRA]\r\nHotSpotsReport=1\r\n' > on.ini
sifteron optimize trace.log -o set.log --patterns irrelevant.txt --settings on.ini > listing.txt 2>&1
check_status "hotspots setting" 0 $?
if [ -s set_hotspots.html ] && [ ! -e set_hotspots_funcs.csv ]; then pass; else fail "HotSpotsReport=1: no page, or CSV files unasked"; fi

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

# --- command lines: exit status and what stderr says -------------------------------
# Each row: the exit status, words that stderr must hold ("-": stderr stays
# empty), and the words after "sifteron", read as the shell reads them.
new_case lines
mkdir folder
: > empty.log
for i in 1 2 3 4 5; do cat trace.log; done > big.log
printf 'Dear team,\r\nthe report is attached.\r\n' > notes.txt
# A client's jde.ini and its trace for the debug verbs; one read-only, one
# naming a trace that is not there.
printf '; the client'"'"'s own\r\n[DEBUG]\r\nOutput=NONE\r\nLEVEL=BSFN\r\nDebugFile=client.log\r\n[SIGNON]\r\nLASTENV=DV812\r\n' > jde.ini
head -c 3000000 /dev/zero > client.log
cp jde.ini ro.ini
chmod 444 ro.ini
printf '[DEBUG]\r\nDebugFile=gone.log\r\n' > nolog.ini
while IFS='|' read -r status words args; do
  status=${status// /}
  words=$(echo "$words" | sed 's/^ *//; s/ *$//')
  eval "set -- $args"
  sifteron "$@" < /dev/null > out.txt 2> err.txt
  actual=$?
  name="sifteron$args"
  check_status "$name" "$status" "$actual"
  if [ "$words" = - ]; then
    if [ -s err.txt ]; then fail "$name: stderr: $(cat err.txt)"; else pass; fi
  else
    check_contains "$name" err.txt "$words"
  fi
  # Terminal lines carry the program's name, never a window's caption.
  if tr -d '\r' < err.txt | grep -qE '^(Error|Errior|Information):'; then fail "$name: a caption on stderr"; else pass; fi
done <<'TABLE'
2 | no command given                                  |
2 | unknown command 'frobnicate'                      | frobnicate
2 | to optimize it: sifteron optimize trace.log       | trace.log
2 | unknown option '--bogus'                          | optimize trace.log --bogus
2 | -o goes after the command                         | -o out.log optimize trace.log
2 | no input file given                               | optimize
2 | the pass needs a file it can size                 | optimize -
2 | cannot go to standard output                      | optimize trace.log -o -
2 | only one input file can be given: 'other.log'     | optimize trace.log other.log
2 | --time-from takes a time of day as HH:MM:SS       | optimize trace.log --time-from 25:00:00
2 | --max-size takes a whole number of kB             | optimize trace.log --max-size=1x
2 | --max-size needs a value                          | optimize trace.log --max-size
2 | --help takes no value                             | optimize trace.log --help=1
2 | did you mean ExcludeTime?                         | optimize trace.log --set ExcludTime=1
2 | it is a key of TRAYBAR                            | optimize trace.log --set ShowEnvironment=0
2 | give 1 (on) or 0 (off)                            | optimize trace.log --set ExcludeTime=yes
2 | give 1 (on) or 0 (off)                            | optimize trace.log --set=SQLList=true
2 | --settings: there is no file 'none.ini'           | optimize trace.log --settings none.ini
2 | --settings 'folder' is a folder                   | optimize trace.log --settings=folder
2 | --patterns: there is no file 'none.txt'           | optimize trace.log --patterns none.txt
1 | sifteron: Cannot open input file 'missing.log'    | optimize missing.log
1 | Cannot open input file 'folder': it is a folder   | optimize folder
1 | Cannot open input file '-h'                       | optimize -o out.log -- -h
1 | Cannot open output file 'folder': it is a folder  | optimize trace.log -o folder
1 | Cannot open output file 'trace.log': it is the input file | optimize trace.log -o trace.log
0 | -                                                 | optimize trace.log --output=out.log --patterns irrelevant.txt
0 | -                                                 | optimize trace.log -o out.log --set ExcludeTime=0x1 --set SQLList=' 7 '
0 | 'empty.log' is empty                              | optimize empty.log
0 | no line reached the start time 11:00:00           | optimize trace.log -o out.log --time-from 11:00:00
0 | no line kept contained the start text 'no such text' | optimize trace.log -o out.log --text-from 'no such text'
0 | the optimized log passed --max-size 1 kB          | optimize big.log -o out.log --max-size=1 --set ExcludeNonsence=0
0 | nothing in 'notes.txt' looked like a trace        | optimize notes.txt
0 | --patterns 'irrelevant.txt' is not read           | optimize trace.log -o out.log --patterns irrelevant.txt --set ExcludeNonsence=0
2 | debug needs one of status, on, off, erase         | debug
2 | unknown debug command 'up'                        | debug up --jde-ini jde.ini
2 | --jde-ini needs a value                           | debug status --jde-ini
2 | --jde-ini 'folder' is a folder                    | debug status --jde-ini folder
0 | -                                                 | debug status --jde-ini jde.ini
1 | Unable to write to ro.ini                         | debug on --jde-ini ro.ini
1 | Couldn't rewrite the Jdedebug.log: there is none  | debug erase --jde-ini nolog.ini
TABLE
cmp -s trace.log "$here/data/trace.log" && pass || fail "the input changed"

# The debug verbs: what status shows, what on and off write (every other byte
# of jde.ini stays), and erase empties the trace, which stays.
sifteron debug status --jde-ini jde.ini > out.txt 2> err.txt; check_status "debug status" 0 $?
for words in "Debugging:    off" "jdedebug.log: client.log, 3 MB" "Environment:  DV812"; do
  check_contains "debug status" out.txt "$words"
done
sifteron debug on --jde-ini jde.ini > out.txt 2> err.txt; check_status "debug on" 0 $?
check_contains "debug on" out.txt "This change will take effect after EntepriseOne restarts"
levels=BSFN,EVENTS,SF_CONTROL,SF_GRID,SF_PARENT_CHILD,SF_GENERAL,SF_MESSAGING,SF_WORKFLOW,SF_WORKFLOW_ADMIN,SF_MEDIA_OBJ
printf '; the client'"'"'s own\r\n[DEBUG]\r\nOutput=FILE\r\nLEVEL=%s\r\nDebugFile=client.log\r\n[SIGNON]\r\nLASTENV=DV812\r\n' "$levels" > on.ini
cmp -s jde.ini on.ini && pass || fail "debug on: jde.ini is $(cat -A jde.ini)"
sifteron debug status --jde-ini=jde.ini > out.txt 2> err.txt
check_contains "debug status after on" out.txt "Debugging:    on"
sifteron debug off --jde-ini=jde.ini > out.txt 2> err.txt; check_status "debug off" 0 $?
sed 's/Output=FILE/Output=NONE/' on.ini > off.ini
cmp -s jde.ini off.ini && pass || fail "debug off: jde.ini is $(cat -A jde.ini)"
grep -q "Output=NONE" ro.ini && pass || fail "debug on wrote ro.ini"
sifteron debug erase --jde-ini jde.ini > out.txt 2> err.txt; check_status "debug erase" 0 $?
if [ -f client.log ] && [ ! -s client.log ]; then pass; else fail "debug erase: client.log not emptied"; fi
# Without --jde-ini: the Windows folder's jde.ini; elsewhere there is none.
sifteron debug status > out.txt 2> err.txt; status=$?
if [ -z "$runner" ]; then
  check_status "debug without --jde-ini" 2 $status
  check_contains "debug without --jde-ini" err.txt "name the client's jde.ini with --jde-ini"
else
  check_status "debug without --jde-ini" 0 $status
  check_contains "debug without --jde-ini" out.txt "jde.ini:      C:\\windows\\jde.ini"
fi

# The user's own Sifteron.ini without ExcludeNonsence is set aside, and said so.
if [ -z "$runner" ]; then
  user_folder=$XDG_CONFIG_HOME/Sifteron
else
  user_folder=$(winepath -u "$($runner cmd /c echo %APPDATA% | tr -d '\r')" 2> /dev/null)/Sifteron
fi
mkdir -p "$user_folder"
printf '[OPTIMIZE]\r\nExcludeTime=1\r\n' > "$user_folder/Sifteron.ini"
# Under Wine a test of the settings folder lookup may point the registry
# elsewhere for a moment; the notice is looked for a few times.
for _ in 1 2 3; do
  sifteron optimize trace.log -o out.log > out.txt 2> err.txt; status=$?
  grep -q "was not read" err.txt && break
done
check_status "user settings set aside" 0 $status
check_contains "user settings set aside" err.txt "Sifteron.ini' was not read: its [OPTIMIZE] section has no ExcludeNonsence key"
rm -f "$user_folder/Sifteron.ini"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
