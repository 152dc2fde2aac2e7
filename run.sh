#!/usr/bin/env bash
# Sets up, builds and starts Quorvantel-3; every argument goes to the program.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TESTS=OFF >/dev/null
cmake --build "$top/build/release" --target quorvantel
program="$top/build/release/app/quorvantel"
if [[ -z "${DISPLAY:-}" ]]; then
  echo "No display: starting Quorvantel-3 under Xvfb."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@"
fi
exec "$program" "$@"
