# Helpers for the window tests: start Kovrel.exe under Wine on the test's own
# screen, read its window title, look at screenshots and drive its menu and
# the Wine dialogs with xdotool. Sourced by the test scripts first of all
# (sourcing it starts nothing); the caller sets `exe` and `shots` (a folder
# for screenshots) and may call e2e_fail.

e2e_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
e2e_runner="$e2e_here/../../tools/wine-run.sh"

# Runs the calling script again, with its arguments, on a virtual screen of
# its own (own_screen.sh) unless it already runs on one: the first thing a
# test script does, so that nothing of it touches another screen.
e2e_use_own_screen() {
  if [ -z "${KOVREL_E2E_SCREEN:-}" ]; then
    export KOVREL_E2E_SCREEN=1
    exec "$e2e_here/own_screen.sh" "$0" "$@"
  fi
}

# Paths, file names and titles hold letters outside ASCII. Wine turns the
# command line into Windows text with the locale's charset, and the other
# tools read and write text by it too: UTF-8, whatever the caller's locale.
export LC_ALL=C.UTF-8

# Makes the scratch folder $work; it goes when the script ends, and so do the
# helper processes handed to e2e_end_with_script.
e2e_make_work() {
  work=$(mktemp -d)
  trap e2e_clean_up EXIT
}

e2e_helper_pids=()
e2e_end_with_script() {
  e2e_helper_pids+=("$1")
}

e2e_clean_up() {
  local pid
  for pid in "${e2e_helper_pids[@]}"; do
    kill "$pid" 2>/dev/null
  done
  rm -rf "$work"
}

e2e_fail() {
  echo "FAIL: $*" >&2
  if [ -n "${e2e_pid:-}" ] && kill -0 "$e2e_pid" 2>/dev/null; then
    e2e_shot "failure" || true
    kill "$e2e_pid" 2>/dev/null
  fi
  exit 1
}

# Without a window manager Wine must draw the frame itself, or a window is
# neither maximized nor given a close box.
e2e_unmanaged_windows() {
  "$e2e_runner" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
    >/dev/null 2>&1
}

# The Windows form of a Unix path, as Wine's drive Z: shows it.
e2e_windows_path() {
  local path
  path=$(realpath -m "$1")
  echo "Z:${path//\//\\}"
}

# Starts Kovrel.exe with the given arguments and waits for its main window;
# sets e2e_pid and e2e_window.
e2e_start() {
  "$e2e_runner" "$exe" --no-error-dialogs "$@" &
  e2e_pid=$!
  e2e_wait_for_main_window
}

# Waits for the main window of the Kovrel.exe started as e2e_pid; sets
# e2e_window.
e2e_wait_for_main_window() {
  e2e_window=
  local deadline=$((SECONDS + 60))
  while [ $SECONDS -lt $deadline ]; do
    e2e_window=$(xdotool search --onlyvisible --class kovrel.exe 2>/dev/null |
      head -n 1)
    [ -n "$e2e_window" ] && return 0
    kill -0 "$e2e_pid" 2>/dev/null ||
      e2e_fail "Kovrel.exe ended before showing a window"
    sleep 0.3
  done
  e2e_fail "no window appeared"
}

# Like e2e_start, with everything Kovrel writes going to the file $1 rather
# than to the test's output, for a test that reads what Kovrel logged.
e2e_start_logged() {
  local log=$1
  shift
  "$e2e_runner" "$exe" --no-error-dialogs "$@" >"$log" 2>&1 &
  e2e_pid=$!
  e2e_wait_for_main_window
}

# The title of an X window as UTF-8 text (Wine sets _NET_WM_NAME).
e2e_title() {
  xprop -id "$1" -notype _NET_WM_NAME 2>/dev/null |
    sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p' |
    sed -e 's/\\"/"/g' -e 's/\\\\/\\/g'
}

# Waits until the main window's title is exactly $1; a title that has not
# arrived in $2 seconds (default 60) fails the test.
e2e_wait_for_title() {
  local wanted=$1 deadline=$((SECONDS + ${2:-60})) title=
  while [ $SECONDS -lt $deadline ]; do
    title=$(e2e_title "$e2e_window")
    [ "$title" = "$wanted" ] && return 0
    kill -0 "$e2e_pid" 2>/dev/null || e2e_fail "Kovrel.exe ended early"
    sleep 0.2
  done
  e2e_fail "window title is \"$title\", expected \"$wanted\""
}

# Waits until the main window's title shows a folder walk's progress.
e2e_wait_for_walk() {
  local title= deadline=$((SECONDS + 60))
  while [ $SECONDS -lt $deadline ]; do
    title=$(e2e_title "$e2e_window")
    [[ $title == "Kovrel - Parsing "* ]] && return 0
    kill -0 "$e2e_pid" 2>/dev/null || e2e_fail "Kovrel.exe ended early"
    sleep 0.1
  done
  e2e_fail "no progress title; the title is \"$title\""
}

# Waits for a visible window whose name matches the regular expression $1
# and prints its id.
e2e_wait_for_window() {
  local pattern=$1 deadline=$((SECONDS + ${2:-30})) found
  while [ $SECONDS -lt $deadline ]; do
    found=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null |
      head -n 1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.2
  done
  return 1
}

# Waits until no visible window's name matches $1.
e2e_wait_for_window_gone() {
  local pattern=$1 deadline=$((SECONDS + ${2:-30}))
  while [ $SECONDS -lt $deadline ]; do
    xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  return 1
}

# Saves a screenshot of the whole screen as $shots/$1.png.
e2e_shot() {
  mkdir -p "$shots"
  import -window root "$shots/$1.png"
}

# Number of pixels of the colour $3 (give or take a little) in the region
# $2 (WxH+X+Y) of the picture $1.
e2e_count_colour() {
  convert "$1" -crop "$2" +repage -alpha off -fuzz 3% \
    -fill white +opaque "$3" -fill black -opaque "$3" \
    -format '%[fx:round((1-mean)*w*h)]' info:
}

# Waits until the screen shows at least $2 pixels of colour $1 in region $3,
# taking a screenshot named $4 each time; the page paints a little after its
# title changes.
e2e_wait_for_colour() {
  local colour=$1 least=$2 region=$3 name=$4
  local deadline=$((SECONDS + ${5:-60})) count=0
  while [ $SECONDS -lt $deadline ]; do
    e2e_shot "$name"
    count=$(e2e_count_colour "$shots/$name.png" "$region" "$colour")
    [ "$count" -ge "$least" ] && return 0
    sleep 0.5
  done
  e2e_fail "$name: $count pixels of $colour in $region, expected $least or more"
}

# Types $1 into the focused field of the dialog window $2, replacing what
# it holds, and presses Return.
e2e_type_into_dialog() {
  local text=$1 dialog=$2
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  sleep 0.5
  xdotool key --clearmodifiers End shift+Home BackSpace
  xdotool type --delay 20 "$text"
  sleep 0.3
  xdotool key --clearmodifiers Return
}

# Opens the main window's "File" menu and picks an item by key.
e2e_file_menu() {
  xdotool windowfocus "$e2e_window" 2>/dev/null || true
  # Alt+F opens "&File".
  xdotool key --clearmodifiers alt+f
  sleep 1
  xdotool key --clearmodifiers "$@"
}

# File, Exit: Kovrel must end with exit code 0.
e2e_exit_by_menu() {
  e2e_file_menu x
  local deadline=$((SECONDS + 60)) code
  while [ $SECONDS -lt $deadline ]; do
    if ! kill -0 "$e2e_pid" 2>/dev/null; then
      wait "$e2e_pid"
      code=$?
      [ "$code" -eq 0 ] || e2e_fail "exit code $code"
      e2e_pid=
      return 0
    fi
    sleep 0.3
  done
  e2e_fail "Kovrel.exe did not end after File, Exit"
}

# A small folder tree with known sizes under $1, in a folder named $2 (by
# default a name with a space and letters outside ASCII); prints its path.
#   big folder/data.bin  3 MiB      banana.log  2 MiB
#   small/a.txt          10 bytes   Äpfel.txt   1 MiB
# By size: big folder, banana.log, Äpfel.txt, small; by name: banana.log,
# big folder, small, Äpfel.txt. Extensions: bin, log, txt.
e2e_make_fixture() {
  local root="$1/${2:-Größe und Raum}"
  mkdir -p "$root/big folder" "$root/small"
  truncate -s 3145728 "$root/big folder/data.bin"
  truncate -s 2097152 "$root/banana.log"
  truncate -s 1048576 "$root/Äpfel.txt"
  printf '0123456789' >"$root/small/a.txt"
  echo "$root"
}

# A page given inline: the HTML of $1 as a data: URL, with everything but
# letters and digits escaped so that it passes the Windows command line.
e2e_data_url() {
  python3 -c 'import sys, urllib.parse
print("data:text/html," + urllib.parse.quote(sys.argv[1], safe=""))' "$1"
}

# 30 x 30 x 80 empty folders at $1: far more than a walk gets through in the
# seconds a test watches it, even one that starts with Kovrel, before its
# page shows.
e2e_make_big_tree() {
  local tree=$1 i
  for i in $(seq 1 30); do
    mkdir -p "$tree/top $i/"mid{1..30}/leaf{1..80}
  done
}

# Starts counting the openings of the folders below $1 (needs $work) and
# waits until every folder is watched. The kernel counts them (inotify), so
# a walk that goes on shows however quiet it is about it.
e2e_count_folder_opens() {
  e2e_opens_file="$work/opens"
  python3 "$e2e_here/folder_opens.py" "$1" "$e2e_opens_file" &
  local counter=$! deadline=$((SECONDS + 180))
  e2e_end_with_script "$counter"
  until [ -s "$e2e_opens_file" ]; do
    [ $SECONDS -lt $deadline ] || e2e_fail "the folder counter did not start"
    kill -0 "$counter" 2>/dev/null || e2e_fail "the folder counter ended"
    sleep 0.1
  done
}

# How many folder openings e2e_count_folder_opens has counted so far.
e2e_folder_opens() {
  local n
  n=$(cat "$e2e_opens_file" 2>/dev/null)
  [ "$n" = ready ] && n=0
  echo "${n:-0}"
}

# The side of each child's label in a tree page's screenshot $1, top to
# bottom: "L" for a label left of its circle (a folder, which has children)
# and "R" for one on the right (a file). The children stand where the links
# ($2, the links' colour) end; the labels are the dark text there.
e2e_label_sides() {
  local shot=$1 colour=$2 x0 x1 y0 y1
  # The links, broken into pieces by the screencast's compression; their
  # joint bounding box runs from the root to the children.
  read -r x0 x1 y0 y1 < <(convert "$shot" -alpha off -fuzz 3% \
    -fill white +opaque "$colour" -fill black -opaque "$colour" -negate \
    -define connected-components:verbose=true \
    -define connected-components:area-threshold=20 \
    -connected-components 8 null: 2>&1 |
    awk 'NR > 2 && /255,255,255/ {
           split($2, b, /[x+]/)
           if (!n++ || b[3] < x0) x0 = b[3]
           if (b[3] + b[1] > x1) x1 = b[3] + b[1]
           if (n == 1 || b[4] < y0) y0 = b[4]
           if (b[4] + b[2] > y1) y1 = b[4] + b[2]
         }
         END { if (n) print x0, x1, y0, y1 }')
  [ -n "$y1" ] || return 1
  local top=$((y0 - 20)) height=$((y1 - y0 + 40))
  # Per row of a strip 140 px wide: the share of dark (text) pixels.
  profile() {
    convert "$shot" -crop "140x${height}+$1+$top" +repage -colorspace gray \
      -threshold 40% -negate -scale "1x${height}!" -depth 8 txt:- |
      awk -F'[,: ()]+' 'NR > 1 && $4 > 0 { print $2 }'
  }
  # Runs of text rows, left and right of the children, in one top to bottom
  # list; a new run starts after a gap of more than 3 rows.
  { profile $((x1 - 150)) | sed 's/$/ L/'
    profile $((x1 + 16)) | sed 's/$/ R/'; } |
    sort -n -k1 |
    awk '{ if (NR == 1 || $1 > last + 3) printf "%s", $2; last = $1 }
         END { print "" }'
}
