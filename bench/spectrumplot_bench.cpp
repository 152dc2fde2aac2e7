// The spectrum plot and page under a display: one hover redraw of a 4096-point spectrum on a 1920 x 1080 plot
// (target under 16 ms); and the page's list upkeep when a loaded data set of 5,000 and of 10,000 spectra among
// ten times as many records announces itself with "Update" (target: linear, twice the spectra at most 2.2 times
// the time). BM_LoadFileWithPage loads such data files through the data object's LoadFile with the page
// listening: "ratio" is the whole load's time at 10,000 over that at 5,000 spectra, "page_ratio" the same for
// the time the page spends answering the load's announcements.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/frame.h>
#include <wx/listbox.h>

#include "bench/benchbus.h"
#include "bench/quietloaddevices.h"
#include "bench/silentprompts.h"
#include "bench/windowbenchmain.h"
#include "core/channels.h"
#include "data/data.h"
#include "data/onlinemeasure.h"
#include "data/spectrum.h"
#include "data/windata.h"
#include "spectrum/spectrumwindow.h"

namespace {

constexpr int64_t kStart = 1'700'000'000'000;

cSpectrum* Spectrum(int64_t t, int points) {
  std::vector<int32_t> samples(static_cast<size_t>(points));
  for (int i = 0; i < points; ++i) samples[size_t(i)] = 1000 + (i * 37) % 5000;
  return new cSpectrum(t, "PAR: 5", "", samples, {350, 500.0 / points, 0, 0, 0, 0}, 100, 200, 1, 0, 0);
}

void SendMotion(wxWindow& window, int x, int y) {
  wxMouseEvent event(wxEVT_MOTION);
  event.m_x = x, event.m_y = y;
  event.SetEventObject(&window);
  window.GetEventHandler()->ProcessEvent(event);
}

void BM_HoverRedraw(benchmark::State& state) {
  cBenchBus bus;
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(2100, 1300));
  auto* provider = new cSpectrumChartDataProvider;
  auto* panel = new cSpectrumPanel(frame, provider);
  frame->Show();
  panel->SetSize(0, 0, 1920 + 2 * panel->margin + panel->axisWidth, 1080 + 2 * panel->margin + panel->xAxisHeight);
  wxSizeEvent size(panel->GetSize(), panel->GetId());
  panel->GetEventHandler()->ProcessEvent(size);
  const std::unique_ptr<cSpectrum> spectrum(Spectrum(kStart, 4096));
  provider->LoadSpectrum(*spectrum);
  const int x = panel->PlotLeft() + 500, y = panel->PlotTop() + 300;
  int step = 0;
  for (auto _ : state) SendMotion(*panel, x + (++step % 2), y);
  state.counters["plotWidth"] = panel->GetPlotWidth();
  state.counters["plotHeight"] = panel->PlotHeight();
  frame->Destroy();
  wxTheApp->ProcessIdle();
}
BENCHMARK(BM_HoverRedraw)->Unit(benchmark::kMillisecond);

void BM_PageListUpkeep(benchmark::State& state) {
  const int spectra = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    cBenchBus bus;
    auto data = std::make_unique<cData>();
    int64_t t = kStart;
    for (int s = 0; s < spectra; ++s) {
      for (int r = 0; r < 9; ++r) data->InsertEntry(new cOnlineMeasure(t += 1000, 1, 26, s, 250, 235, 480), false);
      data->InsertEntry(Spectrum(t += 1000, 256), false);
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1000, 700));
    auto* page = new cSpectrumWindow(frame);
    frame->Show();
    cCommandProcessor poster;
    state.ResumeTiming();
    poster.PostCommand(std::make_unique<cCommand>(ch_Unknown, "Update"));
    state.PauseTiming();
    if (int(page->spectrumList->GetCount()) != spectra) state.SkipWithError("the list does not hold every spectrum");
    frame->Destroy();
    wxTheApp->ProcessIdle();
    data.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * spectra);
}
BENCHMARK(BM_PageListUpkeep)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A data file of the given number of spectra, each after nine online records, written once.
std::string SpectraFile(int spectra) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("qv-spectrumpage-bench-" + std::to_string(spectra) + ".tov")).string();
  cBenchBus bus;
  cData data;
  int64_t t = kStart;
  for (int s = 0; s < spectra; ++s) {
    for (int r = 0; r < 9; ++r) data.InsertEntry(new cOnlineMeasure(t += 1000, 1, 26, s, 250, 235, 480), false);
    data.InsertEntry(Spectrum(t += 1000, 256), false);
  }
  if (!data.SaveDataFile(wxString::FromUTF8(path))) return std::string();
  return path;
}

// The page, timing its answers to the data object's announcements: that is its list upkeep.
class cTimedPage : public cSpectrumWindow {
 public:
  using cSpectrumWindow::cSpectrumWindow;
  void OnPlainCommand(cCommand* command) override {
    const auto start = std::chrono::steady_clock::now();
    cSpectrumWindow::OnPlainCommand(command);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  double seconds = 0;
};

struct cLoadTimes {
  double whole = 1e9;  // LoadFile
  double page = 1e9;   // the page's part of it
};

// The best of three loads of the file with the page on the display; false when the load or the list failed.
bool TimeLoads(const std::string& path, int spectra, cLoadTimes& times) {
  for (int run = 0; run < 3; ++run) {
    cBenchBus bus;
    benchsupport::cSilentPrompts prompts;
    benchsupport::cQuietDevices devices;
    benchsupport::cNoTimer timer;
    cWinData data(prompts, devices, timer);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1000, 700));
    auto* page = new cTimedPage(frame);
    frame->Show();
    const auto start = std::chrono::steady_clock::now();
    const bool loaded = data.LoadFile(wxString::FromUTF8(path));
    times.whole = std::min(times.whole, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    times.page = std::min(times.page, page->seconds);
    const bool listed = int(page->spectrumList->GetCount()) == spectra;
    frame->Destroy();
    wxTheApp->ProcessIdle();
    if (!loaded || !listed) return false;
  }
  return true;
}

void BM_LoadFileWithPage(benchmark::State& state) {
  const int sizes[] = {5000, 10000};
  cLoadTimes times[2];
  for (auto _ : state) {
    for (int i = 0; i < 2; ++i) {
      const std::string path = SpectraFile(sizes[i]);
      const bool timed = !path.empty() && TimeLoads(path, sizes[i], times[i]);
      std::filesystem::remove(path);
      if (!timed) {
        state.SkipWithError("the file did not load, or the list does not hold every spectrum");
        return;
      }
    }
  }
  state.counters["ms_5000"] = times[0].whole * 1e3;
  state.counters["ms_10000"] = times[1].whole * 1e3;
  state.counters["page_ms_5000"] = times[0].page * 1e3;
  state.counters["page_ms_10000"] = times[1].page * 1e3;
  state.counters["ratio"] = times[1].whole / times[0].whole;
  state.counters["page_ratio"] = times[1].page / times[0].page;
}
BENCHMARK(BM_LoadFileWithPage)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
