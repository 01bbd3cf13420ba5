#!/usr/bin/env bash
# Sets up, builds and runs every test (unit, framework, page and end-to-end) under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${KOVREL_BUILD_DIR:-$root/build}"
"$root/tools/setup.sh"
cd "$build"
"$root/tools/with-display.sh" ctest --output-on-failure -j "$(nproc)" "$@"
