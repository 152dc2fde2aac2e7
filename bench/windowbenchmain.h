// The main of the benchmark programs that need windows: the window system starts first, on the display (run
// them under xvfb-run without one), then the benchmarks. Each such program includes it in one file only.
#pragma once
#include <cstdint>
#include <cstdio>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "core/globaltimer.h"

namespace windowbench {

class cBenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

}  // namespace windowbench

wxIMPLEMENT_APP_NO_MAIN(windowbench::cBenchApp);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "the window system could not be started (is DISPLAY set?)\n");
    return 2;
  }
  // A logged error must not wait for a message box at exit: nobody is there to close it.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  // A clock that stands still keeps the running timer from ticking while the benchmarks tick by hand.
  cGlobalTimerHelper::SetClock([]() -> std::int64_t { return 0; });
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
