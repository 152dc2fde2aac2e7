#!/usr/bin/env bash
# A demonstration without an instrument: the device simulator stands in for a network box on 127.0.0.1:10001
# with one bus instrument, and Quorvantel-3 searches only that box. The simulator ends when the program ends.
#   demo.sh PROGRAM [program arguments]
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program=$1
shift
# QV_DEMO_SIM_LOG names a file that keeps the simulator's log (what went over its wire) after the end.
if [ -n "${QV_DEMO_SIM_LOG:-}" ]; then
  log=$QV_DEMO_SIM_LOG
  : >"$log"
  keep_log=1
else
  log=$(mktemp)
  keep_log=0
fi
sim=""
program_pid=""
# However this script ends (the program's end, Ctrl+C, a kill), the simulator ends with it: a simulator left
# behind keeps the box's port, and the next demonstration could not start.
finish() {
  [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null
  if [ -n "$sim" ]; then
    kill "$sim" 2>/dev/null
    wait "$sim" 2>/dev/null
  fi
  [ "$keep_log" = 1 ] || rm -f "$log"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# A kill that no trap sees (SIGKILL) still takes the simulator and the program along: they get their parent's
# death as a signal of their own.
/usr/bin/setpriv --pdeathsig TERM /usr/bin/python3 "$top/tests/sim/tovsim.py" --tcp 10001 \
  --script "$top/scripts/demo-instruments.json" >"$log" 2>&1 &
sim=$!
# Until the simulator listens, or has given up because the port is taken.
while ! grep -q '^READY' "$log"; do
  if ! kill -0 "$sim" 2>/dev/null; then
    echo "Port 10001 on 127.0.0.1 is taken: the demonstration starts nothing."
    exit 1
  fi
  sleep 0.1
done
echo "Simulator listening on 127.0.0.1:10001 (process $sim)."
# One instrument on the box: the quick search finds it at once, where the full bus scan would wait out the
# silence of every free address (two tries each) before the main window comes. In the background, so that a
# signal to this script is handled at once, not once the program has ended.
/usr/bin/setpriv --pdeathsig TERM "$program" /NET 127.0.0.1 /PORT NET1 /QUICKSEARCH "$@" &
program_pid=$!
wait "$program_pid"
status=$?
program_pid=""
exit $status
