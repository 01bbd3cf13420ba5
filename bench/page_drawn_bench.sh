#!/usr/bin/env bash
# From process start to the Tree Size page drawn, against generating the
# tree script alone for the same folder (scan_bench), measured in one run.
#
#   bench/page_drawn_bench.sh [runs] [folder...]   (after ./tools/setup.sh)
#
# Folders are Unix paths; by default a small fixture tree and /usr.
# KOVREL_BENCH_EXE=<Kovrel.exe> measures another build of Kovrel (an earlier
# one, say) against this build's scan_bench.
#
# "Drawn" is measured in two steps:
#   title    the window shows "Kovrel - Tree Size - <folder>". The page sets
#            that title in the same script that draws the tree, and the title
#            only reaches the window after that script has run (the framework
#            reports title changes from a mutation observer, which runs after
#            the script), so at that moment the data has arrived and the tree
#            is in the page. Title changes are followed as X property events
#            (xprop -spy), not polled, so this figure is exact to a few ms.
#   painted  the first screenshot after that in which the tree's links show
#            on the screen: the frame has reached the window. A screenshot
#            and its pixel count take a while on a busy machine; the figure
#            is the end of the first capture that shows the tree, and the
#            mean time between captures is printed as its resolution.
# The ratio uses "painted". To show where the time goes, the same run
# measures a bare Wine process start (wine cmd /c exit) and Kovrel's start
# with no folder to walk (process start to the start page's title and
# paint), and scan_bench also writes the tree script while showing the
# walk's progress titles in a window, as Kovrel does: what a tree page costs
# beyond start-up is the walk and the script, the progress titles, the
# script's way into the page, and the drawing.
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
exe="${KOVREL_BENCH_EXE:-$build/tests/kovrel/Kovrel.exe}"
scan="$build/bench/scan_bench.exe"
[ -x "$exe" ] || { echo "build Kovrel first: ./tools/setup.sh" >&2; exit 1; }
[ -f "$scan" ] || cmake --build "$build" --target scan_bench >/dev/null
# A prefix of its own keeps the bench's window settings out of the others.
export WINEPREFIX="$build/wineprefix-bench" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
runner="$root/tools/wine-run.sh"
"$runner" cmd /c exit >/dev/null 2>&1  # the prefix exists before timing
# One server for the whole run, so every start is a warm Wine start. A
# second server gives up silently while another one holds the prefix, so the
# one that the command above started must be gone first.
wineserver -w
wineserver -p 3600 >/dev/null 2>&1 &

work=$(mktemp -d)
kovrel_pid=
spy_pid=
cleanup() {
  [ -n "$spy_pid" ] && kill "$spy_pid" 2>/dev/null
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

# Milliseconds from the shell's own clock: no process to start.
now_ms() {
  local t=${EPOCHREALTIME/[.,]/}
  echo $((t / 1000))
}

# The same into $now without a subshell: the title loop below runs once per
# folder of a walk, and a process per title would take the machine from
# the Kovrel being measured.
set_now() {
  local t=${EPOCHREALTIME/[.,]/}
  now=$((t / 1000))
}

median() {
  sort -n | awk '{ v[NR] = $1 } END {
    printf "%.0f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Ends Kovrel the way a user does, File then Exit; not timed.
stop_kovrel() {
  local window
  window=$(xdotool search --onlyvisible --class kovrel.exe 2>/dev/null |
    head -n 1) || true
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

# Pixels of colour $2 in the page area of the screenshot $1.
count_colour() {
  convert "$1" -crop 1600x940+0+60 +repage -alpha off -fuzz 3% \
    -fill white +opaque "$2" -fill black -opaque "$2" \
    -format '%[fx:round((1-mean)*w*h)]' info:
}

# One start; prints "<title ms> <painted ms> <ms between captures> <first
# progress title ms> <last progress title ms>" (0 for no progress title), or
# a reason on stderr and nothing on stdout.
# $1: the title's beginning (plain text, not a pattern), $2: a colour that
# shows the page is painted, $3: seconds allowed, then Kovrel's arguments.
measure_start() {
  local prefix=$1 colour=$2 allowed=$3
  shift 3
  local t0 t_title= t_painted= window= line title count captures=0 t_first
  local t_walk_first t_walk_last
  local deadline=$((SECONDS + allowed))
  t0=$(now_ms)
  "$runner" "$exe" --no-error-dialogs "$@" >/dev/null 2>&1 &
  kovrel_pid=$!
  while [ -z "$window" ] && [ $SECONDS -lt $deadline ]; do
    window=$(xdotool search --onlyvisible --class kovrel.exe 2>/dev/null |
      head -n 1) || true
    kill -0 "$kovrel_pid" 2>/dev/null || break
    [ -n "$window" ] || sleep 0.1
  done
  if [ -z "$window" ]; then
    echo "no window appeared" >&2
    stop_kovrel
    return 0
  fi
  # Every title the window gets, as it gets it (the current one first).
  exec {spy}< <(exec xprop -spy -id "$window" -notype _NET_WM_NAME 2>/dev/null)
  spy_pid=$!
  # A walk sets thousands of progress titles: each line is looked at with
  # the shell's own means, or the reader would fall behind the titles and
  # take the machine from Kovrel.
  title=
  local name='_NET_WM_NAME = "' now
  t_walk_first= t_walk_last=
  while [ $SECONDS -lt $deadline ]; do
    if IFS= read -r -t 1 -u "$spy" line; then
      set_now
      title=${line#"$name"}
      if [ "${title:0:${#prefix}}" = "$prefix" ]; then
        t_title=$((now - t0))
        break
      elif [ "${title:0:17}" = "Kovrel - Parsing " ]; then
        [ -n "$t_walk_first" ] || t_walk_first=$((now - t0))
        t_walk_last=$((now - t0))
      fi
    elif [ $? -le 128 ]; then
      break  # the window is gone
    fi
  done
  kill "$spy_pid" 2>/dev/null || true
  exec {spy}<&-
  spy_pid=
  if [ -z "$t_title" ]; then
    echo "the title did not begin with \"$prefix\" (last: \"$title\")" >&2
    stop_kovrel
    return 0
  fi
  t_first=$(now_ms)
  while [ $SECONDS -lt $deadline ]; do
    import -window root "$work/shot.ppm"
    captures=$((captures + 1))
    count=$(count_colour "$work/shot.ppm" "$colour")
    if [ "$count" -ge 200 ]; then
      t_painted=$(($(now_ms) - t0))
      break
    fi
  done
  if [ -z "$t_painted" ]; then
    cp "$work/shot.ppm" "$work/not_painted.ppm"
    echo "the title came, but $colour never showed" >&2
    stop_kovrel
    return 0
  fi
  stop_kovrel
  echo "$t_title $t_painted $(((t0 + t_painted - t_first) / captures))" \
    "${t_walk_first:-0} ${t_walk_last:-0}"
}

# Runs measure_start $runs times; sets the medians title_ms, painted_ms,
# step_ms (time between captures), walk_start_ms and walk_end_ms (first and
# last progress title), or fails the bench with $1 as the reason.
measure_runs() {
  local what=$1 t p s w0 w1
  shift
  local titles=() painted=() steps=() walk_start=() walk_end=()
  for _ in $(seq "$runs"); do
    read -r t p s w0 w1 < <(measure_start "$@") ||
      { echo "$what" >&2; exit 1; }
    titles+=("$t") painted+=("$p") steps+=("$s")
    walk_start+=("$w0") walk_end+=("$w1")
  done
  title_ms=$(printf '%s\n' "${titles[@]}" | median)
  painted_ms=$(printf '%s\n' "${painted[@]}" | median)
  step_ms=$(printf '%s\n' "${steps[@]}" | median)
  walk_start_ms=$(printf '%s\n' "${walk_start[@]}" | median)
  walk_end_ms=$(printf '%s\n' "${walk_end[@]}" | median)
}

printf 'runs: %s (medians), warm Wine server; load average: %s\n\n' "$runs" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"

wine_floor=()
for _ in $(seq "$runs"); do
  t0=$(now_ms)
  "$runner" cmd /c exit >/dev/null 2>&1 || true
  wine_floor+=($(($(now_ms) - t0)))
done
wine_ms=$(printf '%s\n' "${wine_floor[@]}" | median)

# One start that is not counted: the first start of a prefix sets up
# Chromium's profile and Wine's window settings.
measure_start 'Kovrel (Version 1.0)' '#5a92e0' 120 >/dev/null 2>&1 || true
measure_runs "the start page did not show" \
  'Kovrel (Version 1.0)' '#5a92e0' 120
start_title_ms=$title_ms start_painted_ms=$painted_ms
printf 'start-up, no folder to walk\n'
printf '  wine cmd /c exit:                    %8s ms\n' "$wine_ms"
printf '  start to the start page title:       %8s ms\n' "$start_title_ms"
printf '  start to the start page painted:     %8s ms (captures every %s ms)\n\n' \
  "$start_painted_ms" "$step_ms"

for folder in "$@"; do
  windows_folder=$(e2e_windows_path "$folder")
  scan_out=$("$runner" "$scan" "$windows_folder" "$runs" --titled 2>/dev/null) ||
    { echo "scan_bench failed on $folder" >&2; exit 1; }
  walk_ms=$(awk '/^bare walk/ { printf "%.2f", $4 * 1000 }' <<<"$scan_out")
  script_ms=$(awk '/^tree script:/ { printf "%.2f", $3 * 1000 }' <<<"$scan_out")
  titled_ms=$(awk '/^tree script with progress titles:/ {
    printf "%.2f", $6 * 1000 }' <<<"$scan_out")
  [ -n "$script_ms" ] && [ -n "$titled_ms" ] ||
    { echo "scan_bench: $scan_out" >&2; exit 1; }
  measure_runs "the tree of $folder was not drawn" \
    'Kovrel - Tree Size - ' '#a2bde9' 600 "$windows_folder"
  printf '%s (%s)\n' "$folder" "$windows_folder"
  printf '  bare walk (scan_bench):              %10s ms\n' "$walk_ms"
  printf '  tree script alone (scan_bench):      %10s ms\n' "$script_ms"
  printf '  the same with progress titles:       %10s ms (one run)\n' "$titled_ms"
  printf '  start to the final title:            %10s ms\n' "$title_ms"
  printf '  start to the tree painted:           %10s ms (captures every %s ms)\n' \
    "$painted_ms" "$step_ms"
  awk -v p="$painted_ms" -v t="$title_ms" -v s="$script_ms" -v w="$titled_ms" \
      -v w0="$walk_start_ms" -v w1="$walk_end_ms" 'BEGIN {
    b = s > 0 ? s : 0.1
    printf "  ratio title / tree script:           %10.2fx\n", t / b
    printf "  ratio painted / tree script:         %10.2fx (goal <= 2x)\n", p / b
    if (w0 > 0) {
      # The progress titles mark the walk in Kovrel: the first comes when
      # the page asks for its data, the last as the walk enters its last
      # folder. Thousands of titles can leave xprop behind the screen, so
      # the last one may be seen late; the walk figure is then an upper
      # bound and the part after it a lower one.
      printf "  where the time goes (from the window titles):\n"
      printf "    start to the first progress title:      %8.0f ms\n", w0
      printf "    the walk, first to last progress title: %8.0f ms", w1 - w0
      printf " (scan_bench: %.0f ms bare, %.0f ms with titles)\n", s, w
      printf "    last progress title to the final title: %8.0f ms\n", t - w1
    }
    printf "  title to painted:                         %8.0f ms\n\n", p - t }'
done
