#!/usr/bin/env bash
# Runs the desktop program's end-to-end tests under Wine, on the X display
# and in the Wine prefix that tools/wine-env.sh set up, and turns the
# screenshots they take into the PNG files of docs/.
# Usage: desktop_tests.sh TESTS.EXE SIFTERON.EXE CLI.EXE DATA_FOLDER SAMPLES_FOLDER DOCS_FOLDER
set -euo pipefail
tests=$1 sifteron=$2 cli=$3 data=$4 samples=$5 docs=$6

if [ -z "${DISPLAY:-}" ]; then
  echo "desktop_tests.sh: no X display; run it through tools/test.sh (tools/wine-env.sh starts one)" >&2
  exit 1
fi
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT

wine "$tests" "$sifteron" "$cli" "$data" "$samples" "$shots"

mkdir -p "$docs"
for shot in "$shots"/*.bmp; do
  [ -e "$shot" ] || continue
  # No time stamps in the file: the same picture gives the same bytes.
  convert "$shot" -strip -define png:exclude-chunks=date,time "$docs/$(basename "${shot%.bmp}").png"
done
