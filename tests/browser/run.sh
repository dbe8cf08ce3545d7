#!/usr/bin/env bash
# The hot-spot page of a generated trace, opened in a real browser (Debian's
# Chromium, driven by playwright-core from tests/browser/node_modules, which
# tools/install-deps.sh installs with npm ci). A few lines whose names hold
# markup and quotes are put in front of the trace. The screenshots go to
# SCREENSHOT_FOLDER (the README shows the ones in docs/).
# Usage: run.sh SIFTERON TRACEGEN SCREENSHOT_FOLDER
# Without the browser or the npm package the test is skipped (exit 77), or
# fails when SIFTERON_REQUIRE_BROWSER=1 (tools/test.sh sets it).
set -u
here=$(cd "$(dirname "$0")" && pwd)
abs() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
sifteron=$(abs "$1")
tracegen=$(abs "$2")
shots=$3
chromium=${CHROMIUM:-/usr/bin/chromium}

missing=""
[ -x "$chromium" ] || missing="$chromium"
command -v node > /dev/null || missing="$missing node"
[ -f "$here/node_modules/playwright-core/package.json" ] || missing="$missing $here/node_modules/playwright-core"
if [ -n "$missing" ]; then
  echo "missing:$missing (tools/install-deps.sh all installs them)"
  [ "${SIFTERON_REQUIRE_BROWSER:-0}" = 1 ] && exit 1
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
mkdir -p "$shots"
cd "$work" || exit 1

"$tracegen" --size 3M --seed 7 --plain -o generated.log || exit 1
stamp=$(head -c 19 generated.log)
thread=$'\t4242/1 MAIN_THREAD\t  '
{
  printf '%s%sCalling Business function <script>alert(1)</script> for JDE. (BSFNLevel = 1)\r\n' "$stamp" "$thread"
  printf '%s%sSELECT * FROM "<img src=x onerror=alert(3)>"\r\n' "$stamp" "$thread"
  printf '%s%sFetched the record\r\n' "$stamp" "$thread"
  printf '%s%sCalling Business function X"'"'"'><img src=x onerror=alert(2)> for JDE. (BSFNLevel = 2)\r\n' "$stamp" "$thread"
  printf '%s%sReturn value is 0 for X. (BSFNLevel = 2)\r\n' "$stamp" "$thread"
  printf '%s%sReturn value is 0 for Y. (BSFNLevel = 1)\r\n' "$stamp" "$thread"
  cat generated.log
} > jdedebug.log

"$sifteron" optimize jdedebug.log --patterns "$here/../../optimize/irrelevant.txt" --hotspots > listing.txt 2>&1 || {
  cat listing.txt
  exit 1
}
CHROMIUM=$chromium node "$here/hotspots-page.mjs" res_jdedebug_hotspots.html "$shots"
