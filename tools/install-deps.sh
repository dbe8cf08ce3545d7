#!/usr/bin/env bash
# Installs everything the build, the tests and the benchmark need, from Debian's
# packages and, for the browser test, npm's. Safe to run again: apt and npm
# skip what is already there.
# Usage: tools/install-deps.sh [native|all]   (default: all; all adds Windows, fuzzing and the browser test)
set -euo pipefail
what=${1:-all}

# apt must never stop to ask; sudo would drop the setting from the environment.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    env DEBIAN_FRONTEND=noninteractive "$@"
  else
    sudo env DEBIAN_FRONTEND=noninteractive "$@"
  fi
}

# Wine's 32-bit part comes from the i386 architecture.
needs_i386() { [ "$what" = all ] && ! dpkg --print-foreign-architectures | grep -qx i386; }

# Without root and without sudo nothing can be installed: say what would be.
need_root() {
  [ "$(id -u)" -eq 0 ] && return 0
  command -v sudo > /dev/null 2>&1 && return 0
  echo "install-deps.sh: these packages are missing and installing them needs root: $*" >&2
  echo "Run this script as root, or have an administrator run (as root):" >&2
  if needs_i386; then echo "  dpkg --add-architecture i386" >&2; fi
  echo "  apt-get update && apt-get install -y --no-install-recommends $*" >&2
  exit 1
}

native_pkgs=(build-essential cmake ninja-build googletest libgtest-dev time ripgrep)
windows_pkgs=(g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev wine wine32:i386)
# The desktop program's tests: a virtual X screen, Wine's own fonts (MS Sans Serif among them) and
# ImageMagick for the screenshots.
windows_pkgs+=(fonts-wine xvfb xauth imagemagick)
# clang's libFuzzer and sanitizer runtimes (and FuzzedDataProvider.h) are only recommended by clang.
fuzz_pkgs=(clang libclang-rt-14-dev)
# The hot-spot page is tested in Debian's Chromium, driven by playwright-core
# from npm (tests/browser/package-lock.json), which uses that browser and
# downloads none of its own.
browser_pkgs=(chromium)

missing() {
  local p out=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || out+=("$p")
  done
  echo "${out[@]:-}"
}

pkgs=("${native_pkgs[@]}")
if [ "$what" = all ]; then
  pkgs+=("${windows_pkgs[@]}" "${fuzz_pkgs[@]}" "${browser_pkgs[@]}")
  # Node.js may come from elsewhere than Debian (its own npm then comes with it).
  command -v node > /dev/null || pkgs+=(nodejs)
  command -v npm > /dev/null || pkgs+=(npm)
fi

todo=$(missing "${pkgs[@]}")
if [ -n "$todo" ]; then
  # shellcheck disable=SC2086
  need_root $todo
  if needs_i386; then as_root dpkg --add-architecture i386; fi
  as_root apt-get update -q
  # shellcheck disable=SC2086
  as_root apt-get install -y -q --no-install-recommends $todo
fi

if [ "$what" = all ]; then
  browser_tests=$(cd "$(dirname "$0")/../tests/browser" && pwd)
  installed=$browser_tests/node_modules/.package-lock.json
  if ! cmp -s <(sed -n '/"node_modules\//,$p' "$browser_tests/package-lock.json") \
              <(sed -n '/"node_modules\//,$p' "$installed" 2> /dev/null); then
    (cd "$browser_tests" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  fi
fi
