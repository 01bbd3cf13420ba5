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

# A window test has a screen and a prefix of its own and waits for the
# prefix's Wine server itself before its screen goes, so Wine runs there as
# it always has.
if [ -n "${KOVREL_E2E_SCREEN:-}" ]; then
  exec wine "$@"
fi

# Wine's own background processes (services, the desktop) inherit the output of
# the program that happens to start them and live as long as any program of the
# prefix does. Handed our output directly, they would keep it open after the
# program ended, and whoever waits for its end of output (a test runner) would
# wait for every other program of the prefix. So the program writes to files
# that are relayed here until it ends.
out=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
err=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
wine "$@" <&0 >"$out" 2>"$err" &
pid=$!
trap 'kill -TERM $pid 2>/dev/null' TERM INT HUP
tail -s 0.1 --pid=$pid -n +1 -f "$out" &
relay_out=$!
tail -s 0.1 --pid=$pid -n +1 -f "$err" >&2 &
relay_err=$!
status=0
# A signal ends a wait early; wait again until the program has really ended.
while :; do
  wait $pid && status=0 || status=$?
  kill -0 $pid 2>/dev/null || break
done
wait $relay_out $relay_err || true
rm -f "$out" "$err"
exit $status
