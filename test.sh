#!/usr/bin/env bash
# Sets up, builds (Debug, AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test through ctest,
# then fuzzes the file readers.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/setup.sh"
build="$top/build/test"
# One test program per folder and kind, compiled as combined units, generates the framework's code once per
# unit instead of once per test file; line tables are enough for sanitizer reports and halve the objects; lld
# links in a fraction of the default linker's time. Together they keep a clean build on two cores well inside
# CI's budget.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_TESTS=ON \
  -DQV_TEST_UNITY=ON -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld >/dev/null
cmake --build "$build"
jobs=$(nproc)
# A narrowed run (-R, -L) that selects no test fails instead of passing with nothing run.
run=(ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" "$@")
status=0
if [[ -z "${DISPLAY:-}" ]]; then
  # Window tests need a display: one Xvfb for the whole run.
  xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}" || status=$?
else
  "${run[@]}" || status=$?
fi
# The whole suite also fuzzes the file readers for a minute (clang's libFuzzer, built apart); a run narrowed
# by ctest arguments does not.
if [[ $# -eq 0 ]]; then
  "$top/scripts/fuzz.sh" "$top/build/fuzz" || status=$?
fi
exit $status
