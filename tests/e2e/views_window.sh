#!/usr/bin/env bash
# Starts Kovrel.exe with --use-views on a private virtual screen and drives
# its Views window: toolbar, address field, menus and the switches that
# change the window. Reads back titles, window counts and pixels, and saves
# screenshots.
#
#   views_window.sh <Kovrel.exe> <case> <screenshot folder> [msaa_probe.exe]
#
# <case>:
#   navigation  Back and Forward follow the history; typing an address and
#               Enter navigates; Alt+X ends Kovrel
#   menus       Alt+F opens the first menu of the menu bar, Right moves to
#               the next, which opens on its first item; the arrows and
#               Return run a test command ("New Window"); the menu button's
#               menu runs one by its mnemonic; File, Exit ends Kovrel
#   switches    --hide-top-menu, --hide-controls, --hide-frame and
#               --background-color=blue each change where the page starts
#               or what surrounds it
#   popup       a popup opens in a Views window of its own, whose close
#               command (Alt+F4) closes it and leaves the opener
#   accessibility  the probe finds the Back button and the address field by
#               name and role
set -uo pipefail

source "$(dirname "$0")/e2e_lib.sh"
e2e_use_own_screen "$@"

exe=$1
case_name=$2
shots=$3
probe=${4:-}
e2e_unmanaged_windows

# Pages of one flat colour, so that the page's area can be found on the
# screen; each sets a title of its own.
page_url() {  # $1: title, $2: CSS colour
  echo "data:text/html,<title>$1</title><style>html,body{margin:0;height:100%;background:$2}</style>"
}
lime=$(page_url Lime lime)
teal=$(page_url Teal teal)
lime_rgb='#00ff00'
blue_rgb='#0000ff'

# Position and size of the main window on the screen: sets win_x, win_y,
# win_w and win_h.
window_geometry() {
  eval "$(xdotool getwindowgeometry --shell "$e2e_window" |
    sed -n 's/^X=/win_x=/p; s/^Y=/win_y=/p; s/^WIDTH=/win_w=/p;
            s/^HEIGHT=/win_h=/p')"
}

# The first row of the window, counted from its top edge, where the page's
# lime shows in the window's middle column; empty when there is none.
page_top() {  # $1: screenshot
  window_geometry
  convert "$1" -crop "1x${win_h}+$((win_x + win_w / 2))+${win_y}" +repage \
    -alpha off -fuzz 3% -fill white +opaque "$lime_rgb" \
    -fill black -opaque "$lime_rgb" -depth 8 txt:- |
    awk -F'[,: ]+' 'NR > 1 && /#000000/ { print $2; exit }'
}

# Waits until the page has painted its lime; prints where it starts.
wait_for_page_top() {  # $1: screenshot name
  local deadline=$((SECONDS + 60)) top=
  while [ $SECONDS -lt $deadline ]; do
    e2e_shot "$1"
    top=$(page_top "$shots/$1.png")
    [ -n "$top" ] && { echo "$top"; return 0; }
    sleep 0.5
  done
  e2e_fail "$1: the page never showed"
}

# Ends Kovrel and expects exit code 0.
expect_exit() {  # $1: what ended it
  local deadline=$((SECONDS + 60)) code
  while [ $SECONDS -lt $deadline ]; do
    if ! kill -0 "$e2e_pid" 2>/dev/null; then
      wait "$e2e_pid"
      code=$?
      [ "$code" -eq 0 ] || e2e_fail "exit code $code after $1"
      e2e_pid=
      return 0
    fi
    sleep 0.3
  done
  e2e_fail "Kovrel.exe did not end after $1"
}

visible_windows() {
  xdotool search --onlyvisible --class kovrel.exe 2>/dev/null | wc -l
}

wait_for_windows() {  # $1: how many
  local deadline=$((SECONDS + 40))
  while [ $SECONDS -lt $deadline ]; do
    [ "$(visible_windows)" -ge "$1" ] && return 0
    sleep 0.3
  done
  e2e_fail "$(visible_windows) windows, expected $1"
}

# The toolbar's row: halfway between the top of the toolbar and the page.
# The four buttons come first, equally wide; the menu button is last.
toolbar_click() {  # $1: x offset in the window, $2: page top
  xdotool mousemove $((win_x + $1)) $((win_y + $2 - 14)) click 1
}

case $case_name in
  navigation)
    e2e_start --use-views "--url=$lime"
    e2e_wait_for_title Lime
    top=$(wait_for_page_top views_start)
    window_geometry

    # The address field: right of the four buttons, wide.
    toolbar_click $((win_w / 2)) "$top"
    sleep 0.5
    xdotool key --clearmodifiers ctrl+a BackSpace
    xdotool type --delay 15 "$teal"
    xdotool key --clearmodifiers Return
    e2e_wait_for_title Teal
    e2e_shot views_typed_address

    toolbar_click 20 "$top"
    e2e_wait_for_title Lime 20
    e2e_shot views_after_back
    # Forward, the second button.
    toolbar_click 80 "$top"
    e2e_wait_for_title Teal 20
    e2e_shot views_after_forward
    # At the end of the history Forward is disabled: a click does nothing.
    sleep 2
    toolbar_click 80 "$top"
    sleep 3
    [ "$(e2e_title "$e2e_window")" = Teal ] ||
      e2e_fail "a disabled Forward left the page"

    xdotool key --clearmodifiers alt+x
    expect_exit "Alt+X"
    ;;
  menus)
    e2e_start --use-views "--url=$lime"
    e2e_wait_for_title Lime
    wait_for_page_top views_menus_start >/dev/null
    xdotool windowfocus "$e2e_window" 2>/dev/null || true
    # Alt+F opens "&File"; Right moves on to "&Tests", which opens on its
    # first item ("Get &Source"); two Downs reach "&New Window", and Return
    # runs it: a second window opens.
    xdotool key --clearmodifiers alt+f
    sleep 1
    e2e_shot views_file_menu
    xdotool key --clearmodifiers Right
    sleep 1
    e2e_shot views_tests_menu
    xdotool key --clearmodifiers Down
    sleep 0.3
    xdotool key --clearmodifiers Down
    sleep 0.5
    e2e_shot views_tests_menu_new_window
    xdotool key --clearmodifiers Return
    wait_for_windows 2
    e2e_shot views_new_window

    # The menu button, at the right end of the first window's toolbar:
    # its "&Tests" submenu has the same command.
    e2e_window=$(xdotool search --onlyvisible --name '^Lime$' | head -n 1)
    xdotool windowactivate "$e2e_window" 2>/dev/null || true
    top=$(wait_for_page_top views_menu_button_before)
    window_geometry
    toolbar_click $((win_w - 14)) "$top"
    sleep 1
    e2e_shot views_button_menu
    xdotool key --clearmodifiers t
    sleep 0.5
    xdotool key --clearmodifiers n
    wait_for_windows 3
    e2e_shot views_third_window

    # File, Exit closes every window.
    xdotool windowactivate "$e2e_window" 2>/dev/null || true
    xdotool key --clearmodifiers alt+f
    sleep 1
    xdotool key --clearmodifiers x
    expect_exit "File, Exit"
    ;;
  switches)
    declare -A tops
    for variant in default hide-top-menu hide-controls hide-frame \
      background-color=blue; do
      if [ "$variant" = default ]; then
        e2e_start --use-views "--url=$lime"
      else
        e2e_start --use-views "--$variant" "--url=$lime"
      fi
      e2e_wait_for_title Lime
      tops[$variant]=$(wait_for_page_top "views_${variant%%=*}")
      [ -n "${tops[$variant]}" ] || e2e_fail "--$variant: the page never showed"
      window_geometry
      echo "$variant: page starts $((tops[$variant])) px below the window's top"
      if [ "$variant" = background-color=blue ]; then
        blue=$(e2e_count_colour "$shots/views_background-color.png" \
          "${win_w}x${tops[$variant]}+${win_x}+${win_y}" "$blue_rgb")
        [ "$blue" -ge $((win_w * 10)) ] ||
          e2e_fail "only $blue blue pixels around the toolbar"
      fi
      # The window's system close (a window without controls has no menu).
      xdotool windowfocus "$e2e_window" 2>/dev/null || true
      xdotool key --clearmodifiers alt+F4
      if ! e2e_wait_for_window_gone '^Lime$' 20; then
        kill "$e2e_pid" 2>/dev/null
        e2e_fail "--$variant: Alt+F4 left the window open"
      fi
      wait "$e2e_pid" 2>/dev/null
      e2e_pid=
    done
    d=${tops[default]}
    [ "${tops[hide-top-menu]}" -lt "$d" ] ||
      e2e_fail "--hide-top-menu: page at ${tops[hide-top-menu]}, default $d"
    [ "${tops[hide-controls]}" -lt "${tops[hide-top-menu]}" ] ||
      e2e_fail "--hide-controls: page at ${tops[hide-controls]}"
    [ "${tops[hide-frame]}" -lt "$d" ] ||
      e2e_fail "--hide-frame: page at ${tops[hide-frame]}, default $d"
    [ "${tops[background-color=blue]}" -eq "$d" ] ||
      e2e_fail "a colour moved the page to ${tops[background-color=blue]}"
    ;;
  popup)
    # The popup shows the start page (a page may not open a data: address
    # in a window of its own).
    opener="data:text/html,<title>Opener</title><style>html,body{margin:0;height:100%;background:lime}</style><button style=\"width:300px;height:150px\" onclick=\"window.open('kovrel://index.html', 'p', 'width=400,height=300')\">open</button>"
    e2e_start --use-views "--url=$opener"
    e2e_wait_for_title Opener
    top=$(wait_for_page_top views_popup_opener)
    window_geometry
    xdotool mousemove $((win_x + 100)) $((win_y + top + 60)) click 1
    popup=$(e2e_wait_for_window '^Kovrel \(Version' 40) ||
      e2e_fail "the popup did not get a window of its own"
    wait_for_windows 2
    sleep 2
    e2e_shot views_popup_open
    xdotool windowactivate "$popup" 2>/dev/null || true
    xdotool windowfocus "$popup" 2>/dev/null || true
    sleep 0.5
    xdotool key --clearmodifiers alt+F4
    e2e_wait_for_window_gone '^Kovrel \(Version' 30 ||
      e2e_fail "the popup's window stayed after its close command"
    e2e_shot views_popup_closed
    [ "$(visible_windows)" -eq 1 ] || e2e_fail "the opener went with the popup"
    kill -0 "$e2e_pid" 2>/dev/null || e2e_fail "Kovrel ended with the popup"
    xdotool windowactivate "$e2e_window" 2>/dev/null || true
    xdotool windowfocus "$e2e_window" 2>/dev/null || true
    xdotool key --clearmodifiers alt+x
    expect_exit "Alt+X"
    ;;
  accessibility)
    e2e_start --use-views "--url=$lime"
    e2e_wait_for_title Lime
    wait_for_page_top views_accessibility >/dev/null
    tree=$("$e2e_runner" "$probe" Lime | tr -d '\r')
    echo "$tree"
    grep -qxF "$(printf 'push button\tBack')" <<<"$tree" ||
      e2e_fail "no push button named Back"
    # ROLE_SYSTEM_TEXT: Windows calls it "editable text", Wine "text".
    grep -qxE "$(printf '(editable )?text\tAddress')" <<<"$tree" ||
      e2e_fail "no editable text named Address"
    xdotool key --clearmodifiers alt+x
    expect_exit "Alt+X"
    ;;
  *) e2e_fail "unknown case: $case_name" ;;
esac
echo "$case_name: checked"
