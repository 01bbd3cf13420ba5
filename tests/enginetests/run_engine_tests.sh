#!/usr/bin/env bash
# Runs the engine tests under an X display (windowed browsers need one) with
# a Wine prefix of their own: a Wine server shared with tests that run
# without a display would bind the desktop to no display at all.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tools="$here/../../tools"
exe=$1
shift
: "${KOVREL_BUILD_DIR:=$(cd "$(dirname "$exe")/../.." && pwd)}"
export KOVREL_BUILD_DIR
export WINEPREFIX="$KOVREL_BUILD_DIR/wineprefix-display"
# On a display that outlives us (a test runner's), the prefix's other
# programs are none of our business: waiting for its Wine server would wait
# for every other test that uses the prefix.
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$tools/wine-run.sh" "$exe" "$@"
fi
exec "$tools/with-display.sh" bash -c '
  status=0
  "$0" "$@" || status=$?
  wineserver -w || true  # the display must outlive every Wine process
  exit $status' "$tools/wine-run.sh" "$exe" "$@"
