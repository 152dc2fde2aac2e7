// The spectrum plot and page under a display: one hover redraw of a 4096-point spectrum on a 1920 x 1080 plot
// (target under 16 ms); and the page's list upkeep when a loaded data set of 5,000 and of 10,000 spectra among
// ten times as many records announces itself with "Update" (target: linear, twice the spectra at most 2.2 times
// the time).
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/frame.h>
#include <wx/listbox.h>

#include "bench/benchbus.h"
#include "bench/windowbenchmain.h"
#include "core/channels.h"
#include "data/data.h"
#include "data/onlinemeasure.h"
#include "data/spectrum.h"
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

}  // namespace
