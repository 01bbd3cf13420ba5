#!/usr/bin/env bash
# From process start to the Tree Size page drawn, against generating the
# tree script alone for the same folder (scan_bench), measured in one run.
#
#   bench/page_drawn_bench.sh [runs] [folder...]   (after ./tools/setup.sh)
#
# Folders are Unix paths; by default a small fixture tree and /usr.
#
# "Drawn" is measured in two steps:
#   title    the window shows "Kovrel - Tree Size - <folder>". The page sets
#            that title in the same script that draws the tree, and the title
#            only reaches the window after that script has run (the framework
#            reports title changes from a mutation observer, which runs after
#            the script), so at that moment the data has arrived and the tree
#            is in the page.
#   painted  the first screenshot after that in which the tree's links show
#            on the screen: the frame has reached the window.
# The ratio uses "painted". Start-up alone is measured too: process start to
# the start page's title, with no folder to walk.
set -euo pipefail

if [ -z "${KOVREL_BENCH_SCREEN:-}" ]; then
  export KOVREL_BENCH_SCREEN=1
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi
export LC_ALL=C.UTF-8

root=$(cd "$(dirname "$0")/.." && pwd)
build="${KOVREL_BUILD_DIR:-$root/build}"
runs="${1:-3}"
shift || true
exe="$build/tests/kovrel/Kovrel.exe"
scan="$build/bench/scan_bench.exe"
[ -x "$exe" ] || { echo "build Kovrel first: ./tools/setup.sh" >&2; exit 1; }
[ -f "$scan" ] || cmake --build "$build" --target scan_bench >/dev/null
# A prefix of its own keeps the bench's window settings out of the others.
export WINEPREFIX="$build/wineprefix-bench" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
runner="$root/tools/wine-run.sh"
"$runner" cmd /c exit >/dev/null 2>&1  # the prefix exists before timing
# One server for the whole run: every start is a warm Wine start.
wineserver -p 600 >/dev/null 2>&1 &
sleep 1

work=$(mktemp -d)
kovrel_pid=
cleanup() {
  [ -n "$kovrel_pid" ] && kill "$kovrel_pid" 2>/dev/null
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

source "$root/tests/e2e/e2e_lib.sh"
# Maximized like the window tests' windows, with no window manager.
e2e_unmanaged_windows
if [ $# -eq 0 ]; then
  set -- "$(e2e_make_fixture "$work")" /usr
fi

now_ms() { echo $(($(date +%s%N) / 1000000)); }

median() {
  sort -n | awk '{ v[NR] = $1 } END {
    printf "%.0f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Ends Kovrel the way a user does, File then Exit; not timed.
stop_kovrel() {
  local window
  window=$(xdotool search --onlyvisible --class kovrel.exe 2>/dev/null |
    head -n 1)
  if [ -n "$window" ]; then
    xdotool windowfocus "$window" 2>/dev/null || true
    xdotool key --clearmodifiers alt+f
    sleep 0.5
    xdotool key --clearmodifiers x
  fi
  for _ in $(seq 1 100); do
    kill -0 "$kovrel_pid" 2>/dev/null || break
    sleep 0.2
  done
  kill "$kovrel_pid" 2>/dev/null || true
  wait "$kovrel_pid" 2>/dev/null || true
  kovrel_pid=
}

# One start; prints "<title ms> <painted ms>", or nothing on a timeout.
# $1: title prefix to wait for, $2: colour that shows the page is painted,
# then Kovrel's arguments.
measure_start() {
  local title=$1 colour=$2
  shift 2
  local t0 t_title= t_painted= deadline found count
  t0=$(now_ms)
  "$runner" "$exe" --no-error-dialogs "$@" >/dev/null 2>&1 &
  kovrel_pid=$!
  deadline=$((SECONDS + 300))
  while [ $SECONDS -lt $deadline ]; do
    found=$(xdotool search --onlyvisible --name "^$title" 2>/dev/null |
      head -n 1) || true
    if [ -n "$found" ]; then
      t_title=$(($(now_ms) - t0))
      break
    fi
    sleep 0.03
  done
  if [ -n "$t_title" ]; then
    while [ $SECONDS -lt $deadline ]; do
      import -window root "$work/shot.png"
      count=$(convert "$work/shot.png" -crop 1600x940+0+60 +repage -alpha off \
        -fuzz 3% -fill white +opaque "$colour" -fill black -opaque "$colour" \
        -format '%[fx:round((1-mean)*w*h)]' info:)
      if [ "$count" -ge 200 ]; then
        t_painted=$(($(now_ms) - t0))
        break
      fi
    done
  fi
  stop_kovrel
  [ -n "$t_painted" ] && echo "$t_title $t_painted"
}

printf 'runs: %s (medians), warm Wine server\n\n' "$runs"

floor=()
for _ in $(seq "$runs"); do
  read -r t p < <(measure_start 'Kovrel (Version 1.0)' '#5a92e0') ||
    { echo "the start page did not show" >&2; exit 1; }
  floor+=("$p")
done
floor_median=$(printf '%s\n' "${floor[@]}" | median)
printf 'start-up: process start to the start page painted: %s ms\n\n' \
  "$floor_median"

for folder in "$@"; do
  windows_folder=$(e2e_windows_path "$folder")
  script_line=$("$runner" "$scan" "$windows_folder" "$runs" 2>/dev/null |
    grep '^tree script:') ||
    { echo "scan_bench failed on $folder" >&2; exit 1; }
  script_ms=$(awk '{ printf "%.0f", $3 * 1000 }' <<<"$script_line")
  titles=() painted=()
  for _ in $(seq "$runs"); do
    read -r t p < <(measure_start 'Kovrel - Tree Size - ' '#a2bde9' \
      "$windows_folder") ||
      { echo "the tree of $folder was not drawn" >&2; exit 1; }
    titles+=("$t")
    painted+=("$p")
  done
  title_median=$(printf '%s\n' "${titles[@]}" | median)
  painted_median=$(printf '%s\n' "${painted[@]}" | median)
  printf '%s (%s)\n' "$folder" "$windows_folder"
  printf '  tree script alone (scan_bench):      %8s ms\n' "$script_ms"
  printf '  start to the final title:            %8s ms\n' "$title_median"
  printf '  start to the tree painted:           %8s ms\n' "$painted_median"
  awk -v a="$painted_median" -v b="$script_ms" -v f="$floor_median" 'BEGIN {
    printf "  ratio painted / tree script:         %8.2fx (goal <= 2x)\n", a / (b > 0 ? b : 1)
    printf "  beyond start-up and the script:      %8.0f ms\n\n", a - f - b }'
done
