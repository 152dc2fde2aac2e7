#!/usr/bin/env bash
# Sets up, builds (Debug with clang, AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test
# through ctest, then fuzzes the file readers.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/setup.sh" --tests
build="$top/build/test"
# One test program per folder and kind, compiled as combined units, generates the framework's code once per
# unit instead of once per test file; line tables are enough for sanitizer reports and halve the objects; lld
# links in a fraction of the default linker's time. clang compiles the sanitizer build, the test programs
# above all, in half the time gcc takes. Together they keep a clean build on two cores inside CI's budget.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_TESTS=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQV_TEST_UNITY=ON -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld >/dev/null
cmake --build "$build"
jobs=$(nproc)
# A narrowed run (-R, -L) that selects no test fails instead of passing with nothing run.
run=(ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" "$@")
# Each test suite runs in one process (tests/main/discover.cmake); a run narrowed by test name registers every
# test on its own, so that "-R Suite.Test" finds the one test.
for arg in "$@"; do
  case "$arg" in
    -R | -R* | --tests-regex | --tests-regex=* | -E | -E* | --exclude-regex | --exclude-regex=*) export QV_TEST_EACH=1 ;;
  esac
done
# Window tests hold a display each while they run (tests/support/testdisplay.sh): one X server per job lets
# them run side by side. Each server picks a free display number itself.
servers=()
stop_servers() {
  if ((${#servers[@]})); then kill "${servers[@]}" 2>/dev/null || true; fi
  rm -rf "${numbers:-}"
}
trap stop_servers EXIT
numbers=$(mktemp -d)
for ((i = 0; i < jobs; i++)); do
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numbers/$i" >/dev/null 2>&1 &
  servers+=($!)
done
displays=()
for ((i = 0; i < jobs; i++)); do
  for _ in $(seq 1 1000); do
    [[ -s $numbers/$i ]] && break
    sleep 0.01
  done
  [[ -s $numbers/$i ]] && displays+=(":$(head -n1 "$numbers/$i")")
done
if ((${#displays[@]} == 0)); then
  echo "test.sh: no X server could be started for the window tests" >&2
  exit 1
fi
export QV_TEST_DISPLAYS="${displays[*]}"
# Whatever else looks for a display finds the first.
export DISPLAY=${displays[0]}
status=0
"${run[@]}" || status=$?
if [[ $# -eq 0 ]]; then
  # The sanitizers change memory layout, initial values and timing, and so can hide a fault that shows
  # without them: the whole suite also runs the window-free tests of the core, the devices, the models and the
  # data in a plain build (the same compiler, no sanitizers), a few minutes on two cores. The data's record
  # pool only runs there: under the sanitizers records come from the heap.
  plain="$top/build/plain"
  cmake -S "$top" -B "$plain" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=OFF -DQV_TESTS=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQV_TEST_UNITY=ON -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld >/dev/null
  plainFolders='core|devices|models|data'
  mapfile -t plainPrograms < <(ninja -C "$plain" -t targets all |
    sed -nE "s#^(tests/($plainFolders)(/[^:]*)?/test_[a-z0-9_]+):.*#\1#p" | sort -u)
  if cmake --build "$plain" --target "${plainPrograms[@]##*/}"; then
    # Here each test program runs whole, all its suites in one process, as a developer runs it by hand: what
    # one suite leaves behind (a timer still running, a port table entry, a toolkit source) fails the next
    # one here, where ctest's process per suite would hide it. Its output is shown when it fails.
    whole() {
      local log
      log=$(mktemp)
      if (cd "$(dirname "$1")" && timeout 1500 "./$(basename "$1")" >"$log" 2>&1); then
        echo "passed whole: ${1#"$plain"/}"
      else
        cat "$log"
        echo "FAILED whole: ${1#"$plain"/}"
        rm -f "$log"
        return 1
      fi
      rm -f "$log"
    }
    export -f whole
    export plain
    printf "$plain/%s\n" "${plainPrograms[@]}" | xargs -P "$jobs" -I{} bash -c 'whole "$1"' _ {} || status=1
  else
    status=1
  fi
  # The file readers are fuzzed for a minute (clang's libFuzzer, built apart).
  "$top/scripts/fuzz.sh" "$top/build/fuzz" || status=$?
fi
exit $status
