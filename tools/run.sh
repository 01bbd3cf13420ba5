#!/usr/bin/env bash
# Sets up, builds and starts Kovrel. Without a display it runs under Xvfb, saves a
# screenshot to build/screenshot.png after a few seconds and then stops Kovrel.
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
  "$1" "$2" "${@:4}" &
  pid=$!
  sleep "${KOVREL_SCREENSHOT_DELAY:-15}"
  import -window root "$3"
  echo "Screenshot saved to $3"
  kill $pid 2>/dev/null || true
  wineserver -k 2>/dev/null || true
' _ "$root/tools/wine-run.sh" "$exe" "$shot" "$@"
