#!/usr/bin/env bash
# Starts Kovrel.exe with off-screen rendering on a private virtual screen and
# checks what its window shows and that input reaches the page.
# Ends with File, Exit, which must give exit code 0.
#
#   offscreen.sh <Kovrel.exe> <case> <screenshot folder>
#
# <case>:
#   start          the start page drawn, as in a windowed browser
#   picker         "Tree Size" clicked: the folder picker opens
#   tree           a folder on the command line: its tree drawn, a folder
#                  clicked open
#   typing         text typed into a field reaches it
#   wheel          the wheel scrolls the page
#   update-rect    --show-update-rect outlines what was painted
#   background     --background-color shows behind a page without one
#   shared-texture --shared-texture-enabled shows the page through Direct3D
#                  11, and the log says so and why it gets pixel buffers
#   shared-texture-tree
#                  the tree case through Direct3D 11
set -uo pipefail

source "$(dirname "$0")/e2e_lib.sh"
e2e_use_own_screen "$@"

exe=$1
case_name=$2
shots=$3

e2e_make_work
e2e_unmanaged_windows

osr=--off-screen-rendering-enabled
page_area=1600x940+0+60
button_blue='#5a92e0'
link_blue='#a2bde9'
collapsed_fill='#b0c4de'

# Bounding box (w h x y) of the pixels of colour $2 in screenshot $1.
colour_box() {
  convert "$1" -crop "$page_area" +repage -alpha off -fuzz 3% \
    -fill black +opaque "$2" -fill white -opaque "$2" -format '%@' info: |
    sed 's/[x+]/ /g'
}

# Starts Kovrel, waits for its title $1, then for $2 pixels of colour $3;
# the remaining arguments go to Kovrel.
start_and_wait() {
  local title=$1 least=$2 colour=$3 shot=$4
  shift 4
  e2e_start "$@"
  e2e_wait_for_title "$title"
  e2e_wait_for_colour "$colour" "$least" "$page_area" "$shot"
}

# Waits until the title matches the extended regular expression $1.
wait_for_title_like() {
  local pattern=$1 deadline=$((SECONDS + ${2:-30})) title=
  while [ $SECONDS -lt $deadline ]; do
    title=$(e2e_title "$e2e_window")
    grep -Eq "$pattern" <<<"$title" && return 0
    sleep 0.2
  done
  e2e_fail "window title is \"$title\", expected one like \"$pattern\""
}

case $case_name in
  start)
    # The windowed browser's drawing of the start page is the reference.
    start_and_wait "Kovrel (Version 1.0)" 3000 "$button_blue" start_windowed
    read -r ww wh wx wy < <(colour_box "$shots/start_windowed.png" "$button_blue")
    windowed=$(e2e_count_colour "$shots/start_windowed.png" "$page_area" \
      "$button_blue")
    e2e_exit_by_menu

    start_and_wait "Kovrel (Version 1.0)" 3000 "$button_blue" start_offscreen \
      "$osr"
    read -r ow oh ox oy < <(colour_box "$shots/start_offscreen.png" "$button_blue")
    offscreen=$(e2e_count_colour "$shots/start_offscreen.png" "$page_area" \
      "$button_blue")
    # The off-screen window has a one-pixel border; otherwise the buttons
    # stand in the same place with the same size.
    for pair in "$ww $ow" "$wh $oh" "$wx $ox" "$wy $oy"; do
      read -r a b <<<"$pair"
      [ $((a - b)) -le 3 ] && [ $((b - a)) -le 3 ] ||
        e2e_fail "buttons at ${ow}x${oh}+${ox}+${oy} off screen," \
          "${ww}x${wh}+${wx}+${wy} in a window"
    done
    # The windowed browser's frames are compressed with loss, which blurs
    # some button pixels out of the colour; the off-screen ones are exact.
    [ $((offscreen * 100)) -ge $((windowed * 90)) ] ||
      e2e_fail "$offscreen button pixels off screen, $windowed in a window"
    ;;

  picker)
    start_and_wait "Kovrel (Version 1.0)" 3000 "$button_blue" picker_start \
      "$osr"
    read -r w h x y < <(colour_box "$shots/picker_start.png" "$button_blue")
    # The middle of the three buttons is "Tree Size".
    xdotool mousemove $((x + w / 2)) $((y + 60 + h / 2)) click 1
    dialog=$(e2e_wait_for_window '^Choose your folder to begin the parsing$' \
      30) || e2e_fail "no folder picker after a click on Tree Size"
    e2e_shot picker_dialog
    xdotool windowfocus "$dialog" 2>/dev/null || true
    xdotool key --clearmodifiers Escape
    e2e_wait_for_window_gone '^Choose your folder' 20 ||
      e2e_fail "the folder picker stays"
    ;;

  tree | shared-texture-tree)
    extra=()
    [ "$case_name" = tree ] || extra=(--shared-texture-enabled)
    shot=$case_name
    fixture=$(e2e_make_fixture "$work")
    folder=$(e2e_windows_path "$fixture")
    start_and_wait "Kovrel - Tree Size - $folder" 400 "$link_blue" "$shot" \
      "$osr" "${extra[@]}" "$folder" --url=kovrel://treesize.html
    sleep 2
    e2e_shot "$shot"
    before=$(e2e_count_colour "$shots/$shot.png" "$page_area" "$link_blue")
    # The topmost collapsed circle is "big folder" (children by size).
    centre=$(convert "$shots/$shot.png" -crop "$page_area" +repage -alpha off \
      -fuzz 3% -fill white +opaque "$collapsed_fill" \
      -fill black -opaque "$collapsed_fill" -negate \
      -define connected-components:verbose=true \
      -define connected-components:area-threshold=10 \
      -connected-components 8 null: 2>&1 |
      awk 'NR > 2 && /255,255,255/ { split($3, c, ","); print c[2] + 0, c[1] + 0 }' |
      sort -n | head -n 1)
    read -r cy cx <<<"$centre"
    [ -n "$cx" ] || e2e_fail "no folder circle found"
    xdotool mousemove "${cx%.*}" $((${cy%.*} + 60)) click 1
    sleep 3
    e2e_shot "${shot}_expanded"
    after=$(e2e_count_colour "$shots/${shot}_expanded.png" "$page_area" \
      "$link_blue")
    # Open, the folder has a link to its file: about a quarter more link.
    [ $((after * 100)) -ge $((before * 115)) ] ||
      e2e_fail "the folder did not open ($before link px, then $after)"
    ;;

  typing)
    url=$(e2e_data_url '<title>empty</title><body style="margin:0">
<input id=f style="position:absolute;left:0;top:0;width:600px;height:300px;font-size:40px"
 oninput="document.title = this.value"></body>')
    e2e_start "$osr" "--url=$url"
    e2e_wait_for_title empty
    sleep 2
    # Into the field (it fills the page's top-left corner), then type.
    xdotool mousemove 300 $((60 + 100)) click 1
    sleep 0.5
    xdotool type --delay 60 'Kovrel 42'
    e2e_wait_for_title 'Kovrel 42' 20
    e2e_shot typing
    # Backspace is a key without a character.
    xdotool key --clearmodifiers BackSpace
    e2e_wait_for_title 'Kovrel 4' 20
    ;;

  wheel)
    url=$(e2e_data_url '<title>top</title><body style="margin:0"><script>window.onscroll = function() {
 document.title = "scrolled " + window.scrollY; };</script>
<div style="height:5000px;background:linear-gradient(#fff,#000)"></div></body>')
    e2e_start "$osr" "--url=$url"
    e2e_wait_for_title top
    sleep 2
    xdotool mousemove 800 500
    sleep 0.3
    xdotool click 5 click 5 click 5
    wait_for_title_like '^scrolled [1-9]' 20
    e2e_shot wheel
    ;;

  update-rect)
    start_and_wait "Kovrel (Version 1.0)" 3000 "$button_blue" update_rect \
      "$osr" --show-update-rect
    # The start page has no pure red; the outline is.
    e2e_wait_for_colour '#ff0000' 200 "$page_area" update_rect
    ;;

  background)
    url=$(e2e_data_url '<title>bare</title><p style="font-size:40px">no background</p>')
    e2e_start "$osr" --background-color=green "--url=$url"
    e2e_wait_for_title bare
    # Below the text, the page shows the colour behind it.
    e2e_wait_for_colour '#00ff00' 100000 800x400+400+400 background
    ;;

  shared-texture)
    log="$work/kovrel.log"
    e2e_start_logged "$log" "$osr" --shared-texture-enabled
    e2e_wait_for_title "Kovrel (Version 1.0)"
    e2e_wait_for_colour "$button_blue" 3000 "$page_area" shared_texture
    # Direct3D 11 draws it, from the pixel buffers the framework sends
    # because Wine cannot share textures between devices; the log says so.
    for said in 'paints through Direct3D 11' \
      'Shared textures are not available: Wine cannot share' \
      'd3d11: Frames arrive as pixel buffers'; do
      grep -q "$said" "$log" ||
        e2e_fail "the log does not say \"$said\": $(cat "$log")"
    done
    ;;

  *) e2e_fail "unknown case: $case_name" ;;
esac

e2e_exit_by_menu
echo "$case_name: checked, exit code 0"
