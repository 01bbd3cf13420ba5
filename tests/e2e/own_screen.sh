#!/usr/bin/env bash
# Runs a window test ($1, with its arguments) on a virtual screen of its own.
# The Wine server of the test's prefix and its desktop process are bound to
# the screen of whoever started them, so they must be gone before the test
# starts (a program of an earlier test may have left them running for a few
# seconds) and before its screen goes: a program meeting a desktop on another
# screen dies of X errors.
timeout 60 wineserver -w || wineserver -k
exec xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  "$@"
  status=$?
  timeout 60 wineserver -w || wineserver -k
  exit $status' own_screen "$@"
