#!/usr/bin/env bash
# Runs a window test program while it holds one display alone: the clicks and keys that a test simulates reach
# whichever window is in front of its display, so two window tests never share one at the same time. test.sh
# starts a server per test job and names them in QV_TEST_DISPLAYS; without that, the one display in DISPLAY is
# taken in turn. The locks are the machine's, as display numbers are.
set -u
read -r -a displays <<<"${QV_TEST_DISPLAYS:-${DISPLAY:-}}"
if ((${#displays[@]} == 0)); then
  exec "$@" # the program says itself that it has no display
fi
while :; do
  for display in "${displays[@]}"; do
    exec {lock}>>"/tmp/qv-test-display${display//[^0-9A-Za-z]/_}.lock"
    if flock -n "$lock"; then
      DISPLAY=$display "$@" {lock}>&-
      exit $?
    fi
    exec {lock}>&-
  done
  sleep 0.05
done
