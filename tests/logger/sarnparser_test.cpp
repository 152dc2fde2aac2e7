// The logger grammar's generated tables and the table-driven parse: shape, flags, productions, accepted
// programs, and the first syntax error with its report.
#include "logger/sarnbatchparser.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace sarnparser_test {

// Row symbols below this number are tokens, with -1, the end of input, among them. From here on
// they are left sides of productions, so a pair holding one is a goto.
constexpr int firstNonterminal = 311;

// The state-stack listing on the standard output: header, then one line per entry from the top down to entry 0,
// which holds state 0.
void ExpectStateStackListing(const std::string& listing, const std::string& what) {
  std::vector<std::string> lines;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // A failed ASSERT leaves only this helper, not the test that called it. It also keeps the
  // unsigned subtraction below from wrapping when fewer than two lines were printed.
  ASSERT_GE(lines.size(), 3u) << what;
  size_t entries = lines.size() - 2;
  EXPECT_EQ(lines[0], "Parser State stack containing " + std::to_string(entries) + " elements:") << what;
  EXPECT_EQ(lines[1], "Each line shows a stack index followed by the value of that stack element") << what;
  for (size_t i = 2; i < lines.size(); ++i) {
    // The top entry is printed first, so the index falls as i rises: with 3 entries, i = 2 gives
    // index 2 and i = 4 gives index 0.
    size_t index = entries - 1 - (i - 2);
    std::string head = (index < 10 ? " " : "") + std::to_string(index) + ": ";
    EXPECT_EQ(lines[i].substr(0, 4), head) << what;
    // Two columns of index, a colon, a blank and three columns of value make 7, as in " 2:  17".
    // An index of 100 or more would no longer fit.
    EXPECT_EQ(lines[i].size(), 7u) << what;
  }
  EXPECT_EQ(lines.back(), " 0:   0") << what;
  // getline drops the line ends, so a missing last one would not show in the checks above.
  EXPECT_EQ(listing.back(), '\n') << what;
}

// Entry 0 of a row holds the flags and the index of the last entry. Entries 1 to last - 1 are
// pairs of symbol and action, and the last entry is the sentinel with the default action. A
// positive action is the state to enter, a negative one reduces by the production of that number,
// and 0 accepts in a pair but means an error in the sentinel.
TEST(SarnTables, TheTablesHaveTheGrammarsShape) {
  ASSERT_EQ(sarntables::StateCount(), 212);
  int needToken = 0, defaultOnly = 0, both = 0, pairs = 0, maxPairs = 0, accepts = 0;
  for (int32_t s = 0; s < sarntables::StateCount(); ++s) {
    int(*row)[2] = sarntables::StateRow(s);
    int flags = row[0][0];
    int last = row[0][1];
    bool terminalPair = false;
    for (int i = 1; i < last; ++i) {
      if (row[i][0] < firstNonterminal) terminalPair = true;
      if (row[i][1] == 0) {
        ++accepts;
        EXPECT_EQ(row[i][0], -1) << s;
      } else {
        EXPECT_GT(row[i][1], 0) << "every pair but the accept is a shift or goto, state " << s;
        EXPECT_LT(row[i][1], 212) << s;
      }
    }
    EXPECT_EQ((flags & sarntables::flagErrorItem) != 0, false) << s;
    // The flag must match the pairs exactly: a row that holds only gotos has no use for a token,
    // so it must not ask for one.
    EXPECT_EQ((flags & sarntables::flagLookahead) != 0, terminalPair) << s;
    EXPECT_EQ((flags & sarntables::flagDefault) != 0, row[last][1] < 0) << s;
    EXPECT_LE(row[last][1], 0) << s;
    bool needs = flags & sarntables::flagLookahead;
    bool reduces = flags & sarntables::flagDefault;
    // The booleans add as 0 or 1. The three classes do not overlap, and the expected 100 + 79 + 33
    // = 212 leaves no state without either flag.
    needToken += needs && !reduces;
    defaultOnly += reduces && !needs;
    both += needs && reduces;
    pairs += last - 1;
    maxPairs = std::max(maxPairs, last - 1);
  }
  EXPECT_EQ(needToken, 100);
  EXPECT_EQ(defaultOnly, 79);
  EXPECT_EQ(both, 33);
  EXPECT_EQ(pairs, 1088);
  EXPECT_EQ(maxPairs, 35);
  EXPECT_EQ(accepts, 1);
  int(*start)[2] = sarntables::StateRow(0);
  EXPECT_EQ(start[0][0], sarntables::flagLookahead | sarntables::flagDefault);
  // Production 2 has an empty right side, so the default of state 0 pops nothing.
  EXPECT_EQ(start[start[0][1]][1], -2);
}

TEST(SarnTables, ProductionsKeepTheirNumbers) {
  ASSERT_EQ(sarntables::ProductionCount(), 105);
  auto production = [](int p) {
    return std::pair{(*sarntables::Production(p))[0], (*sarntables::Production(p))[1]};
  };
  EXPECT_EQ(production(0), std::pair(0, 0));
  EXPECT_EQ(production(1), std::pair(311, 2));
  EXPECT_EQ(production(2), std::pair(312, 0));
  EXPECT_EQ(production(105), std::pair(345, 1));
  int empty = 0, longest = 0, longestRule = 0;
  // Entry 0 is {0, 0} and production 105 has the left side 345, so both stay out of the range
  // checked here.
  for (int p = 1; p <= 104; ++p) {
    auto [lhs, length] = production(p);
    EXPECT_GE(lhs, 311);
    EXPECT_LE(lhs, 344);
    empty += length == 0;
    // The strict comparison keeps the lowest number when several productions share the greatest
    // length.
    if (length > longest) {
      longest = length;
      longestRule = p;
    }
  }
  EXPECT_EQ(empty, 13);
  EXPECT_EQ(longest, 11);
  EXPECT_EQ(longestRule, 31);
  // the binary operators share one left side with the prefix operators, the power and the brackets
  for (int p = 85; p <= 104; ++p) EXPECT_EQ(production(p).first, production(85).first) << p;
}

// The expression reductions that the tables make for "wait" + tokens + line end, read straight from the tables.
std::vector<int> ExpressionReductions(const std::vector<int>& tokens) {
  // 274 is the scanner's "wait" and 263 its line end; they make a full statement around the
  // expression.
  std::vector<int> input{274};
  input.insert(input.end(), tokens.begin(), tokens.end());
  input.push_back(263);
  std::vector<int> states{0};
  std::vector<int> reductions;
  // Returns the action of the pair that holds the symbol, else the default reduction, else 1000
  // for an error. No state number reaches 1000, so it cannot be mistaken for a shift.
  auto action = [](int state, int symbol) {
    int(*row)[2] = sarntables::StateRow(state);
    for (int i = 1; i < row[0][1]; ++i) {
      if (row[i][0] == symbol) return row[i][1];
    }
    return row[row[0][1]][1] < 0 ? row[row[0][1]][1] : 1000;
  };
  for (size_t next = 0;;) {
    int a = action(states.back(), next < input.size() ? input[next] : -1);
    // On an error the result is {-1}, which no expected list equals, so a rejected expression
    // fails the comparison instead of passing with a partial list.
    if (a == 0 || a == 1000) return a == 0 ? reductions : std::vector<int>{-1};
    if (a > 0) {
      states.push_back(a);
      ++next;
      continue;
    }
    // A reduction drops one state for each symbol of the right side, then takes the goto for the
    // left side from the state uncovered. The input position stays, so the same token is looked up
    // again.
    auto [lhs, length] = *sarntables::Production(-a);
    if (-a >= 85 && -a <= 104) reductions.push_back(-a);
    states.resize(states.size() - static_cast<size_t>(length));
    states.push_back(action(states.back(), lhs));
  }
}

// The order of reductions shows the binding. Production 85 takes a number, 97 subtracts and 103
// raises to a power. In num - num - num a 97 follows each right operand, so it groups from the
// left; in num ^ num ^ num both 103s come last, so it groups from the right.
TEST(SarnTables, OperatorsBindAsTheirPrecedenceSays) {
  constexpr int num = 257, orTok = 303, andTok = 304, le = 306;
  const std::pair<std::vector<int>, std::vector<int>> cases[] = {
      {{'-', num, '^', num}, {85, 85, 103, 101}},  // a prefix minus negates the power
      {{'-', num, '+', num}, {85, 101, 85, 96}},
      {{num, '-', num, '-', num}, {85, 85, 97, 85, 97}},
      {{num, '^', num, '^', num}, {85, 85, 85, 103, 103}},
      {{num, '+', num, '*', num}, {85, 85, 85, 98, 96}},
      {{num, '=', num, '<', num}, {85, 85, 85, 92, 90}},
      {{num, le, num, '%', num}, {85, 85, 85, 100, 94}},
      {{'!', num, orTok, num, andTok, num}, {85, 102, 85, 85, 89, 88}},
      {{'(', num, orTok, num, ')', '/', num}, {85, 85, 88, 104, 85, 99}},
  };
  for (const auto& [tokens, expected] : cases) EXPECT_EQ(ExpressionReductions(tokens), expected);
}

// A lookup whose token no pair holds stops at the sentinel: a default reduction or a syntax error.
TEST(SarnTables, LookupEndsAtTheSentinel) {
  // Finds the first state without a default reduction; only such a state can show the error case.
  int32_t shiftOnly = -1;
  for (int32_t s = 0; s < sarntables::StateCount() && shiftOnly < 0; ++s) {
    if (!(sarntables::StateRow(s)[0][0] & sarntables::flagDefault)) shiftOnly = s;
  }
  ASSERT_GE(shiftOnly, 0);
  cSarnBatchParser parser("");
  parser.PushState(shiftOnly);
  parser.PushToken(999);
  EXPECT_THROW(parser.LookupAction(), SarnDAParserBase::ErrorRecovery__);
  int(*row)[2] = sarntables::StateRow(shiftOnly);
  // The lookup writes the wanted token into the sentinel of the shared table, so its search needs
  // no bounds check. The tables must therefore stay writable, and the sentinel's symbol means
  // nothing between lookups.
  EXPECT_EQ(row[row[0][1]][0], 999);
  parser.PushState(0);
  // State 0 has a default reduction, so here the lookup returns it instead of throwing.
  EXPECT_EQ(parser.LookupAction(), -2);
}

TEST(SarnParse, ProgramsOfTheLoggerDialectAreAccepted) {
  const char* programs[] = {
      "",
      "\n\n",
      "stop\n",
      "include \"lib\"\ninclude \"x\"\nstop\n",
      "$a = 1 + 2 * -3 ^ 2 ^ 2 or !$b and ($c != 4) <= 5 % 6 / 7 - 8 >= 9 < 10 > 11 = 12\n",
      "if $a = 1\n  $b = 2\nelse if $a > 2\n  stop\nelse if $a\nelse\n  end\nendif\n",
      "while $Fo(#3) < 10\n  inc $Fo(#$ch)\nwend\nwait $NOW > 12:30\ndo\n  dec $x\nuntil $x\n",
      "for $i = 1 to 10 step 2\n  delay 1\nnext\nfor $i = 10 downto 1\nnext\n",
      "gosub sub1 1 $x 12:00 [$y + 1]\nsub1: $p $q\n  local $r\n  return\n",
      "print \"a $x b$$\"\ncomment \"\"\nlog \"t\"\ncard \"c\"\ncontdelay 3\nat 12:00\nbreak\n",
      "input OK \"ok\"\ninput YN $a \"yn\"\ninput $a [1] - [9] : [5] \"in\"\ninput $a [1]-[2] \"in\"\n",
      "dev.cmd \"x\" $y [3]\ntimeswitch\ncase 1, from 12:00 to 13:00 step 0:10\n  stop\nendcase\n"
      "case [2]\nendcase\nendtimeswitch\n",
  };
  // The grammar takes them all; the refused statements among them are the actions' errors.
  for (const char* program : programs) {
    cSarnBatchParser parser(program);
    testing::internal::CaptureStderr();
    EXPECT_EQ(parser.Parse(), 0) << program;
    // Refused statements such as "break" also write to the error output, so only the syntax error
    // text is ruled out.
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("Syntax error"), std::string::npos) << program;
  }
}

TEST(SarnParse, TheFirstSyntaxErrorEndsTheParse) {
  struct Case {
    const char* program;
    int32_t line;
  };
  const Case cases[] = {
      // the "#" behind the bad token would be reported if the parse read on
      {"stop\n$a = 1\n) #\nstop\n", 3},
      // found at the line end of line 3: the counter has not moved on yet
      {"stop\nstop\nif\n\n\nstop\n", 3},
      {"stop stop\n", 1},
      {"endif\n", 1},
      {"$a = 1 2\n", 1},
  };
  for (const auto& c : cases) {
    cSarnBatchParser parser(c.program);
    testing::internal::CaptureStdout();
    // The message goes to the error output and the stack listing to the standard output, so both
    // are captured and compared apart.
    testing::internal::CaptureStderr();
    int result = parser.Parse();
    std::string errors = testing::internal::GetCapturedStderr();
    std::string listing = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 1) << c.program;
    // The whole output is compared, so a second report from reading on would fail here.
    EXPECT_EQ(errors, "Syntax error in  --- line " + std::to_string(c.line) + "\n") << c.program;
    EXPECT_EQ(parser.GetFirstErrorText(), "Syntax error");
    EXPECT_EQ(parser.GetFirstErrorLine(), c.line);
    EXPECT_EQ(parser.GetScanner().GetLineNr(), c.line);
    ExpectStateStackListing(listing, c.program);
  }
}

TEST(SarnParse, AnEarlierErrorStaysTheFirst) {
  cSarnBatchParser parser("stop\nstop\nwend\n");
  testing::internal::CaptureStderr();
  parser.Error("Gosub not supported for SarnDA-Batch");
  EXPECT_EQ(parser.Parse(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Gosub not supported for SarnDA-Batch in  --- line 1\nSyntax error in  --- line 3\n");
  EXPECT_EQ(parser.GetFirstErrorText(), "Gosub not supported for SarnDA-Batch");
  EXPECT_EQ(parser.GetFirstErrorLine(), 1);
}

TEST(SarnParse, StateStackListingAndGrowth) {
  cSarnBatchParser parser("");
  for (int32_t state : {0, 5, 17}) parser.PushState(state);
  std::ostringstream out;
  parser.DumpStateStack(out);
  EXPECT_EQ(out.str(),
            "Parser State stack containing 3 elements:\n"
            "Each line shows a stack index followed by the value of that stack element\n"
            " 2:  17\n 1:   5\n 0:   0\n");
  // Capacity doubles only when a push finds no room: the fourth state still fits in 4, the fifth
  // makes it 8.
  EXPECT_EQ(parser.GetStackCapacity(), 4u);
  parser.PushState(1);
  EXPECT_EQ(parser.GetStackCapacity(), 4u);
  parser.PushState(2);
  EXPECT_EQ(parser.GetStackCapacity(), 8u);
  parser.PopStates(3);
  EXPECT_EQ(parser.GetCurrentState(), 5);
  // After the pop only 0 and 5 are left. Popping both would empty the stack, and that ends in
  // Return__.
  EXPECT_THROW(parser.PopStates(2), SarnDAParserBase::Return__);
}

// Text that cannot be compiled fails the compile with its line, and nothing is assembled.
TEST(SarnParse, ScannerFaultsFailTheCompile) {
  struct Case {
    const char* program;
    std::string error;
    int32_t line;
  };
  const Case cases[] = {
      {"stop\n#\nstop\n", "Error: read '#'", 2},
      {"stop\nstop ;\n", "Error: read ';'", 2},
      {"stop\n\nprint \"\u0100\"\n", "Error: character '\u0100' (U+0100) cannot be compiled", 3},
  };
  for (const auto& c : cases) {
    cSarnBatchParser parser(wxString::FromUTF8(c.program));
    testing::internal::CaptureStderr();
    EXPECT_EQ(parser.Compile(), 1) << c.program;
    // The text is not needed, but the capture must be closed, as gtest allows only one for the
    // error output at a time.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(parser.GetFirstErrorText().utf8_string(), c.error);
    EXPECT_EQ(parser.GetFirstErrorLine(), c.line);
    EXPECT_TRUE(parser.GetRecords().empty());
    EXPECT_FALSE(parser.IsBytecodeBuilt());
  }
}

}  // namespace sarnparser_test
