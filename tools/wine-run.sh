#!/usr/bin/env bash
# Runs a Windows executable under Wine with a prefix private to the build tree.
# The prefix is created once; .NET and HTML engine installers are disabled so that
# no dialog ever waits for a click on a headless machine.
set -e
here=$(cd "$(dirname "$0")" && pwd)
: "${KOVREL_BUILD_DIR:=$here/../build}"
export WINEPREFIX="${WINEPREFIX:-$KOVREL_BUILD_DIR/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEARCH=win64
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    [ -f "$WINEPREFIX/system.reg" ] || { wineboot -i >/dev/null 2>&1 && wineserver -w; }
  ) 9>"$WINEPREFIX.lock"
fi
exec wine "$@"
