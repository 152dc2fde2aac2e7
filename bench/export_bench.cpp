// The report export of 100,000 and 200,000 measure rows of 40 cells to each target: the ';' file, the workbook
// and the clipboard (target: each under 10 s on 2 cores; time and peak memory at most 2.2 times as much for
// twice the rows). Peak memory is the process's: run one case alone under GNU time, for example
//   /usr/bin/time -v build/bench/bench/bench_export --benchmark_filter='Xlsx/200000'
// bench_exportpeers puts the file targets side by side with their python peers.
// It needs a display for the clipboard: without one, run it under xvfb-run -a.
#include <string>

#include <benchmark/benchmark.h>
#include <wx/filefn.h>

#include "bench/exportbenchrows.h"
#include "bench/silentprompts.h"
#include "bench/windowbenchmain.h"

namespace {

using benchsupport::cSilentPrompts;
using exportbench::cBenchRows;

enum eTarget { t_Csv, t_Xlsx, t_Clipboard };

void Export(benchmark::State& state, eTarget target) {
  cBenchRows rows(int(state.range(0)));
  cExportOptions options;
  options.last = rows.GetRowCount() - 1;
  options.withDateTime = options.withAbsTime = true;
  options.toSemicolonFile = target == t_Csv;
  options.toExcelFile = target == t_Xlsx;
  options.toClipboard = target == t_Clipboard;
  options.fileName = wxString::Format("/tmp/bench_export_%d.%s", int(getpid()), target == t_Xlsx ? "xlsx" : "csv");
  cSilentPrompts prompts;
  for (auto _ : state) {
    if (!ExportLines(rows, options, prompts, nullptr)) state.SkipWithError(prompts.failure.c_str());
  }
  if (wxFileExists(options.fileName)) wxRemoveFile(options.fileName);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Csv(benchmark::State& state) { Export(state, t_Csv); }
void Xlsx(benchmark::State& state) { Export(state, t_Xlsx); }
void Clipboard(benchmark::State& state) { Export(state, t_Clipboard); }

}  // namespace

BENCHMARK(Csv)->Arg(100000)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Xlsx)->Arg(100000)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Clipboard)->Arg(100000)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);
