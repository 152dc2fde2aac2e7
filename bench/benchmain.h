// The main of the benchmark programs that need the window library's base started (timers, event loops,
// configuration): it starts it, runs the benchmarks the command line picks, then the report registered here.
#pragma once

// Registers the report that runs once after the benchmarks (a comparison with a reference); call it from a
// namespace-scope initialiser. The answer is only there to be stored.
bool RunAfterBenchmarks(void (*report)());
