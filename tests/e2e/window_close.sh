#!/usr/bin/env bash
# Starts Kovrel.exe on a private virtual screen, waits for its main window,
# closes it the way a user would and checks that the process ends with exit
# code 0.
#
#   window_close.sh <Kovrel.exe> <how> <screenshot.png> [switches...]
#
# <how>:
#   close              the close box of the window
#   exit               the menu: File, then Exit
#   refuse-then-close  a page that asks before it is left: the close box,
#                      "No" (the window must stay), the close box, "Yes"
#   popup              a click opens a popup, which must get a window of its
#                      own; then File, Exit must close both
set -uo pipefail

# A screen of its own, so that tests running side by side never see each
# other's windows.
if [ -z "${KOVREL_E2E_SCREEN:-}" ]; then
  export KOVREL_E2E_SCREEN=1
  exec "$(dirname "$0")/own_screen.sh" "$0" "$@"
fi

exe=$1
how=$2
shot=$3
shift 3

here=$(cd "$(dirname "$0")" && pwd)
runner="$here/../../tools/wine-run.sh"

# Without a window manager Wine must draw the frame itself, or a window is
# neither maximized nor given a close box.
"$runner" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
  >/dev/null 2>&1

fail() {
  echo "FAIL: $*" >&2
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  exit 1
}

page_switch=()
case $how in
  refuse-then-close)
    page_switch=("--url=data:text/html,<title>Stay</title><h1>Stay</h1><script>onbeforeunload=function(e){e.preventDefault();e.returnValue='stay';return 'stay';}</script>")
    ;;
  popup)
    page_switch=("--url=data:text/html,<title>Opener</title><button style=\"width:400px;height:200px\" onclick=\"window.open('data:text/html,<title>Popup</title>popup')\">open</button>")
    ;;
esac

"$runner" "$exe" --no-error-dialogs "${page_switch[@]}" "$@" &
pid=$!

window=
for _ in $(seq 1 120); do
  window=$(xdotool search --onlyvisible --class kovrel.exe 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || fail "Kovrel.exe ended before showing a window"
  sleep 0.5
done
[ -n "$window" ] || fail "no window appeared"

# Let the page arrive before looking at the window.
sleep 8
mkdir -p "$(dirname "$shot")"
import -window root "$shot" || echo "note: no screenshot taken" >&2

# The window is maximized: its close box is the top right corner.
click_close_box() {
  xdotool mousemove 1592 7 click 1
}

case $how in
  close) click_close_box ;;
  exit)
    xdotool windowfocus "$window" 2>/dev/null
    # Alt+F opens "&File"; X is its "E&xit".
    xdotool key --clearmodifiers alt+f
    sleep 1
    xdotool key x
    ;;
  refuse-then-close)
    # A page may only ask once the user has touched it.
    xdotool mousemove 600 400 click 1
    sleep 1
    click_close_box
    sleep 4
    xdotool key Escape
    sleep 3
    kill -0 "$pid" 2>/dev/null || fail "the window closed although the page refused"
    click_close_box
    sleep 4
    xdotool key Return
    ;;
  popup)
    xdotool mousemove 150 120 click 1
    popups=0
    for _ in $(seq 1 40); do
      popups=$(xdotool search --onlyvisible --name '^Popup$' 2>/dev/null | wc -l)
      [ "$popups" -ge 1 ] && break
      sleep 0.5
    done
    [ "$popups" -eq 1 ] || fail "the popup did not get a window of its own"
    [ "$(xdotool search --onlyvisible --class kovrel.exe | wc -l)" -eq 2 ] ||
      fail "expected the opener and the popup window"
    sleep 2
    import -window root "${shot%.png}_popup.png" || true
    xdotool key --clearmodifiers alt+f
    sleep 1
    xdotool key x
    ;;
  *) fail "unknown way to close: $how" ;;
esac

for _ in $(seq 1 120); do
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    code=$?
    [ "$code" -eq 0 ] || fail "exit code $code"
    echo "closed ($how), exit code 0"
    exit 0
  fi
  sleep 0.5
done
fail "Kovrel.exe did not end after the window was closed"
