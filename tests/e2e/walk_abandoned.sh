#!/usr/bin/env bash
# Starts Kovrel.exe on a private virtual screen with the Tree Size page of a
# big generated folder tree and leaves the page while its folder walk runs.
# How often the tree's folders are opened is counted by the kernel (inotify),
# so that a walk that goes on after its page has gone shows however quiet it
# is about it.
#
#   walk_abandoned.sh <Kovrel.exe> <case> <screenshot folder>
#
# <case>:
#   home   "Home" during the walk: the walk stops within a second, the window
#          keeps the start page's title, and the next walk (start page, "Tree
#          Size", the folder picker) draws its tree; then File, Exit
#   close  the close box during the walk: Kovrel ends with exit code 0 and
#          the walk with it
set -uo pipefail

source "$(dirname "$0")/e2e_lib.sh"
e2e_use_own_screen "$@"

exe=$1
case_name=$2
shots=$3

e2e_make_work
tree="$work/big tree"
e2e_make_big_tree "$tree"
folders=$(find "$tree" -type d | wc -l)
small=$(e2e_make_fixture "$work" "Small tree")
e2e_unmanaged_windows
e2e_count_folder_opens "$tree"

start_title="Kovrel (Version 1.0)"
e2e_start "$(e2e_windows_path "$tree")" --url=kovrel://treesize.html
e2e_wait_for_walk
e2e_shot "walk_${case_name}_walking"

case $case_name in
  home)
    # "&Home" is an item of the menu bar itself.
    xdotool windowfocus "$e2e_window" 2>/dev/null || true
    xdotool key --clearmodifiers alt+h
    at_home=$(e2e_folder_opens)
    e2e_wait_for_title "$start_title" 20
    sleep 1
    after_1s=$(e2e_folder_opens)
    sleep 3
    after_4s=$(e2e_folder_opens)
    echo "folders opened: $at_home at Home, $after_1s a second later," \
      "$after_4s three more seconds later, of $folders"
    [ "$after_4s" -lt "$folders" ] ||
      e2e_fail "the walk was over before Home; the tree is too small"
    [ "$after_1s" -eq "$after_4s" ] ||
      e2e_fail "the walk went on after Home: $after_1s, then $after_4s folders"
    # The abandoned walk has not written over the start page's title.
    title=$(e2e_title "$e2e_window")
    [ "$title" = "$start_title" ] ||
      e2e_fail "after Home the title is \"$title\""
    e2e_shot walk_home_start_page

    # The next walk: the start page's "Tree Size" through the folder picker.
    e2e_wait_for_colour '#5a92e0' 3000 1600x940+0+60 walk_home_start
    box=$(convert "$shots/walk_home_start.png" -alpha off -fuzz 3% \
      -fill black +opaque '#5a92e0' -fill white -opaque '#5a92e0' \
      -format '%@' info:)
    read -r w h x y < <(sed 's/[x+]/ /g' <<<"$box")
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    dialog=$(e2e_wait_for_window '^Choose your folder to begin the parsing$' \
      30) || e2e_fail "no folder picker"
    small_folder=$(e2e_windows_path "$small")
    e2e_type_into_dialog "$small_folder" "$dialog"
    e2e_wait_for_title "Kovrel - Tree Size - $small_folder"
    e2e_wait_for_colour '#a2bde9' 400 1600x940+0+60 walk_home_next_tree
    e2e_exit_by_menu
    ;;
  close)
    # The window is maximized: its close box is the top right corner.
    xdotool mousemove 1592 7 click 1
    deadline=$((SECONDS + 20))
    while kill -0 "$e2e_pid" 2>/dev/null; do
      [ $SECONDS -lt $deadline ] ||
        e2e_fail "Kovrel.exe still runs 20 s after its window was closed"
      sleep 0.2
    done
    wait "$e2e_pid"
    code=$?
    e2e_pid=
    [ "$code" -eq 0 ] || e2e_fail "exit code $code"
    at_exit=$(e2e_folder_opens)
    sleep 1
    echo "folders opened: $at_exit when Kovrel ended, of $folders"
    [ "$at_exit" -lt "$folders" ] ||
      e2e_fail "the walk was over before the close; the tree is too small"
    [ "$(e2e_folder_opens)" -eq "$at_exit" ] ||
      e2e_fail "the tree is still being walked"
    ;;
  *) e2e_fail "unknown case: $case_name" ;;
esac
echo "$case_name: checked"
