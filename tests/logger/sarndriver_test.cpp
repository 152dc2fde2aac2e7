// The logger parser's table driver: against bison's own parser of the same grammar on the same token streams,
// its recovery on a grammar with an error rule, its stacks, and random input that must always end the parse.
#include "logger/sarnbatchparser.h"
#include "sarnbisonref.h"
#include "tests/logger/sarngolden.h"
#include "tests/logger/sarntokenparser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace sarndriver_test {

namespace recovery {
#include "sarnrecoverytables.inc"
const SarnParserTables tables{sarnProductionCount, sarnProductions, sarnStateCount, sarnStates};
}  // namespace recovery

using sarntokenparser::cTokenStreamParser;
using sarntokenparser::Token;

// The recovery grammar's two tokens.
constexpr int32_t NUM = 257, CR = 258;

struct Outcome {
  int result = -1;
  std::vector<int> reductions;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  out << "result " << o.result << ", rules";
  for (int r : o.reductions) out << ' ' << r;
  return out;
}

Outcome BisonParse(const std::vector<int>& codes) {
  Outcome outcome;
  outcome.result = SarnBisonParse(
      codes.data(), static_cast<int>(codes.size()),
      [](void* context, int rule) { static_cast<std::vector<int>*>(context)->push_back(rule); }, &outcome.reductions);
  return outcome;
}

Outcome DriverParse(const SarnParserTables& tables, const std::vector<int>& codes) {
  std::vector<Token> tokens;
  for (int code : codes) tokens.push_back(Token{code, wxString()});
  cTokenStreamParser parser(tables, tokens);
  Outcome outcome;
  outcome.result = parser.Parse();
  outcome.reductions = parser.reductions;
  return outcome;
}

// The stream, each token dropped, each doubled, and each swapped with the next.
std::vector<std::vector<int>> Mutations(const std::vector<int>& codes) {
  std::vector<std::vector<int>> streams{codes};
  for (size_t i = 0; i < codes.size(); ++i) {
    auto dropped = codes;
    dropped.erase(dropped.begin() + static_cast<std::ptrdiff_t>(i));
    streams.push_back(dropped);
    auto doubled = codes;
    doubled.insert(doubled.begin() + static_cast<std::ptrdiff_t>(i), codes[i]);
    streams.push_back(doubled);
    if (i + 1 < codes.size() && codes[i] != codes[i + 1]) {
      auto swapped = codes;
      std::swap(swapped[i], swapped[i + 1]);
      streams.push_back(swapped);
    }
  }
  return streams;
}

TEST(SarnDriverAgainstBison, WorkedExamplesAndTheirMutations) {
  for (const char* name : sarngolden::workedExamples) {
    std::string source = sarngolden::ReadGoldenFile(std::string(name) + ".qvb");
    std::vector<int> codes = sarntokenparser::Codes(sarntokenparser::ScanTokens(wxString::FromUTF8(source)));
    ASSERT_GT(codes.size(), 5u) << name;
    int accepted = 0, rejected = 0;
    for (const auto& stream : Mutations(codes)) {
      Outcome bison = BisonParse(stream);
      ASSERT_EQ(DriverParse(sarntables::Logger(), stream), bison) << name << ", stream of " << stream.size();
      (bison.result == 0 ? accepted : rejected)++;
    }
    // Both kinds occur, so both paths were compared.
    EXPECT_GT(accepted, 1) << name;
    EXPECT_GT(rejected, 1) << name;
  }
}

// Random streams over the grammar's terminals, mostly short enough to get somewhere: the two parsers agree and
// every parse ends with 0 or 1 (the sanitizers watch the lookups' sentinels).
TEST(SarnDriverAgainstBison, RandomTokenStreams) {
  std::vector<int> terminals{'!', '"', '%', '(', ')', '*', '+', ',', '-', '.', '/', ':', '<', '=', '>', '[', ']', '^'};
  for (int code = 257; code <= 309; ++code) terminals.push_back(code);
  std::mt19937 random(53);
  for (int round = 0; round < 3000; ++round) {
    std::vector<int> stream;
    size_t length = random() % 40;
    for (size_t i = 0; i < length; ++i) {
      // Statement starts and line ends more often, so that some streams parse far.
      int pick = static_cast<int>(random() % 4);
      stream.push_back(pick == 0   ? sarntoken::CR
                       : pick == 1 ? sarntoken::STOP
                                   : terminals[random() % terminals.size()]);
    }
    Outcome bison = BisonParse(stream);
    ASSERT_TRUE(bison.result == 0 || bison.result == 1);
    ASSERT_EQ(DriverParse(sarntables::Logger(), stream), bison) << "round " << round;
  }
}

TEST(SarnDriverRecovery, ResumesAtTheErrorRule) {
  struct Case {
    const char* what;
    std::vector<int> tokens;
    int result;
    int reports;
    std::vector<int> reductions;  // with their actions: none runs while recovering
  };
  const Case cases[] = {
      {"good lines alone", {NUM, CR, NUM, CR}, 0, 0, {1, 3, 2, 3, 2}},
      // the bad line reduces by the error rule, with its action, once the line end is shifted
      {"a bad line between good ones", {NUM, CR, NUM, NUM, CR, NUM, CR}, 0, 1, {1, 3, 2, 4, 2, 3, 2}},
      {"two bad lines, each reported", {NUM, NUM, CR, NUM, NUM, CR, NUM, CR}, 0, 2, {1, 4, 2, 4, 2, 3, 2}},
      // the stray line end is dropped after the error rule took the first one without a new token
      {"a bad line start", {CR, CR, NUM, CR}, 0, 1, {1, 3, 2}},
      {"an error at the end of the input", {NUM, CR, NUM}, 1, 1, {1, 3, 2}},
      {"the offending token dropped up to the end", {NUM, NUM, NUM}, 1, 1, {1}},
  };
  for (const auto& c : cases) {
    std::vector<Token> tokens;
    for (int code : c.tokens) tokens.push_back(Token{code, wxString()});
    cTokenStreamParser parser(recovery::tables, tokens);
    EXPECT_EQ(parser.Parse(), c.result) << c.what;
    EXPECT_EQ(parser.reports, c.reports) << c.what;
    EXPECT_EQ(parser.GetSyntaxErrorCount(), static_cast<uint32_t>(c.reports)) << c.what;
    EXPECT_EQ(parser.reductions, c.reductions) << c.what;
  }
}

// Without a state that holds an error item, the recovery pops the whole stack and aborts.
TEST(SarnDriverRecovery, WithoutAnErrorItemThePopsReachTheBottom) {
  // "stop" followed by "while" without its condition
  std::vector<Token> tokens{{sarntoken::STOP, "stop"}, {sarntoken::CR, "1"}, {sarntoken::WHILE, "while"},
                            {sarntoken::CR, "2"}, {sarntoken::STOP, "stop"}};
  cTokenStreamParser parser(sarntables::Logger(), tokens);
  EXPECT_EQ(parser.Parse(), 1);
  EXPECT_EQ(parser.reports, 1);
  EXPECT_EQ(parser.GetStackIndex(), 0);
  EXPECT_EQ(parser.GetCurrentState(), 0);
  // nothing is read after the offending line end
  EXPECT_EQ(parser.tokensTaken, 4u);
}

// A state that reduces by a rule longer than the stack: production 1 of this hand-made table pops five states.
TEST(SarnDriverStacks, AReductionPastTheBottomAborts) {
  static const int productions[][2] = {{0, 0}, {311, 5}};
  static int state0[][2] = {{sarntables::flagLookahead, 2}, {NUM, 1}, {0, 0}};
  static int state1[][2] = {{sarntables::flagDefault, 1}, {0, -1}};
  static int (*const states[])[2] = {state0, state1};
  const SarnParserTables handMade{1, productions, 2, states};
  cTokenStreamParser parser(handMade, {Token{NUM, "1"}});
  EXPECT_EQ(parser.Parse(), 1);
  // the action would read below the stack, so it does not run
  EXPECT_TRUE(parser.reductions.empty());
  EXPECT_EQ(parser.reports, 0);
}

// The index gives, for every state and every token, what the search of the state's row finds: the action of the
// first pair that holds the token, else the default reduction, else none.
TEST(SarnDriverIndex, AgreesWithTheSearchOfEveryRow) {
  static const int productions[][2] = {{0, 0}, {311, 1}};
  static int twice[][2] = {{sarntables::flagLookahead | sarntables::flagDefault, 3}, {NUM, 1}, {NUM, 0}, {0, -1}};
  static int empty[][2] = {{0, 1}, {0, 0}};
  static int (*const states[])[2] = {twice, empty};
  const SarnParserTables handMade{1, productions, 2, states};
  auto search = [](int (*row)[2], int32_t token) {
    for (int i = 1; i < row[0][1]; ++i) {
      if (row[i][0] == token) return row[i][1];
    }
    return row[row[0][1]][1] < 0 ? row[row[0][1]][1] : SarnActionIndex::noAction;
  };
  std::vector<int32_t> tokens{INT32_MIN, INT32_MAX, 999};
  for (int32_t token = -3; token <= 346; ++token) tokens.push_back(token);
  for (const SarnParserTables* tables : {&sarntables::Logger(), &recovery::tables, &handMade}) {
    SarnActionIndex index(*tables);
    for (int32_t s = 0; s < tables->stateCount; ++s) {
      for (int32_t token : tokens) {
        ASSERT_EQ(index.GetColumns().ActionOf(s, token), search(tables->states[s], token))
            << "state " << s << ", token " << token;
      }
    }
  }
  EXPECT_EQ(SarnActionIndex(handMade).GetColumns().ActionOf(0, NUM), 1);
}

TEST(SarnDriverStacks, BothStacksGrowInStepsOfFour) {
  cTokenStreamParser parser(recovery::tables, {});
  struct Step {
    size_t pushes;
    size_t capacity;
  };
  for (const auto& [pushes, capacity] : {Step{1, 4}, Step{4, 4}, Step{5, 8}, Step{9, 12}}) {
    while (static_cast<size_t>(parser.GetStackIndex() + 1) < pushes) parser.PushState(0);
    EXPECT_EQ(parser.GetStackCapacity(), capacity) << pushes;
    EXPECT_EQ(parser.GetValueStackCapacity(), capacity) << pushes;
  }
}

// The texts that the scanner writes into the current value reach the value stack, where the actions read them.
TEST(SarnDriverValues, ActionsSeeTheirSymbolsTexts) {
  std::vector<Token> tokens = sarntokenparser::ScanTokens(wxString::FromUTF8("$x = 12.5\nprint \"h\u00e9\"\nstop\n"));
  cTokenStreamParser parser(sarntables::Logger(), tokens);
  parser.recordTexts = true;
  ASSERT_EQ(parser.Parse(), 0);
  auto has = [&](const std::string& texts) {
    return std::find(parser.seen.begin(), parser.seen.end(), texts) != parser.seen.end();
  };
  // the assignment: the variable's name, the line number that "=" carries, the number
  EXPECT_TRUE(has("x 1 12.5"));
  EXPECT_TRUE(has("h\u00e9")) << "the text part";
  // a keyword and its line end carry their line number
  EXPECT_TRUE(has("3 3"));
}

// Random bytes over mutated programs, through the scanner, the actions and the assembler: every compile ends.
TEST(SarnDriverValues, MutatedProgramsAlwaysEnd) {
  const std::string alphabet = "$()+-*/<>=!^\"[]:,.#0123456789 abcdefiltnorsuwx\n";
  std::vector<std::string> programs;
  for (const char* name : sarngolden::workedExamples) {
    programs.push_back(sarngolden::ReadGoldenFile(std::string(name) + ".qvb"));
  }
  std::mt19937 random(5353);
  for (int round = 0; round < 300; ++round) {
    std::string source = programs[random() % programs.size()];
    for (int edit = static_cast<int>(random() % 6); edit >= 0; --edit) {
      size_t at = source.empty() ? 0 : random() % source.size();
      char c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0: source.insert(at, 1, c); break;
        case 1: if (!source.empty()) source.erase(at, 1); break;
        default: if (!source.empty()) source[at] = c; break;
      }
    }
    cSarnBatchParser parser(wxString::FromUTF8(source));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int result = parser.Compile();
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(result == 0 || result == 1) << source;
  }
}

}  // namespace sarndriver_test
