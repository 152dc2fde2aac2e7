// The logger compiler's work on the GUI thread at each logger-mode compile: scanning a program of 10,000 lines,
// and assembling and encoding a program text of 2549 instructions (the most the logger takes) with labels and
// jumps. Target: under 20 ms each on one core, growing linearly (1x, 2x, 4x).
#include <benchmark/benchmark.h>

#include <string>

#include "logger/sarnbatchparser.h"
#include "logger/sarnscanner.h"

namespace {

// Eight lines of the logger dialect: a loop, a condition, a channel read, a string and a time.
std::string SourceOfLines(int64_t lines) {
  static const char* chunk =
      "$a = $a + 1.5 * $Fo(#3)\n"
      "if $a > 5 and $b <= 7\n"
      "  print \"a is $a$$\"\n"
      "endif\n"
      "while $c < 3\n"
      "  inc $c\n"
      "wend\n"
      "wait $NOW > 12:30\n";
  std::string source;
  for (int64_t k = 0; k < lines; k += 8) source += chunk;
  return source;
}

// Four instructions per group, with a label on the first and jumps forward and back.
wxString ProgramTextOf(int64_t instructions) {
  wxString text;
  for (int64_t k = 0; k * 4 < instructions; ++k) {
    auto line = std::to_string(k + 1);
    auto label = std::to_string(k);
    auto next = std::to_string(k + 1);
    text += "LABEL" + label + "|MOVD,0,2.5#" + line + "\n";
    text += "GET,1,3,393#" + line + "\n";
    text += "JF,1,JUMPTO" + next + "#" + line + "\n";
    text += "JMP,JUMPTO" + label + "#" + line + "\n";
  }
  text += "LABEL" + std::to_string((instructions + 3) / 4) + "|END#1\n";
  return text;
}

void Scan(benchmark::State& state) {
  const wxString source = wxString::FromUTF8(SourceOfLines(state.range(0)));
  for (auto _ : state) {
    wxString value;
    SarnScanner scanner;
    scanner.SetValueSlot(&value);
    scanner.SetSource(source);
    int64_t tokens = 0;
    while (scanner.Lex() != 0) ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(Scan)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void AssembleAndEncode(benchmark::State& state) {
  const wxString text = ProgramTextOf(state.range(0));
  for (auto _ : state) {
    cSarnBatchParser parser("");
    if (parser.Assemble(text) != 0) state.SkipWithError("the program text does not assemble");
    benchmark::DoNotOptimize(parser.GetRecords().data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(AssembleAndEncode)
    ->Arg(2549)
    ->Arg(5098)
    ->Arg(10196)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
