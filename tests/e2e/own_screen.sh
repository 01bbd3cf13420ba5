#!/usr/bin/env bash
# Runs a window test ($1, with its arguments) on a virtual screen of its own.
# The Wine server of the test's prefix and its desktop process are bound to
# that screen, so they must be gone before the screen goes: a program of the
# next test would otherwise reach a desktop on a screen that no longer exists
# and die of X errors.
exec xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  "$@"
  status=$?
  timeout 60 wineserver -w || wineserver -k
  exit $status' own_screen "$@"
