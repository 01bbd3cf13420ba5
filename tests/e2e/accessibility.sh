#!/usr/bin/env bash
# What a screen reader in another process finds in Kovrel's page through
# Active Accessibility, read by msaa_probe: in the off-screen window and in
# the windowed browser's window alike.
#
#   accessibility.sh <Kovrel.exe> <case> <screenshot folder> <msaa_probe.exe>
#
# <case>:
#   offscreen  with --off-screen-rendering-enabled
#   windowed   the normal windowed browser
# Each: on the start page the probe walks to the heading and the "Tree Size"
# push button, whose screen rectangle must cover the button drawn on the
# screen; then, on a page whose button renames itself when pressed, the
# probe presses it through its default action and reads the new name from
# the same object. Ends with File, Exit, which must give exit code 0.
set -uo pipefail

source "$(dirname "$0")/e2e_lib.sh"
e2e_use_own_screen "$@"

exe=$1
case_name=$2
shots=$3
probe=$4
e2e_unmanaged_windows

page_area=1600x940+0+60
button_blue='#5a92e0'

case $case_name in
  offscreen) mode=(--off-screen-rendering-enabled) ;;
  windowed) mode=() ;;
  *) e2e_fail "unknown case: $case_name" ;;
esac

# The start page: its heading and its buttons, where they are drawn.
e2e_start "${mode[@]}"
e2e_wait_for_title "Kovrel (Version 1.0)"
e2e_wait_for_colour "$button_blue" 3000 "$page_area" "${case_name}_start"
tree=$("$e2e_runner" "$probe" --tree "Kovrel (Version 1.0)" | tr -d '\r')
echo "$tree"
mkdir -p "$shots"
echo "$tree" >"$shots/${case_name}_tree.txt"
# The page's root is named by the document's title, which is the heading's
# text too: the heading is the one below the root.
grep -qP '^[1-9]\d*\t[^\t]*\tKovrel \(Version 1\.0\)\t' <<<"$tree" ||
  e2e_fail "no heading named \"Kovrel (Version 1.0)\" inside the page"
button=$(grep -P '^[1-9]\d*\tpush button\tTree Size\t' <<<"$tree" | head -n 1)
[ -n "$button" ] || e2e_fail "no push button named Tree Size inside the page"
for name in "File Explorer" "File Extension"; do
  grep -qP "^[1-9]\\d*\tpush button\t$name\t" <<<"$tree" ||
    e2e_fail "no push button named $name"
done

# The three buttons are drawn in one blue box; Tree Size is the middle one.
e2e_shot "${case_name}_start"
read -r bw bh bx by < <(convert "$shots/${case_name}_start.png" \
  -crop "$page_area" +repage -alpha off -fuzz 3% -fill black \
  +opaque "$button_blue" -fill white -opaque "$button_blue" -format '%@' \
  info: | sed 's/[x+]/ /g')
by=$((by + 60))
IFS=, read -r left top width height <<<"$(cut -f4 <<<"$button")"
echo "Tree Size at ${width}x${height}+${left}+${top};" \
  "buttons drawn at ${bw}x${bh}+${bx}+${by}"
[ "$width" -ge 40 ] && [ "$height" -ge 15 ] ||
  e2e_fail "Tree Size is ${width}x${height}"
# Give or take the off-screen window's one-pixel border and anti-aliasing.
[ "$left" -ge $((bx - 3)) ] && [ "$top" -ge $((by - 3)) ] &&
  [ $((left + width)) -le $((bx + bw + 3)) ] &&
  [ $((top + height)) -le $((by + bh + 3)) ] ||
  e2e_fail "Tree Size's rectangle lies outside the buttons drawn"
# The buttons stand side by side: Tree Size in the middle third.
centre=$((left + width / 2))
[ "$centre" -gt $((bx + bw / 3)) ] && [ "$centre" -lt $((bx + 2 * bw / 3)) ] ||
  e2e_fail "Tree Size's rectangle is not the middle button"
e2e_exit_by_menu

# A button the page renames when it is pressed.
url=$(python3 -c 'import sys, urllib.parse
print("data:text/html," + urllib.parse.quote(sys.argv[1], safe=""))' \
  '<title>Rename</title><h1>Heading</h1><button style="font-size:30px" onclick="this.textContent=String.fromCharCode(68,111,110,101)">Press me</button>')
e2e_start "${mode[@]}" "--url=$url"
e2e_wait_for_title Rename
e2e_shot "${case_name}_rename_before"
renamed=$("$e2e_runner" "$probe" --rename Rename "Press me" Done |
  tr -d '\r') || e2e_fail "the probe did not see the new name ($renamed)"
[ "$renamed" = Done ] || e2e_fail "the button reads \"$renamed\""
e2e_shot "${case_name}_rename_after"
e2e_exit_by_menu
echo "$case_name: checked, exit code 0"
