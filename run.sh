#!/usr/bin/env bash
# Sets up, builds and starts Quorvantel-3; every argument goes to the program. "--demo" first starts it against
# the device simulator as a network box on 127.0.0.1:10001 instead of a real instrument.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TESTS=OFF >/dev/null
cmake --build "$top/build/release" --target quorvantel
program="$top/build/release/app/quorvantel"
command=("$program")
if [[ "${1:-}" == "--demo" ]]; then
  shift
  command=("$top/scripts/demo.sh" "$program")
fi
if [[ -z "${DISPLAY:-}" ]]; then
  echo "No display: starting Quorvantel-3 under Xvfb."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "${command[@]}" "$@"
fi
exec "${command[@]}" "$@"
