// The report export of 100,000 and 200,000 measure rows of 40 cells to each target: the ';' file, the workbook
// and the clipboard (target: each under 10 s on 2 cores; time and peak memory at most 2.2 times as much for
// twice the rows). Peak memory is the process's: run one case alone under GNU time, for example
//   /usr/bin/time -v build/bench/bench/bench_export --benchmark_filter='Xlsx/200000'
// It needs a display for the clipboard: without one, run it under xvfb-run -a.
#include <string>

#include <benchmark/benchmark.h>
#include <wx/filefn.h>

#include "bench/silentprompts.h"
#include "bench/windowbenchmain.h"
#include "core/tools/fixedpoint.h"
#include "report/export.h"

namespace {

using benchsupport::cSilentPrompts;

constexpr int kCells = 40;

// Rows built afresh for each call, as the report builds its lines (cells allocated once per line): a type, a
// measure number and values of the report's forms.
class cBenchRows : public cExportRows {
 public:
  explicit cBenchRows(int count) : count(count) {}

  int GetRowCount() const override { return count; }
  int GetColumnCount() const override { return kCells + 3; }
  wxString GetColumnTitle(int column) const override { return wxString::Format("Value %d", column); }
  bool IsMeasureRow(int) const override { return true; }
  int32_t FirstRecordType(int) const override { return 20; }
  cExportLine BuildLine(int row) const override {
    cExportLine line;
    line.time = 1426863903000 + int64_t(row) * 1000;
    // Number texts as the report makes them, without the format machinery.
    line.cells.reserve(kCells + 3);
    line.cells.insert(line.cells.end(), {FormatFixedPoint(row + 1, 0, false), date, time, type,
                                         FormatFixedPoint(row, 0, false)});
    for (int c = 2; c < kCells; ++c) {
      switch (c % 4) {
        case 0: line.cells.push_back(shown); break;
        case 1: line.cells.push_back(calculated); break;
        case 2: line.cells.push_back(FormatFixedPoint(row % 4000, 0, false)); break;
        default: line.cells.push_back(none); break;
      }
    }
    return line;
  }
  void ExportError(const wxString&) override {}

 private:
  int count;
  const wxString date = "2015-03-20", time = "15:05:03", type = "SAT", shown = "0.800", calculated = "~0.345",
                 none = "-";
};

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
