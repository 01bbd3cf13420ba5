#!/usr/bin/env bash
# Starts Kovrel.exe on a private virtual screen with a small folder tree and
# checks what one analysis page shows: the window title the page sets once
# its data has arrived, the drawing itself on the screen and, for the tree
# pages, the page exported as PDF through the File menu and the save dialog.
# Ends with File, Exit, which must give exit code 0.
#
#   analysis_pages.sh <Kovrel.exe> <case> <screenshot folder> [switches...]
#
# The switches go to every start of Kovrel.exe (--use-views, for one).
#
# <case>:
#   treesize       the folder on the command line, kovrel://treesize.html
#   fileexplorer   the same with kovrel://fileexplorer.html
#   fileextension  the same with kovrel://fileextension.html
#   start-picker   the start page: "Tree Size", the folder picker, the tree
set -uo pipefail

source "$(dirname "$0")/e2e_lib.sh"
e2e_use_own_screen "$@"

exe=$1
case_name=$2
shots=$3
shift 3
switches=("$@")
# A Views window opens at 800 x 600, not maximized.
in_views=false
for switch in "${switches[@]}"; do
  [ "$switch" = --use-views ] && in_views=true
done

e2e_make_work
if [ "$case_name" = start-picker ]; then
  # The path is typed into the picker, and xdotool cannot type letters
  # outside ASCII reliably into Wine (it remaps a key while Wine reads).
  fixture=$(e2e_make_fixture "$work" "Tree fixture")
else
  fixture=$(e2e_make_fixture "$work")
fi
folder=$(e2e_windows_path "$fixture")
e2e_unmanaged_windows

# Below the window's title and menu bars; the whole page area.
page_area=1600x940+0+60

# Colours the pages draw with: tree links, the start page's buttons and the
# first colours of the treemap.
link_blue='#a2bde9'
button_blue='#5a92e0'
treemap_colours=('#3182bd' '#6baed6' '#9ecae1')

# The tree drawn: links from the root to its four children, whose labels
# stand left of a folder and right of a file; $2 is that pattern top to
# bottom, which shows the page's order of siblings.
check_tree_drawn() {  # $1: screenshot name, $2: label sides
  e2e_wait_for_colour "$link_blue" 400 "$page_area" "$1"
  # The small window cuts off the labels on the right; the order of the
  # siblings is the same page's and is checked in the native window.
  $in_views && return 0
  # The nodes move out of the root for half a second after the first paint.
  local sides deadline=$((SECONDS + 15))
  while :; do
    sides=$(e2e_label_sides "$shots/$1.png" "$link_blue")
    [ "$sides" = "$2" ] && return 0
    [ $SECONDS -lt $deadline ] || break
    sleep 0.5
    e2e_shot "$1"
  done
  e2e_fail "$1: children labelled \"$sides\" (L left, R right), expected \"$2\""
}

# File, Export as PDF, a path typed into the save dialog; the PDF must hold
# the page: the tree's drawing, the words of the page and its address in the
# footer.
export_pdf_and_check() {  # $1: expected URL, then words on the page
  local url=$1
  shift
  local pdf="$shots/${case_name}_export.pdf"
  rm -f "$pdf"
  # "Export as PDF" is the first item of the File menu; in the Views menu
  # it has the mnemonic P.
  if $in_views; then
    e2e_file_menu p
  else
    e2e_file_menu Return
  fi
  local dialog
  dialog=$(e2e_wait_for_window '^Save' 30) || e2e_fail "no save dialog"
  e2e_shot "${case_name}_save_dialog"
  e2e_type_into_dialog "$(e2e_windows_path "$pdf")" "$dialog"
  # The application confirms the export in a message box.
  local box
  box=$(e2e_wait_for_window '^Kovrel$' 60) || e2e_fail "no word of the export"
  [ -s "$pdf" ] || e2e_fail "the PDF was not written"
  xdotool windowfocus "$box" 2>/dev/null || true
  xdotool key --clearmodifiers Return
  e2e_wait_for_window_gone '^Kovrel$' 20 || e2e_fail "the message box stays"

  pdftoppm -r 40 -png -f 1 -l 1 -singlefile "$pdf" "$work/pdf_page" ||
    e2e_fail "the PDF cannot be rendered"
  cp "$work/pdf_page.png" "$shots/${case_name}_pdf_page1.png"
  # Drawn, not blank: the tree's links are on the page.
  local links
  links=$(e2e_count_colour "$work/pdf_page.png" "100%x100%+0+0" "$link_blue")
  [ "$links" -ge 20 ] || e2e_fail "the PDF page shows no tree ($links pixels)"

  local text word
  text=$(pdftotext "$pdf" - 2>/dev/null) || e2e_fail "no text in the PDF"
  for word in "$url" "$@"; do
    grep -qF "$word" <<<"$text" ||
      e2e_fail "the PDF does not show \"$word\"; it reads: $text"
  done
}

case $case_name in
  treesize)
    e2e_start "${switches[@]}" "$folder" --url=kovrel://treesize.html
    e2e_wait_for_title "Kovrel - Tree Size - $folder"
    # By size: big folder, banana.log, Äpfel.txt, small.
    check_tree_drawn treesize LRRL
    export_pdf_and_check kovrel://treesize.html "Tree Size - $folder" \
      "$folder (6MB)"
    ;;
  fileexplorer)
    e2e_start "${switches[@]}" "$folder" --url=kovrel://fileexplorer.html
    e2e_wait_for_title "Kovrel - File Explorer - $folder"
    # By name: banana.log, big folder, small, Äpfel.txt.
    check_tree_drawn fileexplorer RLLR
    export_pdf_and_check kovrel://fileexplorer.html \
      "File Explorer - $folder" "$folder (6MB)"
    ;;
  fileextension)
    # The treemap starts below the logo, out of sight in the smaller Views
    # window: the page is opened at it.
    page_url=kovrel://fileextension.html
    $in_views && page_url+='#treemap'
    e2e_start "${switches[@]}" "$folder" "--url=$page_url"
    e2e_wait_for_title "Kovrel - File Extension Stats - $folder"
    # One treemap cell per extension, each in a colour of its own.
    e2e_wait_for_colour "${treemap_colours[0]}" 20000 "$page_area" \
      fileextension
    for colour in "${treemap_colours[@]:1}"; do
      count=$(e2e_count_colour "$shots/fileextension.png" "$page_area" \
        "$colour")
      [ "$count" -ge 5000 ] ||
        e2e_fail "treemap cell of $colour missing ($count pixels)"
    done
    ;;
  start-picker)
    e2e_start "${switches[@]}"
    e2e_wait_for_title "Kovrel (Version 1.0)"
    if $in_views; then
      # The buttons are below the fold of the smaller window.
      sleep 3
      xdotool mousemove 800 500
      for _ in 1 2 3 4 5 6 7 8 9 10; do xdotool click 5; sleep 0.1; done
    fi
    e2e_wait_for_colour "$button_blue" 3000 "$page_area" start
    # The three buttons stand in one centred row; the middle of all their
    # pixels lies on the middle one, "Tree Size".
    box=$(convert "$shots/start.png" -alpha off -fuzz 3% \
      -fill black +opaque "$button_blue" -fill white -opaque "$button_blue" \
      -format '%@' info:)
    read -r w h x y < <(sed 's/[x+]/ /g' <<<"$box")
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    dialog=$(e2e_wait_for_window '^Choose your folder to begin the parsing$' \
      30) || e2e_fail "no folder picker"
    e2e_shot start_folder_picker
    e2e_type_into_dialog "$folder" "$dialog"
    e2e_wait_for_title "Kovrel - Tree Size - $folder"
    check_tree_drawn start_picker_treesize LRRL
    ;;
  *) e2e_fail "unknown case: $case_name" ;;
esac

e2e_exit_by_menu
echo "$case_name: checked, exit code 0"
