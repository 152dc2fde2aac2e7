// The logger compiler's work on the GUI thread at each logger-mode compile: scanning a program of 10,000 lines,
// and assembling and encoding a program text of 2549 instructions (the most the logger takes) with labels and
// jumps (target: under 20 ms each on one core); the whole compile, parse to upload commands, of a program of
// 2549 instructions and 499 texts (target: under 100 ms). Each grows linearly (1x, 2x, 4x): the compiler sets
// no limit.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

// A block of loops, an if chain, a time switch and prints.
const char* const block =
    "for $i = 1 to 3\n"
    "  print \"i is $i\"\n"
    "next\n"
    "if $a > 5 and $b <= 7\n"
    "  print \"big $a\"\n"
    "else if $a = 2\n"
    "  $a = $a * 2 - 1\n"
    "else\n"
    "  print \"small $a$b\"\n"
    "endif\n"
    "timeswitch\n"
    "case 8:00, from 9:00 to 17:00 step 0:30\n"
    "  log \"work $$ $Fo(#3)\"\n"
    "endcase\n"
    "case 20:00\n"
    "  while $c < 3\n"
    "    inc $c\n"
    "  wend\n"
    "endcase\n"
    "endtimeswitch\n";

struct Size {
  size_t instructions, strings;
};

Size SizeOf(const std::string& source) {
  cSarnBatchParser parser(wxString::FromUTF8(source));
  parser.Compile();
  return {parser.GetRecords().size(), parser.GetStrings().size()};
}

// Blocks while they fit, then prints to the number of texts, then delays (2 instructions) and a stop.
std::string ProgramOf(Size target) {
  Size one = SizeOf(block), empty = SizeOf("");
  std::string source;
  Size size = empty;
  while (size.instructions + one.instructions - empty.instructions + (target.strings - size.strings) <=
             target.instructions &&
         size.strings + one.strings <= target.strings) {
    source += block;
    size.instructions += one.instructions - empty.instructions;
    size.strings += one.strings;
  }
  for (; size.strings < target.strings; ++size.strings, ++size.instructions) source += "print \"n\"\n";
  for (; size.instructions + 2 <= target.instructions; size.instructions += 2) source += "delay 5\n";
  if (size.instructions < target.instructions) source += "stop\n";
  return source;
}

void CompileToUpload(benchmark::State& state) {
  const Size target{2549 * static_cast<size_t>(state.range(0)), 499 * static_cast<size_t>(state.range(0))};
  const wxString source = wxString::FromUTF8(ProgramOf(target));
  {
    cSarnBatchParser check(source);
    if (check.Compile() != 0 || check.GetRecords().size() != target.instructions ||
        check.GetStrings().size() != target.strings) {
      state.SkipWithError("the generated program is not of the size asked for");
    }
  }
  for (auto _ : state) {
    cSarnBatchParser parser(source);
    parser.Compile();
    std::vector<wxString> upload;
    parser.BuildUploadCommands(upload);
    benchmark::DoNotOptimize(upload.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(CompileToUpload)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
