// The report at scale, without its windows: 100,000 rows with 160 value columns on canvases 1080 and 2160
// pixels high. A one-row scroll and a jump far outside the cache each under 16 ms; a new row while the
// view shows the end costs the same at 1,000 and at 100,000 rows (within 1.5 times); the HTML table of
// 50,000 rows at most 2.2 times that of 25,000.
// BM_PrintText: what printing the report does before the print dialog shows, for 50,000, 100,000 and 200,000
// rows of one channel with 12 value columns: the HTML table, and the copy that the printing object takes of
// it, in CPU time. Time and resident memory at most 2.1 times as much for twice the rows; the figures and
// ratios print at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

#include "bench/dataobjectbus.h"
#include "bench/residentpeak.h"
#include "bench/silentprompts.h"
#include "data/data.h"
#include "report/reportcore.h"

namespace {

using namespace databench;

constexpr int kChannels = 8;
constexpr int kTypesPerChannel = 20;  // 8 x 20 = 160 value columns
constexpr int kRowHeight = 13;

// The report with a font of 6 pixels a character.
class cBenchReport : public cReportCore {
 public:
  cBenchReport(cData& data, int canvasHeight, int channels = kChannels, int typesPerChannel = kTypesPerChannel)
      : cReportCore(data, prompts, 6, kRowHeight - 3), canvasHeight(canvasHeight) {
    std::vector<int> types;
    for (int t = 0; t < typesPerChannel; ++t) types.push_back(6 + t);
    for (int c = 1; c <= channels; ++c) devices.push_back({c, types});
    shown = types;
  }
  int TextWidth(const wxString& text) const override { return 6 * int(text.length()); }
  int CanvasHeight() const override { return canvasHeight; }
  int CanvasWidth() const override { return 1900; }
  std::vector<cReportDevice> ReportDevices() const override { return devices; }
  std::vector<int> ShownValueTypes() const override { return shown; }

  benchsupport::cSilentPrompts prompts;  // only kept by the core
  int canvasHeight;
  std::vector<cReportDevice> devices;
  std::vector<int> shown;
};

cRecord* Pulse(int i, int channels = kChannels) {
  return new cSatMeasure(kStart + int64_t(i) * kStep, 1 + i % channels, 26, i + 1, 500, 1000, 250, 235, 84, NO_VALUE,
                         false, ' ', true);
}

void Fill(cData& data, int rows, int channels) {
  data.SetChartStartNeeded(false);
  for (int i = 0; i < rows; ++i) data.InsertEntry(Pulse(i, channels), true);
}

struct cScene {
  explicit cScene(int rows, int canvasHeight, int channels = kChannels, int typesPerChannel = kTypesPerChannel)
      : data(std::make_unique<cData>()) {
    Fill(*data, rows, channels);
    report = std::make_unique<cBenchReport>(*data, canvasHeight, channels, typesPerChannel);
    report->SetUpdateActive(true);
    report->Update();
  }
  ~cScene() {
    report.reset();
    data.reset();
  }
  Bus bus;
  std::unique_ptr<cData> data;
  std::unique_ptr<cBenchReport> report;
};

void BM_ScrollOneRow(benchmark::State& state) {
  cScene scene(100'000, int(state.range(0)));
  scene.report->ScrollTo(50'000, true);
  int step = 1;
  for (auto _ : state) {
    scene.report->ScrollTo(scene.report->FirstVisibleRow() + step, true);
    step = -step;
  }
}
BENCHMARK(BM_ScrollOneRow)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond);

void BM_JumpFarOutsideTheCache(benchmark::State& state) {
  cScene scene(100'000, int(state.range(0)));
  bool far = true;
  for (auto _ : state) {
    scene.report->ScrollTo(far ? 90'000 : 10'000, true);
    far = !far;
  }
}
BENCHMARK(BM_JumpFarOutsideTheCache)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond);

// The data object's part is not measured: the record goes in, then the report takes the notice.
void BM_NewRowAtTheEnd(benchmark::State& state) {
  const int rows = int(state.range(0));
  cScene scene(rows, 1080);
  scene.report->ScrollTo(rows, true);
  int next = rows;
  for (auto _ : state) {
    state.PauseTiming();
    const int row = scene.data->InsertEntry(Pulse(next++), true);
    state.ResumeTiming();
    scene.report->OnRowChanged(row, true);
  }
}
BENCHMARK(BM_NewRowAtTheEnd)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void BM_HtmlTable(benchmark::State& state) {
  const int rows = int(state.range(0));
  cScene scene(rows, 1080);
  for (auto _ : state) benchmark::DoNotOptimize(scene.report->GetHtmlTable(0, rows));
}
BENCHMARK(BM_HtmlTable)->Arg(25'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

// The CPU time of this thread, the kernel's page faults included: a busy machine does not stretch it.
double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct cPrintFigure {
  double seconds = 1e300;  // the fastest run's CPU time
  long growthKb = 0;       // the resident memory the step added, at its peak
};
std::map<int, cPrintFigure> printFigures;

void BM_PrintText(benchmark::State& state) {
  const int rows = int(state.range(0));
  cScene scene(rows, 1080, 1, 12);
  cPrintFigure& figure = printFigures[rows];
  for (auto _ : state) {
    ResetResidentPeak();
    const long before = ResidentKb();
    const double begin = ThreadCpuSeconds();
    {
      const wxString html = scene.report->GetHtmlTable(0, rows);
      const wxString document = html;  // what the printing object keeps of the text it is handed
      benchmark::DoNotOptimize(document.wx_str());
    }
    figure.seconds = std::min(figure.seconds, ThreadCpuSeconds() - begin);
    figure.growthKb = std::max(figure.growthKb, ResidentPeakKb() - before);
  }
  state.counters["growth_MB"] = double(figure.growthKb) / 1024;
}
BENCHMARK(BM_PrintText)->Arg(50'000)->Arg(100'000)->Arg(200'000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [rows, figure] : printFigures) {
    std::printf("print text of %d rows: %.3f s, +%.1f MB", rows, figure.seconds, figure.growthKb / 1024.0);
    const auto half = printFigures.find(rows / 2);
    if (half != printFigures.end())
      std::printf("; against %d rows: time x%.2f, memory x%.2f (targets at most 2.1)", half->first,
                  figure.seconds / half->second.seconds, double(figure.growthKb) / double(half->second.growthKb));
    std::printf("\n");
  }
  return 0;
}
