#!/usr/bin/env bash
# Builds the fuzz targets with clang (fuzz/): the file readers, the bus reply check and search readers, the bus
# fluorometer's answer decoding, the command line, the download replies, the batch compiler and the logger
# compiler. Runs them for 60 s in all under ASan and UBSan, seeded with the replayed corpus in fuzz/corpus/ and
# the older-file fixtures that python3 builds.
# Fails on a finding: the input is copied into fuzz/corpus/<target>/, where the ctest replay keeps it.
#   scripts/fuzz.sh [BUILD_DIR]       (default build/fuzz; QV_FUZZ_SECONDS changes the 60 s, QV_FUZZ_JOBS the -j)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/fuzz}
seconds=${QV_FUZZ_SECONDS:-60}
jobs=${QV_FUZZ_JOBS:-$(nproc)}

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$jobs"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/older"
/usr/bin/python3 "$root/tests/data/olderfiles_fixture.py" "$work/older" Europe/Berlin >/dev/null

# The data-file reader gets the largest share: its format has far more branches than any other input. Each of
# the other inputs gets a twelfth; their inputs are short.
reply=$((seconds / 12))
declare -A share=([datafile]=$(((seconds - 6 * reply) * 2 / 3)) [chartfile]=$(((seconds - 6 * reply) / 3))
                  [busreply]=$reply [busanswer]=$reply [commandline]=$reply [downloads]=$reply [batch]=$reply
                  [logger]=$reply)
declare -A seeds=([datafile]="$work/older/textexport.csv $work/older/karsel.csv" [chartfile]="$work/older/chart.tcf")
failed=0
for target in datafile chartfile busreply busanswer commandline downloads batch logger; do
  mkdir -p "$work/$target/corpus" "$work/$target/seeds" "$work/$target/found"
  cp "$root/fuzz/corpus/$target/"* ${seeds[$target]:-} "$work/$target/seeds/" 2>/dev/null || true
  echo "fuzz_$target: ${share[$target]} s"
  # Standard output closed: the decoders' trace lines would slow the reply targets to a crawl.
  if ! "$build/fuzz_$target" -max_total_time="${share[$target]}" -rss_limit_mb=2048 -timeout=10 -max_len=65536 \
      -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$work/$target/found/" \
      "$work/$target/corpus" "$work/$target/seeds" >"$work/$target/log" 2>&1; then
    tail -n 60 "$work/$target/log"
    for found in "$work/$target/found/"*; do
      [[ -e "$found" ]] || continue
      cp "$found" "$root/fuzz/corpus/$target/"
      echo "finding kept as fuzz/corpus/$target/$(basename "$found")"
    done
    failed=1
  else
    grep -aE '^stat::number_of_executed_units|^Done' "$work/$target/log" || true
  fi
done
if [[ $failed -ne 0 ]]; then
  echo "fuzzing found inputs that fail"
  exit 1
fi
echo "fuzzing clean"
