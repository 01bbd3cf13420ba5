#!/usr/bin/env bash
# Starts Kovrel.exe on a private virtual screen and ends its Chromium (the
# main browser process, by its id) from outside, as a crash would.
#
#   browser_lost.sh <Kovrel.exe> <case> <screenshot folder>
#
# <case>:
#   start        on the start page: the start page is back in the same window
#                and works (its "Tree Size" opens the folder picker and the
#                tree is drawn); then File, Exit ends Kovrel with code 0
#   walk         during the walk of a big folder: the walk stops with its
#                page, and the tree page is loaded again (its walk starts
#                anew); then File, Exit
#   unstartable  Chromium cannot be started again: Kovrel says so in its log
#                and ends with a non-zero exit code
set -uo pipefail

source "$(dirname "$0")/e2e_lib.sh"
e2e_use_own_screen "$@"

exe=$1
case_name=$2
shots=$3

e2e_make_work

# The browser's temporary profiles go here, so that this run's Chromium is
# told apart from any other on the machine.
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
start_title="Kovrel (Version 1.0)"
log="$work/kovrel.log"

# The id of this run's main Chromium process (the one without --type=).
browser_pid() {
  local pid
  for pid in $(pgrep -f -- "--user-data-dir=$TMPDIR/kovrel-profile"); do
    tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q -- '--type=' ||
      { echo "$pid"; return 0; }
  done
  return 1
}

wait_for_browser() {
  local pid deadline=$((SECONDS + 60))
  while [ $SECONDS -lt $deadline ]; do
    pid=$(browser_pid) && { echo "$pid"; return 0; }
    sleep 0.3
  done
  return 1
}

kill_browser() {
  local pid
  pid=$(wait_for_browser) || e2e_fail "no Chromium of this run was found"
  kill -KILL "$pid"
  echo "ended Chromium $pid"
  lost_pid=$pid
}

# Waits for a Chromium other than the one that was ended.
wait_for_new_browser() {
  local pid deadline=$((SECONDS + 90))
  while [ $SECONDS -lt $deadline ]; do
    pid=$(browser_pid) && [ "$pid" != "$lost_pid" ] && return 0
    kill -0 "$e2e_pid" 2>/dev/null || e2e_fail "Kovrel.exe ended"
    sleep 0.3
  done
  e2e_fail "Chromium was not started again"
}

# Clicks the start page's "Tree Size" button and walks $1 through the
# folder picker.
walk_through_picker() {
  local folder=$1 name=$2 box w h x y
  e2e_wait_for_colour '#5a92e0' 3000 1600x940+0+60 "$name"
  box=$(convert "$shots/$name.png" -alpha off -fuzz 3% \
    -fill black +opaque '#5a92e0' -fill white -opaque '#5a92e0' \
    -format '%@' info:)
  read -r w h x y < <(sed 's/[x+]/ /g' <<<"$box")
  # The window shows the lost page's last picture until the new page
  # paints, and nothing tells when the new one takes clicks: clicks that
  # find no page yet are lost, so they are repeated.
  local deadline=$((SECONDS + 90)) dialog=
  while [ -z "$dialog" ] && [ $SECONDS -lt $deadline ]; do
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    dialog=$(e2e_wait_for_window \
      '^Choose your folder to begin the parsing$' 5) || dialog=
  done
  [ -n "$dialog" ] || e2e_fail "no folder picker after the browser came back"
  e2e_type_into_dialog "$(e2e_windows_path "$folder")" "$dialog"
  e2e_wait_for_title "Kovrel - Tree Size - $(e2e_windows_path "$folder")" 90
}

case $case_name in
  start)
    small=$(e2e_make_fixture "$work" "Small tree")
    e2e_unmanaged_windows
    e2e_start
    window=$e2e_window
    e2e_wait_for_title "$start_title"
    e2e_wait_for_colour '#5a92e0' 3000 1600x940+0+60 lost_start_before
    kill_browser
    wait_for_new_browser
    # The start page again, in the same window, and working: its button
    # reaches the application through the query channel.
    [ "$(xdotool search --onlyvisible --class kovrel.exe | head -n 1)" = \
      "$window" ] || e2e_fail "the window changed"
    e2e_wait_for_title "$start_title"
    walk_through_picker "$small" lost_start_after
    e2e_wait_for_colour '#a2bde9' 400 1600x940+0+60 lost_start_tree
    e2e_exit_by_menu
    ;;
  walk)
    tree="$work/big tree"
    e2e_make_big_tree "$tree"
    e2e_count_folder_opens "$tree"
    e2e_unmanaged_windows
    e2e_start "$(e2e_windows_path "$tree")" --url=kovrel://treesize.html
    e2e_wait_for_walk
    e2e_shot lost_walk_walking
    kill_browser
    # Before the browser is back and the page asks for its script again, no
    # walk runs: the lost page's walk stopped with it.
    sleep 1.5
    a=$(e2e_folder_opens)
    sleep 1.5
    b=$(e2e_folder_opens)
    new_browser_early=0
    pid=$(browser_pid) && [ "$pid" != "$lost_pid" ] && new_browser_early=1
    echo "folders opened: $a, then $b 1.5 s later (browser back: $new_browser_early)"
    [ "$new_browser_early" = 1 ] || [ "$a" -eq "$b" ] ||
      e2e_fail "the walk went on after its page was lost: $a, then $b"
    wait_for_new_browser
    # The tree page again: its walk starts anew.
    before=$(e2e_folder_opens)
    deadline=$((SECONDS + 90))
    until [ "$(e2e_folder_opens)" -gt "$before" ] &&
      [[ $(e2e_title "$e2e_window") == "Kovrel - Parsing "* ]]; do
      [ $SECONDS -lt $deadline ] || e2e_fail "the tree page did not walk again"
      sleep 0.2
    done
    e2e_shot lost_walk_again
    e2e_exit_by_menu
    ;;
  unstartable)
    export KOVREL_TEST_RESTART_CHROMIUM="$work/no-such-chromium"
    e2e_unmanaged_windows
    e2e_start 2>"$log"
    e2e_wait_for_title "$start_title"
    kill_browser
    deadline=$((SECONDS + 120))
    while kill -0 "$e2e_pid" 2>/dev/null; do
      [ $SECONDS -lt $deadline ] ||
        e2e_fail "Kovrel.exe still runs 120 s after its browser was lost"
      sleep 0.3
    done
    wait "$e2e_pid"
    code=$?
    e2e_pid=
    echo "exit code $code"
    grep -a "could not be started again" "$log" ||
      e2e_fail "no message in the log: $(tail -n 5 "$log")"
    [ "$code" -ne 0 ] || e2e_fail "exit code 0 after the browser was lost"
    browser_pid >/dev/null && e2e_fail "a Chromium of this run is left"
    ;;
  *) e2e_fail "unknown case: $case_name" ;;
esac
echo "$case_name: checked"
