// The batch parser as the engine sees it: what Parse answers, the first error with its line, the lines on the
// standard error stream, and the programs it builds, judged by running them.
#include "tests/batch/parsertest.h"
#include "tests/core/busfakes.h"

#include <gtest/gtest.h>

namespace parser_test {

using batchtest::Compile;
using batchtest::Compiled;
using batchtest::FakeHandler;
using batchtest::SourceDriver;

class Parser : public bustest::BusTest {};

struct ErrorCase {
  const char* name;
  const char* source;
  int32_t result;     // what Parse answers
  int32_t errorLine;  // -1 for none
  const char* errorText;
  // The complete output, so it may hold more lines than the one error that is kept.
  const char* stderrText;
};

const ErrorCase errorCases[] = {
    {"a program that compiles", "$x = 1\nprint \"a\"\n", 0, -1, "", ""},
    {"missing endif: one past the last line", "if 1\nprint \"a\"\n", 1, 3, "Syntax error",
     "Syntax error in  --- line 3\n"},
    {"syntax error in the middle of a line", "$x = 1\n$y = = 2\n$z = 3\n", 1, 2, "Syntax error",
     "Syntax error in  --- line 2\n"},
    {"only the first of two syntax errors", "$x = 1\n$y = = 2\n$z = = 3\n", 1, 2, "Syntax error",
     "Syntax error in  --- line 2\n"},
    // clang-format off
    {"semantic then syntax error: both printed, the first kept", "break\n$x = = 1\n", 1, 1,
     "break not implemented yet", "break not implemented yet in  --- line 1\nSyntax error in  --- line 2\n"},
    // clang-format on
    {"break inside a loop", "while 1\nbreak\nwend\n", 0, 2, "break not implemented yet",
     "break not implemented yet in  --- line 2\n"},
    {"empty source", "", 0, 1, "unknown error", "unknown error in  --- line 1\n"},
    {"keywords are lower case", "Print \"a\"\n", 1, 1, "Syntax error", "Syntax error in  --- line 1\n"},
    {"include before the first statement", "include \"lib\"\n$x = 1\n", 0, 1, "include not implemented yet",
     "include not implemented yet in  --- line 1\n"},
    // clang-format off
    {"include after a statement", "$x = 1\ninclude \"lib\"\n", 1, 2, "Syntax error",
     "Syntax error in  --- line 2\n"},
    // clang-format on
    {"subroutines only", "s:\n$x = 1\nreturn\n", 0, 4, "unknown error", "unknown error in  --- line 4\n"},
    {"a subroutine defined twice", "s:\nreturn\ns:\nreturn\n$x = 1\n", 0, 4, "error inserting subroutine",
     "error inserting subroutine in  --- line 4\n"},
    {"a local repeating a parameter", "s: $a $b\nlocal $c $a\nreturn\ngosub s 1 2\n", 0, 3,
     "Local variable already existed", "Local variable already existed in  --- line 3\nunknown error in  --- line 5\n"},
    {"a parameter written as a channel variable", "s: $Fo(#1)\nreturn\ngosub s 1\n", 0, 2,
     // clang-format off
     "Local variable is not a normal variable", "Local variable is not a normal variable in  --- line 2\nunknown error in  --- line 4\n"},
    // clang-format on
    {"a rejected character after a complete statement", "$x = 1\n# note\n$y = 2\n", 0, 2, "Error: read '#'",
     "Error: read '#' in  --- line 2\n"},
    {"a character outside ISO-8859-15", "$x = 1\n$y = 2 \xE2\x80\x93 1\n", 0, 2,
     "Error: character U+2013 is outside ISO-8859-15",
     "Error: character U+2013 is outside ISO-8859-15 in  --- line 2\nunknown error in  --- line 1\n"},
};

TEST_F(Parser, FirstErrorWithItsLine) {
  for (const auto& c : errorCases) {
    Compiled compiled = Compile(c.source);
    EXPECT_EQ(compiled.result, c.result) << c.name;
    EXPECT_EQ(compiled.program->errorLine, c.errorLine) << c.name;
    EXPECT_EQ(batchtest::Text(compiled.program->errorText), c.errorText) << c.name;
    EXPECT_EQ(compiled.stderrText, c.stderrText) << c.name;
  }
}

// The handler's answer decides: 0 keeps the command, 1 leaves only the line end, 2 fails the compile.
TEST_F(Parser, CommandsAreCheckedByTheHandler) {
  struct Case {
    const char* source;
    int32_t answer;
    // The command name followed by the kind of each parameter: k0 for quoted text, k1 for a &
    // variable, k2 for a $ variable, k3 for a bracketed expression. An empty text is still k0, and
    // card is logged with a trailing dot.
    const char* check;
    int32_t errorLine;
    const char* errorText;
    // Two when the command and the line end are both there, one when only the line end is left.
    int32_t children;  // of the statement line
  } cases[] = {
      {"Dev.Set \"a\" &s $x [1+$x] \"\"\n", 0, "check Dev.Set k0 k1 k2 k3 k0", -1, "", 2},
      {"Dev.Set\n", 1, "check Dev.Set", -1, "", 1},
      {"Dev.Set [2]\n", 2, "check Dev.Set k3", 1, "error evaluating Quorvantel command", 1},
      {"card \"x\"\n", 0, "check card. k0", -1, "", 2},
      {"card \"x\"\n", 1, "check card. k0", -1, "", 1},
      {"card \"x\"\n", 2, "check card. k0", 1, "error evaluating card command", 1},
  };
  for (const auto& c : cases) {
    std::vector<std::string> trace;
    FakeHandler handler(trace);
    // Has to be set before Compile, because the handler is asked while the source is being parsed.
    handler.answer = c.answer;
    Compiled compiled = Compile(c.source, &handler);
    std::string row = std::string(c.source) + " answered " + std::to_string(c.answer);
    // Comparing the whole list also proves that the handler is asked exactly once per command.
    EXPECT_EQ(handler.checks, std::vector<std::string>{c.check}) << row;
    EXPECT_EQ(compiled.program->errorLine, c.errorLine) << row;
    EXPECT_EQ(batchtest::Text(compiled.program->errorText), c.errorText) << row;
    auto root = dynamic_cast<cInnerNode*>(compiled.program->runContext.root.Get());
    ASSERT_NE(root, nullptr) << row;
    ASSERT_EQ(root->children.size(), 1u) << row;
    // The reference form of dynamic_cast throws if the statement line is not an inner node, so a
    // wrong tree fails here rather than being read as one.
    EXPECT_EQ(dynamic_cast<cInnerNode&>(*root->children[0]).children.size(), static_cast<size_t>(c.children)) << row;
  }
}

// Each value tells the right grouping from a wrong one where the two differ. 2^3^2 is 2^9 = 512,
// not 8^2 = 64; 7 % 4 * 2 is 3 * 2 = 6, not 7 % 8 = 7; 2 = 1 < 3 compares 2 with the 1 from 1 < 3
// and gives 0, whereas grouping from the left would give 1. Forms with a variable must agree with
// those made of literals.
TEST_F(Parser, PrecedenceAndGroupingByEvaluation) {
  struct Case {
    const char* expression;
    const char* value;
  } cases[] = {
      // clang-format off
      {"-2^2", "-4"},           {"-$two^2", "-4"},       {"2^3^2", "512"},       {"$two^3^2", "512"},
      {"10-4-3", "3"},          {"$ten-4-3", "3"},       {"8/4/2", "1"},         {"7 % 4 * 2", "6"},
      {"1 or 1 and 0", "1"},    {"1 or $one and 0", "1"}, {"2 = 1 < 3", "0"},    {"$two = 1 < 3", "0"},
      {"!0 and 0", "0"},        {"!$zero and 0", "0"},   {"1 + 2 < 4", "1"},     {"2 + 3 * 4", "14"},
      {"(2 + 3) * 4", "20"},    {"- -3", "3"},           {"1 != 2 = 1", "1"},    {"1 <= 2 >= 2", "0"},
      // clang-format on
  };
  for (const auto& c : cases) {
    SourceDriver d;
    // All four variables are set before the expression line, so any row may use them; the result
    // is read back from $r after the run.
    std::string source = "$zero = 0\n$one = 1\n$two = 2\n$ten = 10\n$r = " + std::string(c.expression) + "\n";
    ASSERT_TRUE(d.Start(source)) << c.expression << ": " << d.Trace();
    d.RunToEnd();
    EXPECT_EQ(d.Value("r"), c.value) << c.expression;
  }
}

TEST_F(Parser, AssignmentAndComparison) {
  SourceDriver d;
  ASSERT_TRUE(d.Start("$x = 1\nif $x = 1\nprint \"same\"\nendif\n"));
  d.RunToEnd();
  EXPECT_EQ(d.Trace(), "1 2 3 [4:same] 0");
}

// Quoted text keeps every ISO-8859-15 character, and an empty text is a text, not nothing.
TEST_F(Parser, TextsSurviveTheCompile) {
  // Inside quotes a variable is replaced by its text, while $$, && and a doubled quote stand for
  // the single character. That is why the last row prints ä followed by $, & and a quote.
  struct Case {
    const char* source;
    const char* trace;
  } cases[] = {
      {"print \"€ Š é\"\n", "1 [4:€ Š é] 0"},
      {"&s = \"\"\n&t = \"[\" + &s + \"]\"\nprint \"&t\"\n", "1 2 3 [4:[]] 0"},
      {"print \"\"\n", "1 [4:] 0"},
      {"&s = \"ä\"\nprint \"&s$$&&\"\"\"\n", "1 2 [4:ä$&\"] 0"},
  };
  for (const auto& c : cases) {
    SourceDriver d;
    ASSERT_TRUE(d.Start(c.source)) << c.source << ": " << d.Trace();
    d.RunToEnd();
    EXPECT_EQ(d.Trace(), c.trace) << c.source;
  }
}

TEST_F(Parser, EmptyTextKeepsTheParameterPositions) {
  SourceDriver d;
  ASSERT_TRUE(d.Start("Dev.Set \"\" \"b\"\n"));
  d.RunToEnd();
  // The two spaces before b enclose the empty first parameter. If it were dropped, b would move
  // into first place and the command would act on the wrong argument.
  EXPECT_EQ(d.Trace(), "1 {Dev.Set k0 k0  b} 0");
}

// Both programs are compiled before either one runs, so parser state or variables shared between
// them would show up as a wrong $a in one of the traces.
TEST_F(Parser, ProgramObjectsMayExistSideBySide) {
  SourceDriver one, two;
  ASSERT_TRUE(one.Start("$a = 1\nprint \"one $a\"\n"));
  ASSERT_TRUE(two.Start("$a = 2\nprint \"two $a\"\n"));
  one.RunToEnd();
  two.RunToEnd();
  EXPECT_EQ(one.Trace(), "1 2 [4:one 1] 0");
  EXPECT_EQ(two.Trace(), "1 2 [4:two 2] 0");
}

// Compile has already used up the one run. A second Parse answers 1 but prints nothing and leaves
// the recorded error alone, so here the 1 does not come with an error line.
TEST_F(Parser, ParseRunsOnce) {
  Compiled compiled = Compile("$x = 1\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(compiled.program->Parse(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(compiled.program->errorLine, -1);
}

}  // namespace parser_test
