# Sourced by the scripts that run Windows programs: a fresh, quiet Wine prefix,
# one persistent wineserver, so that each test starts in milliseconds, and a
# virtual X screen with Wine's own desktop and fonts for the windows.
export WINEPREFIX="${WINEPREFIX_BASE:-$(mktemp -d)}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=C.UTF-8 LC_ALL=C.UTF-8
WINE_XVFB_PID=

# A screen of 1280 x 800 in true colour (Xvfb's default is 640 x 480 x 8).
wine_start_display() {
  local number
  number=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$number" 2> /dev/null &
  WINE_XVFB_PID=$!
  for _ in $(seq 100); do [ -s "$number" ] && break; sleep 0.1; done
  export DISPLAY=":$(tr -d '\n' < "$number")"
  rm -f "$number"
}

wine_start() {
  wine_start_display
  wineserver -p
  wineboot -u > /dev/null 2>&1 || true
  # Debian's Wine does not find its own fonts (MS Sans Serif among them).
  ln -sf /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
  # Without a window manager the windows need Wine's own desktop for their
  # frames and title bars; the desktop that wineboot made is not one, so
  # the server starts again to make it anew.
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f > /dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x800 /f > /dev/null 2>&1 || true
  wineserver -k > /dev/null 2>&1 || true
  timeout 20 wineserver -w > /dev/null 2>&1 || true
  wineserver -p
  wine cmd /c exit > /dev/null 2>&1 || true
}

# The server goes first, then the screen (the other way round the next run
# fails with "X connection broken"); a bounded wait, since a stuck server
# must not hang CI.
wine_stop() {
  wineserver -k > /dev/null 2>&1 || true
  timeout 20 wineserver -w > /dev/null 2>&1 || true
  if [ -n "$WINE_XVFB_PID" ]; then
    kill "$WINE_XVFB_PID" 2> /dev/null || true
    wait "$WINE_XVFB_PID" 2> /dev/null || true
  fi
  case "$WINEPREFIX" in /tmp/*) rm -rf "$WINEPREFIX" ;; esac
}
