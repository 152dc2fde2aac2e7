// Two display panels under a display: one saturation-pulse trace of 20,000 samples (1,000,000 ms at 50 ms)
// read and drawn into the pulse graph's off-screen buffer (target: under 16 ms on one core), and 100,000
// lines appended to the warnings page, where "ratio" is the cost per line of the last 1,000 over that of the
// first 1,000 (target: at most 2).
#include <chrono>
#include <cstdint>

#include <benchmark/benchmark.h>
#include <wx/frame.h>

#include "bench/windowbenchmain.h"
#include "core/commands.h"
#include "core/globaltimer.h"
#include "ui/pulsegraph.h"
#include "ui/warningspage.h"

namespace {

constexpr int kTraceSpanMs = 1000000;
constexpr int kTraceInterval = 50;
constexpr int kWarningLines = 100000;
constexpr int kMeasuredLines = 1000;

wxString TraceText() {
  wxString text = wxString::Format("SATGraph=%d:[300:1500]", kTraceInterval);
  for (int i = 0; i < kTraceSpanMs / kTraceInterval; ++i) text << "," << (300 + (i * 37) % 1200);
  return text;
}

void TraceOf20000SamplesParsedAndDrawn(benchmark::State& state) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(900, 400));
  frame->Show();
  auto* panel = new cSatGraphPanel(frame, false, -1, kTraceSpanMs, wxPoint(0, 0), wxSize(800, 300));
  wxYield();
  cCommand command(ch_Unknown, TraceText());
  for (auto _ : state) panel->OnPlainCommand(&command);
  state.counters["samples"] = double(panel->Trace().samples.size());
  frame->Destroy();
}
BENCHMARK(TraceOf20000SamplesParsedAndDrawn)->Unit(benchmark::kMillisecond);

// The reading alone, to tell it from the drawing.
void TraceOf20000SamplesParsed(benchmark::State& state) {
  const wxString text = TraceText();
  cSatTrace trace;
  for (auto _ : state) benchmark::DoNotOptimize(ParseSatTraceText(text, -1, kTraceSpanMs, trace));
}
BENCHMARK(TraceOf20000SamplesParsed)->Unit(benchmark::kMillisecond);

double SecondsOfLines(cInfoPanel& page, int count) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) page.AddLine("Device lost: #3: a warning of ordinary length", 0);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void HundredThousandWarningLines(benchmark::State& state) {
  for (auto _ : state) {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(600, 400));
    frame->Show();
    auto* page = new cInfoPanel(frame);
    page->SetSize(frame->GetClientSize());
    const double first = SecondsOfLines(*page, kMeasuredLines);
    SecondsOfLines(*page, kWarningLines - 2 * kMeasuredLines);
    const double last = SecondsOfLines(*page, kMeasuredLines);
    state.counters["first_us_per_line"] = first * 1e6 / kMeasuredLines;
    state.counters["last_us_per_line"] = last * 1e6 / kMeasuredLines;
    state.counters["ratio"] = last / first;
    frame->Destroy();
    wxYield();
  }
}
BENCHMARK(HundredThousandWarningLines)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
