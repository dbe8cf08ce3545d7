# Sourced by the scripts that run Windows programs: a fresh, quiet Wine prefix
# and one persistent wineserver, so that each test starts in milliseconds.
export WINEPREFIX="${WINEPREFIX_BASE:-$(mktemp -d)}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=C.UTF-8 LC_ALL=C.UTF-8

wine_start() {
  wineserver -p
  wineboot -u > /dev/null 2>&1 || true
  wine cmd /c exit > /dev/null 2>&1 || true
}

# The server goes first; a bounded wait, since a stuck server must not hang CI.
wine_stop() {
  wineserver -k > /dev/null 2>&1 || true
  timeout 20 wineserver -w > /dev/null 2>&1 || true
  case "$WINEPREFIX" in /tmp/*) rm -rf "$WINEPREFIX" ;; esac
}
