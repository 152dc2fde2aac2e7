/*
 * Carries one report pointer from static initialisation to the end of main.
 */
#include "bench/benchmain.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

namespace {

// Null before any dynamic initialiser runs, so this cannot wipe an earlier registration.
void (*afterBenchmarks)() = nullptr;

}  // namespace

bool RunAfterBenchmarks(void (*report)()) {
  afterBenchmarks = report;
  return true;
}

int main(int argc, char** argv) {
  wxInitializer wx;
  benchmark::Initialize(&argc, argv);
  // An unrecognised argument skips the report too.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (afterBenchmarks) afterBenchmarks();
  return 0;
}
