#!/usr/bin/env bash
# Installs everything the build, the tests and the benchmark need, from Debian's
# packages only. Safe to run again: apt skips what is already there.
# Usage: tools/install-deps.sh [native|all]   (default: all; all adds Windows and fuzzing)
set -euo pipefail
what=${1:-all}

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
export DEBIAN_FRONTEND=noninteractive

native_pkgs=(build-essential cmake ninja-build googletest libgtest-dev time ripgrep)
windows_pkgs=(g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev wine wine32:i386)
# clang's libFuzzer and sanitizer runtimes (and FuzzedDataProvider.h) are only recommended by clang.
fuzz_pkgs=(clang libclang-rt-14-dev)

missing() {
  local p out=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || out+=("$p")
  done
  echo "${out[@]:-}"
}

pkgs=("${native_pkgs[@]}")
if [ "$what" = all ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  pkgs+=("${windows_pkgs[@]}" "${fuzz_pkgs[@]}")
fi

todo=$(missing "${pkgs[@]}")
if [ -n "$todo" ]; then
  as_root apt-get update -q
  # shellcheck disable=SC2086
  as_root apt-get install -y -q --no-install-recommends $todo
fi
