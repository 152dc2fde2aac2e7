// The batch editor under a display: a keystroke in the middle of a program of 1 000, 5 000 and 20 000 lines up
// to its coloured screen (target: well below 30 ms at every size), the same colouring over the whole text for
// comparison, a re-indentation of 20 000 lines, and a console line added after 10 and after 100 000 lines
// (target: the same cost).
#include <memory>

#include <benchmark/benchmark.h>
#include <wx/frame.h>

#include "bench/windowbenchmain.h"
#include "engine/editor/console.h"
#include "engine/editor/sourcepanel.h"

namespace {

constexpr int kScreenLines = 60;

wxString Program(int lines) {
  static const char* const pieces[] = {"$n = 0", "do", "  $n = $n + 1 // count", "  if $n > 3",
                                       "    print \"more than $n\"", "  else", "    Device.Send \"Fo\", 2",
                                       "  endif", "  delay 0:01", "until $n > 100"};
  wxString text;
  for (int i = 0; i < lines; ++i) text << pieces[i % 10] << "\n";
  return text;
}

struct Editor {
  explicit Editor(int lines) {
    frame = new wxFrame(nullptr, wxID_ANY, "bench");
    panel = new cBatchSourcePanel(frame);
    frame->SetClientSize(800, 600);
    panel->SetText(Program(lines));
    panel->Colourise(0, -1);
  }
  ~Editor() { frame->Destroy(); }
  wxFrame* frame;
  cBatchSourcePanel* panel;
};

void BM_KeystrokeToColouredScreen(benchmark::State& state) {
  Editor editor(static_cast<int>(state.range(0)));
  cBatchSourcePanel& panel = *editor.panel;
  const int line = static_cast<int>(state.range(0)) / 2;
  for (auto _ : state) {
    const int at = panel.PositionFromLine(line) + 3;
    panel.InsertText(at, "\"");
    panel.Colourise(panel.GetEndStyled(), panel.PositionFromLine(line + kScreenLines));
    panel.DeleteRange(at, 1);
    panel.Colourise(panel.GetEndStyled(), panel.PositionFromLine(line + kScreenLines));
  }
  state.SetLabel("two keystrokes per iteration");
}
BENCHMARK(BM_KeystrokeToColouredScreen)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ColouringOfTheWholeText(benchmark::State& state) {
  Editor editor(static_cast<int>(state.range(0)));
  for (auto _ : state) editor.panel->Colourise(0, -1);
}
BENCHMARK(BM_ColouringOfTheWholeText)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_Reindent(benchmark::State& state) {
  Editor editor(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    editor.panel->SetLineIndentation(1, 7);  // one line to set back, as after typing
    editor.panel->Reindent();
  }
}
BENCHMARK(BM_Reindent)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ConsoleAddLine(benchmark::State& state) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");
  auto* console = new cConsole(frame, 5);
  for (int64_t i = 0; i < state.range(0); ++i) console->AddLine("Line 12: Warning: a warning of the compile", 0);
  for (auto _ : state) console->AddLine("Line 12: Warning: a warning of the compile", 1);
  frame->Destroy();
}
// A fixed count keeps the framework from filling the console of 100 000 lines again for each trial run.
BENCHMARK(BM_ConsoleAddLine)->Arg(10)->Arg(100000)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
