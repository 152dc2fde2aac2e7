// The logger parser's table driver alone (actions that return at once) against bison's own parser of the same
// grammar, on the same tokens of a generated 10,000-line program (target: within 2x), and at growing nesting
// depths, where the stacks grow in steps of 4 entries: the time per token must stay level (no quadratic cost).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "sarnbisonref.h"
#include "tests/logger/sarntokenparser.h"

namespace {

using sarntokenparser::Token;

// Ten lines of the logger dialect: expressions, a condition with an else branch, loops, a text, a time switch.
std::string SourceOfLines(int64_t lines) {
  static const char* chunk =
      "$a = ($a + 1.5) * $Fo(#3) - -2 ^ 2\n"
      "if $a > 5 and $b <= 7 or !$c\n"
      "  print \"a is $a$$\"\n"
      "else\n"
      "  for $i = 1 to 10 step 2\n"
      "  next\n"
      "endif\n"
      "while $c < 3\n"
      "  inc $c\n"
      "wend\n";
  std::string source;
  for (int64_t k = 0; k < lines; k += 10) source += chunk;
  return source;
}

// One assignment whose expression is nested depth brackets deep.
std::string NestedSource(int64_t depth) {
  return "$a = " + std::string(static_cast<size_t>(depth), '(') + "1" + std::string(static_cast<size_t>(depth), ')') +
         "\n";
}

std::vector<Token> TokensOf(const std::string& source, bool withTexts) {
  std::vector<Token> tokens = sarntokenparser::ScanTokens(wxString::FromUTF8(source));
  if (!withTexts) {
    for (auto& token : tokens) token.text.clear();
  }
  return tokens;
}

void RunDriver(benchmark::State& state, const std::vector<Token>& tokens) {
  for (auto _ : state) {
    sarntokenparser::cTokenStreamParser parser(sarntables::Logger(), &tokens);
    int result = parser.Parse();
    if (result != 0) state.SkipWithError("the driver rejected the program");
    benchmark::DoNotOptimize(result);
  }
  state.counters["tokens"] = static_cast<double>(tokens.size());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * tokens.size()));
}

void RunBison(benchmark::State& state, const std::vector<Token>& tokens) {
  std::vector<int> codes = sarntokenparser::Codes(tokens);
  for (auto _ : state) {
    int reductions = 0;
    int result = SarnBisonParse(
        codes.data(), static_cast<int>(codes.size()), [](void* count, int) { ++*static_cast<int*>(count); },
        &reductions);
    if (result != 0) state.SkipWithError("bison rejected the program");
    benchmark::DoNotOptimize(reductions);
  }
  state.counters["tokens"] = static_cast<double>(codes.size());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * codes.size()));
}

// The driver with the texts that the scanner gives each token, as in a compile.
void DriverWithTexts(benchmark::State& state) { RunDriver(state, TokensOf(SourceOfLines(state.range(0)), true)); }
// The driver on bare token codes, as bison's parser reads them.
void DriverCodesOnly(benchmark::State& state) { RunDriver(state, TokensOf(SourceOfLines(state.range(0)), false)); }
void Bison(benchmark::State& state) { RunBison(state, TokensOf(SourceOfLines(state.range(0)), false)); }
void DriverNested(benchmark::State& state) { RunDriver(state, TokensOf(NestedSource(state.range(0)), false)); }
void BisonNested(benchmark::State& state) { RunBison(state, TokensOf(NestedSource(state.range(0)), false)); }

}  // namespace

BENCHMARK(DriverWithTexts)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(DriverCodesOnly)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(Bison)->Arg(10000)->Unit(benchmark::kMillisecond);
// Bison's own stack stops at 10,000 entries; two per bracket.
BENCHMARK(DriverNested)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BisonNested)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);
