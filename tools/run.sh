#!/usr/bin/env bash
# Sets up, builds and starts Kovrel. Without a display it runs under Xvfb, saves a
# screenshot to build/screenshot.png after a few seconds and then stops Kovrel.
# Arguments are passed to Kovrel.exe (a folder to analyse, switches).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${KOVREL_BUILD_DIR:-$root/build}"
"$root/tools/setup.sh"
export WINEPREFIX="$build/wineprefix"
exe="$build/tests/kovrel/Kovrel.exe"
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$root/tools/wine-run.sh" "$exe" "$@"
fi
shot="$build/screenshot.png"
"$root/tools/with-display.sh" bash -c '
  # A window manager gives the window its frame and lets it open maximized.
  command -v openbox >/dev/null && { openbox >/dev/null 2>&1 & sleep 1; }
  "$1" "$2" "${@:4}" &
  pid=$!
  sleep "${KOVREL_SCREENSHOT_DELAY:-15}"
  import -window root "$3"
  echo "Screenshot saved to $3"
  kill $pid 2>/dev/null || true
  wineserver -k 2>/dev/null || true
' _ "$root/tools/wine-run.sh" "$exe" "$shot" "$@"
