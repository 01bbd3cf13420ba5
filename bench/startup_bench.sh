#!/usr/bin/env bash
# Start of a sub-process of Kovrel (`--type=utility`, which returns at once) against
# the floor that Wine itself sets (`wine cmd /c exit`), measured in the same run.
# Usage: bench/startup_bench.sh [runs]   (after ./tools/setup.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${KOVREL_BUILD_DIR:-$root/build}"
runs="${1:-15}"
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
exe="$build/tests/kovrel/Kovrel.exe"
[ -x "$exe" ] || { echo "build Kovrel first: ./tools/setup.sh" >&2; exit 1; }
"$root/tools/wine-run.sh" cmd /c exit >/dev/null 2>&1  # the prefix exists before timing

measure() {  # prints one duration in milliseconds per run
  for _ in $(seq "$runs"); do
    # Cold: each run starts with no Wine process alive. Warm: a persistent wineserver.
    [ "$mode" = cold ] && { wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; }
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000000))
  done
}

stats() {  # median and mean of the numbers on stdin
  sort -n | awk '{ v[NR] = $1; s += $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.0f %.0f\n", m, s / NR }'
}

for mode in cold warm; do
  # A server that outlives each program keeps Wine warm between runs.
  [ "$mode" = warm ] && { wineserver -p 60 >/dev/null 2>&1 & sleep 1; }
  read -r floor_median floor_mean < <(measure wine cmd /c exit | stats)
  read -r kovrel_median kovrel_mean < <(measure wine "$exe" --type=utility | stats)
  printf '%-34s %8s %8s\n' "$mode start ($runs runs)" "median" "mean"
  printf '%-34s %6s ms %6s ms\n' "wine cmd /c exit" "$floor_median" "$floor_mean"
  printf '%-34s %6s ms %6s ms\n' "Kovrel.exe --type=utility" "$kovrel_median" "$kovrel_mean"
  awk -v a="$kovrel_median" -v b="$floor_median" 'BEGIN { printf "ratio (median): %.2fx\n\n", a / b }'
done
wineserver -k 2>/dev/null || true
