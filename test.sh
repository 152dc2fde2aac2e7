#!/usr/bin/env bash
# Sets up, builds (Debug, AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test through ctest.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/setup.sh"
build="$top/build/test"
# Line tables are enough for sanitizer reports and halve the objects; lld links the ~100 test programs in a
# fraction of the default linker's time. Together they keep a clean build on two cores well inside CI's budget.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_TESTS=ON \
  -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld >/dev/null
cmake --build "$build"
jobs=$(nproc)
run=(ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@")
if [[ -z "${DISPLAY:-}" ]]; then
  # Window tests need a display: one Xvfb for the whole run.
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}"
fi
exec "${run[@]}"
