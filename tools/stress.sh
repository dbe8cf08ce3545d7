#!/usr/bin/env bash
# The pass on a trace of more than 4 GiB. Not part of the test suite: it
# needs about 10 GB of free disk and a few minutes.
#
# The big trace is one generated piece written 17 times over. The pass works
# line by line, so its optimized log must be the piece's log 17 times over,
# its reference file the piece's records shifted by whole pieces until an
# offset no longer fits 32 bits (and then nothing more, with a notice), and
# every count of the reports 17 times the piece's. The progress must reach
# 100 % and the memory must stay that of the small run.
# Usage: tools/stress.sh [FOLDER]   (default: a new folder under /tmp, removed at the end)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
copies=17
piece_size=${STRESS_PIECE:-256M}  # a smaller piece only tries the script out

for tool in python3 script /usr/bin/time; do
  command -v "$tool" > /dev/null || { echo "stress.sh needs $tool"; exit 2; }
done

work=${1:-}
if [ -z "$work" ]; then
  work=$(mktemp -d /tmp/sifteron-stress.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
echo "== work folder $work: $(df -h --output=avail "$work" | tail -n 1 | tr -d ' ') free"

echo "== release build (build-stress)"
cmake -S "$top" -B "$top/build-stress" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSIFTERON_TESTS=OFF > /dev/null
cmake --build "$top/build-stress" -j "$(nproc)" --target sifteron sifteron-tracegen > /dev/null
program=$top/build-stress/cli/sifteron
cd "$work"
export XDG_CONFIG_HOME=$work/config  # the user's own settings stay out of the way
options=(--set BuildRefFile=1 --set ExcludeNonsence=1 --set ExcludeModule=1 --set ExcludeTime=0
         --set ExcludeDumping=0 --set FunctionHierarchy=1 --set SQLList=1)

echo "== the piece: $piece_size from the generator"
"$top/build-stress/tools/sifteron-tracegen" --size "$piece_size" --seed 7 --form mixed -o piece.log
/usr/bin/time -f '%M %e' -o piece.time "$program" optimize piece.log -o piece_out.log "${options[@]}" > /dev/null

echo "== the big trace: the piece $copies times over"
for _ in $(seq "$copies"); do cat piece.log; done > big.log
rm -f piece.log
# A terminal, so that the progress bar is drawn and can be read back.
script -qec "/usr/bin/time -f '%M %e' -o big.time '$program' optimize big.log -o big_out.log ${options[*]}" \
  big.screen > /dev/null
tr '\r' '\n' < big.screen | grep -a -v -e '^\[' -e '^Script ' | sed '/^ *$/d' || true

python3 - "$copies" <<'EOF'
import os, re, sys
from array import array

copies = int(sys.argv[1])
failures = []

def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        failures.append(what)

def size(name):
    return os.path.getsize(name)

# The header and the records as one flat array: offset, number, offset, ...
def records(name):
    with open(name, "rb") as f:
        data = f.read()
    flat = array("i")
    flat.frombytes(data[1000:])
    if sys.byteorder != "little":
        flat.byteswap()
    return data[:1000], flat

input_size = size("big.log")
piece_input = input_size // copies
print(f"input {input_size} bytes ({input_size / 2**30:.2f} GiB), piece {piece_input} bytes")

screen = open("big.screen", "rb").read().decode("latin-1")
percents = [int(p) for p in re.findall(r"\]\s+(\d+)%", screen)]
check(bool(percents) and max(percents) == 100 and percents == sorted(percents),
      f"progress rises to 100 % ({len(percents)} updates, last {percents[-1] if percents else None})")

log_size = size("piece_out.log")
check(size("big_out.log") == copies * log_size,
      f"optimized log: {size('big_out.log')} bytes = {copies} x {log_size}")
with open("piece_out.log", "rb") as f:
    piece_log = f.read()
with open("big_out.log", "rb") as f:
    same = all(f.read(len(piece_log)) == piece_log for _ in range(copies))
check(same, "optimized log is the piece's log repeated")

header, piece = records("piece_out.lor")
big_header, big = records("big_out.lor")
check(big_header.rstrip(b"\0") == b"big.log", "reference header names the input")
per_piece = len(piece) // 2
lines_per_piece = big[2 * per_piece + 1] - piece[1]  # the number of the second piece's first record
limit = 2**31 - 1
expected_records = 0
matches = True
for copy in range(copies):
    shift_offset, shift_number = copy * piece_input, copy * lines_per_piece
    base = 2 * per_piece * copy
    for j in range(per_piece):
        offset, number = piece[2 * j] + shift_offset, piece[2 * j + 1] + shift_number
        if offset > limit or number > limit:
            break
        if base + 2 * j + 1 >= len(big) or big[base + 2 * j] != offset or big[base + 2 * j + 1] != number:
            matches = False
            break
        expected_records += 1
    else:
        continue
    break
check(matches and len(big) == 2 * expected_records,
      f"reference file: {len(big) // 2} records, the last at offset {big[-2]}, then none")
notice = re.search(r"The reference file ends at line (\d+)", screen)
if expected_records < copies * per_piece:
    check(notice is not None and int(notice.group(1)) == expected_records,
          "the run says where the reference file ends")
else:
    check(notice is None, "the reference file holds every line, and the run says nothing of it")

def counts(name):
    text = open(name, "rb").read().decode("latin-1")
    return [int(n) for n in re.findall(r"^\s*Calls: (\d+)\r?$", text, re.M)]

for report in ("_funcs", "_SQLs"):
    small, big = counts(f"piece_out{report}.log"), counts(f"big_out{report}.log")
    check(bool(small) and big == [copies * n for n in small],
          f"{report} report: {len(big)} entries, every count {copies} times the piece's")

small_kb, small_s = open("piece.time").read().split()
big_kb, big_s = open("big.time").read().split()
print(f"peak memory: piece {small_kb} kB in {small_s} s, big trace {big_kb} kB in {big_s} s "
      f"({input_size / float(big_s) / 2**20:.0f} MiB/s)")
check(int(big_kb) <= int(small_kb) * 1.25 + 16384, "memory stays flat")
sys.exit(1 if failures else 0)
EOF
