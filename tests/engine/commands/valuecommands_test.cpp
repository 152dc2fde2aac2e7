// Buffer, Str and Math: the parameter rules with their messages, rows of numbers kept per buffer name, and the
// text and arithmetic results against python3's decimal, math and int(s, 16) (valuecommands_reference.py).
#include <gmock/gmock.h>

#include "engine/commands/valuerandom.h"
#include "support/referencerows.h"
#include "tests/engine/commands/programrun.h"

namespace valuecommands_test {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Adds no members or set-up to its base; it gives the tests below their suite name and access to
// the shared program runner.
class ValueCommands : public programrun::ProgramRunTest {};

// Accepted and refused forms stand next to each other, so a change in a parameter rule shows up on
// either side. In the statements $ marks a numeric variable, & a string variable, brackets an
// expression and quotes a literal. A leading literal is used up as the buffer name, which is why
// Buffer.Get "T" "U" $a is refused: "U" then stands where the index belongs.
TEST_F(ValueCommands, EachCommandChecksItsParameters) {
  // The shared tails begin with a blank because the command name is put directly in front of them
  // in the rows.
  const std::string push = " command parameters have to be variables or expressions (except the optional buffer name parameter)";
  const std::string read = " command parameters have to be variables (except the optional buffer name parameter)";
  const std::string aligned =
      "Str.AppendAligned-commands take a string variable, one numeric and one mandatory parameter, plus an optional numeric parameter";
  const struct {
    const char* statement;
    // An empty message means the statement passes the check. This is a std::string and not a
    // pointer because some rows join a command name and a shared tail, and the row has to own that
    // result.
    std::string message;
  } cases[] = {
      {"Buffer.Clear", ""},
      {"Buffer.Clear \"T\"", ""},
      {"Buffer.Clear [1]", "Buffer.Clear command takes no parameters except the optional buffer name parameter"},
      {"Buffer.Clear &s", "Buffer.Clear command takes no parameters except the optional buffer name parameter"},
      {"Buffer.GetSize $n", ""},
      {"Buffer.GetSize \"T\" $n", ""},
      {"Buffer.GetSize [1]", "Buffer.GetSize command takes one variable parameter (additional to optional buffer name parameter"},
      {"Buffer.GetSize $a $b", "Buffer.GetSize command takes one variable parameter (additional to optional buffer name parameter"},
      {"Buffer.GetRowSize $n [0]", ""},
      {"Buffer.GetRowSize \"T\" $n $i", ""},
      {"Buffer.GetRowSize $n", "Buffer.GetRowSize command takes one variable and one expression parameter."},
      {"Buffer.GetRowSize [0] $n", "Buffer.GetRowSize command takes one variable and one expression parameter."},
      {"Buffer.Get [0] $a $b", ""},
      {"Buffer.Get \"T\" $i $a", ""},
      {"Buffer.Get", "Buffer.Get command takes an index as first numeric parameter"},
      {"Buffer.Get \"T\" \"U\" $a", "Buffer.Get command takes an index as first numeric parameter"},
      {"Buffer.Get [0] [1]", "Buffer.Get" + read},
      {"Buffer.Set [0] [1] $x", ""},
      {"Buffer.Set \"T\" [3]", ""},
      {"Buffer.Set &s [0]", "Buffer.Set command takes an index as first numeric parameter"},
      {"Buffer.Set [0] \"x\"", "Buffer.Set" + push},
      {"Buffer.Push", ""},
      {"Buffer.Push \"T\" [1] $x [2+3]", ""},
      {"Buffer.Push &s", "Buffer.Push" + push},
      {"Buffer.Unshift [1] \"x\"", "Buffer.Unshift" + push},
      {"Buffer.Pop $a", ""},
      {"Buffer.Shift [1]", "Buffer.Shift" + read},
      {"Buffer.GetAvg \"T\" $a $b", ""},
      {"Buffer.GetAvg $a \"T\"", "Buffer.GetAvg" + read},
      {"Str.Clear &s", ""},
      {"Str.Clear $x", "Str.Clear takes one string variable parameter"},
      {"Str.Clear &s &t", "Str.Clear takes one string variable parameter"},
      {"Str.Append &s [1]", ""},
      {"Str.Append &s \"x\"", ""},
      {"Str.Append &s $x", ""},
      {"Str.Append \"s\" [1]", "Str.Append takes a string variable plus a string or numeric parameter"},
      {"Str.Append &s", "Str.Append takes a string variable plus a string or numeric parameter"},
      {"Str.AppendRightAligned &s [8] [1]", ""},
      {"Str.AppendLeftAligned &s [8] \"x\" [2]", ""},
      {"Str.AppendRightAligned &s \"8\" [1]", aligned},
      {"Str.AppendLeftAligned &s [8] [1] \"2\"", aligned},
      {"Str.AppendLeftAligned &s [8]", aligned},
      {"Str.AppendTimeOfDay &s [1]", ""},
      {"Str.AppendTimeOfDay &s \"1\"", "Str.AppendTimeOfDay takes one numeric parameter"},
      {"Str.AppendHex &s \"AB\"", ""},
      {"Str.AppendHex &s &t", ""},
      {"Str.AppendHex &s", "Str.AppendHex takes a string variable and one numeric or string parameter"},
      {"Str.AppendHex16 &s $x", ""},
      {"Str.AppendHex16 &s &t", "Str.AppendHex16 takes one string variable and one numeric parameter"},
      {"Str.ParseHex &s [0] [2] $x", ""},
      {"Str.ParseHex &s [0] [2] [3]", "Str.ParseHex takes a string variable, two numeric and one variable parameter"},
      {"Str.Compare &s \"b\" $x", ""},
      {"Str.Compare &s \"b\"", "Str.Compare takes two string parameters"},
      {"Str.Compare [1] \"b\" $x", "Str.Compare takes two string parameters"},
      {"Math.Pow $v [2]", ""},
      {"Math.Log $v $w", ""},
      {"Math.Pow [1] [2]", "Math.Pow takes two parameters."},
      {"Math.Log $v", "Math.Log takes two parameters."},
      {"Math.Round $v [2] [3]", "Math.Round takes two parameters."},
      {"Math.Rnd $v", ""},
      {"Math.Rnd", "Math.Rnd takes one variable parameter"},
      {"Math.Rnd [1]", "Math.Rnd takes one variable parameter"},
      {"math.Pow $v [2]", "Unknown command math.Pow"},
      {"Str.Reverse &s", "Unknown command Str.Reverse"},
  };
  // The whole message is compared, so wording and punctuation both count. The statement is printed
  // on failure because the rows have no names.
  for (const auto& row : cases) EXPECT_EQ(CheckMessage(row.statement), row.message) << row.statement;
}

struct BufferCase {
  const char* name;
  const char* program;
  // Variable names stand without their $, and the values are compared as text, so 2.50 pushed into
  // a buffer is expected back as "2.5".
  std::vector<std::pair<std::string, std::string>> variables;
};

// In the first case column 0 averages (1+3)/2 = 2. Column 1 exists only in the first row, so it
// gives 2/1 = 2, where counting the short row as 0 would give 1. Column 2 exists nowhere and gives
// 0.
TEST_F(ValueCommands, BuffersKeepRowsOfNumbersByName) {
  // Several programs set a variable to 5 or 4 first, so that an expected 0 shows the command wrote
  // it and an expected 5 shows it did not. An index past the end writes 0, while a negative index
  // or one without a value leaves the variable alone.
  const BufferCase cases[] = {
      {"an average over the rows that have the column", "Buffer.Push [1] [2]\nBuffer.Push [3]\nBuffer.GetAvg $a $b $c",
       {{"a", "2"}, {"b", "2"}, {"c", "0"}}},
      {"a string literal names the buffer", "Buffer.Push \"T\" [5]\nBuffer.GetSize $n\nBuffer.GetSize \"T\" $t",
       {{"n", "0"}, {"t", "1"}}},
      {"Set fills up with empty rows", "Buffer.Set \"T\" [3] [7]\nBuffer.GetSize \"T\" $n\n"
       "Buffer.GetRowSize \"T\" $r0 [0]\nBuffer.GetRowSize \"T\" $r3 [3]\nBuffer.Get \"T\" [3] $x",
       {{"n", "4"}, {"r0", "0"}, {"r3", "1"}, {"x", "7"}}},
      {"Set replaces a row whole", "Buffer.Push [1] [2] [3]\nBuffer.Set [0] [9]\nBuffer.Get [0] $a $b",
       {{"a", "9"}, {"b", "0"}}},
      {"Pop of an empty buffer gives 0", "$x = 5\nBuffer.Pop $x", {{"x", "0"}}},
      {"Shift takes the first row, Pop the last",
       "Buffer.Push [1]\nBuffer.Push [2]\nBuffer.Push [3]\nBuffer.Shift $a\nBuffer.Pop $b\nBuffer.GetSize $n",
       {{"a", "1"}, {"b", "3"}, {"n", "1"}}},
      {"Unshift puts its row first", "Buffer.Push [1]\nBuffer.Unshift [2]\nBuffer.Get [0] $a", {{"a", "2"}}},
      {"Get keeps the row and pads with 0", "Buffer.Push [1.5]\n$b = 4\nBuffer.Get [0] $a $b\nBuffer.GetSize $n",
       {{"a", "1.5"}, {"b", "0"}, {"n", "1"}}},
      {"numbers keep their own decimals", "Buffer.Push [2.50] [0.125]\nBuffer.Pop $a $b", {{"a", "2.5"}, {"b", "0.125"}}},
      {"Get beyond the rows gives 0", "$a = 5\nBuffer.Push [1]\nBuffer.Get [4] $a", {{"a", "0"}}},
      {"a negative index touches nothing",
       "$a = 5\nBuffer.Push [1]\nBuffer.Set [-1] [9]\nBuffer.Get [-1] $a\nBuffer.GetSize $n\nBuffer.GetRowSize $r [-1]",
       {{"a", "5"}, {"n", "1"}, {"r", "0"}}},
      {"an index without value does nothing", "$a = 5\n$i = 1/0\nBuffer.Push [1]\nBuffer.Set $i [2]\nBuffer.Get $i $a",
       {{"a", "5"}}},
      {"GetAvg of an empty buffer gives 0", "$a = 5\nBuffer.GetAvg \"E\" $a", {{"a", "0"}}},
      {"Clear empties only its buffer",
       "Buffer.Push [1]\nBuffer.Push \"T\" [1]\nBuffer.Clear \"T\"\nBuffer.GetSize $n\nBuffer.GetSize \"T\" $t",
       {{"n", "1"}, {"t", "0"}}},
  };
  // The cases use the same buffer names again, so the expected sizes hold only if each Run starts
  // with empty buffers.
  for (const BufferCase& row : cases) {
    Run(row.program);
    for (const auto& [name, value] : row.variables) EXPECT_EQ(Var(name), value) << row.name << ": $" << name;
  }
}

TEST_F(ValueCommands, BuffersGoWhenTheProgramEnds) {
  // Two statements are needed: after the first step the program still has one to go, so its
  // buffers can be looked at before it ends.
  NewEngine("Buffer.Push \"T\" [1]\n$x = 1");
  engine->Step();
  // This has to stop the test on failure, since at() in the next check throws when the name is
  // missing.
  ASSERT_EQ(engine->Buffers().count("T"), 1u);
  EXPECT_EQ(engine->Buffers().at("T").size(), 1u);
  engine->Step();
  // Only leaving the paused state is checked, not which state follows.
  EXPECT_NE(engine->GetState(), eEngineState::Paused);
  EXPECT_TRUE(engine->Buffers().empty());
}

// The limit is on the index, not on the row count: row 1000000 is allowed and makes a buffer of
// 1000001 rows, counted from 0. ElementsAre with a single matcher also demands that the accepted
// Set posts nothing.
TEST_F(ValueCommands, AnIndexAboveOneMillionIsRefusedWithAWarning) {
  const std::vector<std::string> posted = Run("Buffer.Set [1000001] [1]\nBuffer.Set [1000000] [2]\nBuffer.GetSize $n");
  EXPECT_EQ(Var("n"), "1000001");
  EXPECT_THAT(posted, ElementsAre(HasSubstr(
                          "AddWarning:Buffer.Set: row 1000001 is beyond the last allowed row 1000000, nothing is set")));
}

// The program that runs one reference row and the variable that holds its result.
struct ReferenceRun {
  // Stays empty for a reference row that has no program here; the caller skips such rows.
  std::string program;
  std::string variable;
  // True when the result is a string variable, which is read with Text instead of Var and expected
  // behind the "<" it started with.
  bool text = false;
};

// Column 0 selects the command and the following columns are pasted into the program as they
// stand. They are read without a length check, so a row must have all the columns its command
// uses. A row Pow, 2, 3 becomes $v = 2 and then Math.Pow $v [3], with the result left in $v.
ReferenceRun ProgramFor(const std::vector<std::string>& row) {
  const std::string& command = row[0];
  if (command == "Pow" || command == "Log" || command == "Round")
    return {"$v = " + row[1] + "\nMath." + command + " $v [" + row[2] + "]", "v"};
  // Runs the same Str.AppendHex as the next branch, but passes a quoted text instead of a number;
  // the separate row name tells the two apart.
  if (command == "AppendHexText")
    return {"&s = \"<\"\nStr.AppendHex &s \"" + row[1] + "\"", "s", true};
  // The string starts as "<" so that a command which replaced the text instead of appending to it
  // would fail.
  if (command == "AppendHex" || command == "AppendHex16" || command == "AppendTimeOfDay")
    return {"&s = \"<\"\nStr." + command + " &s [" + row[1] + "]", "s", true};
  // $x starts at 99 so that a parse which leaves it alone can be recognised afterwards.
  if (command == "ParseHex")
    return {"&s = \"" + row[1] + "\"\n$x = 99\nStr.ParseHex &s [" + row[2] + "] [" + row[3] + "] $x", "x"};
  return {};
}

TEST_F(ValueCommands, TextAndArithmeticMatchPython) {
  const auto rows = qvtest::ReferenceRows("tests/engine/commands/valuecommands_reference.py");
  // Guards against passing with a reference that delivered no rows or too few.
  ASSERT_GT(rows.size(), 40u);
  size_t checked = 0;
  for (const std::vector<std::string>& row : rows) {
    const ReferenceRun run = ProgramFor(row);
    if (run.program.empty()) continue;
    // Str.AppendHex prints a line for a number; capturing and dropping the output keeps it out of
    // the test log.
    testing::internal::CaptureStdout();
    Run(run.program);
    testing::internal::GetCapturedStdout();
    // The last column is the expected result. The marker "unchanged" stands for the 99 set before
    // ParseHex; text results already carry their "<" by then, so they cannot be mistaken for it.
    std::string expected = row.back();
    if (run.text) expected = "<" + expected;
    if (expected == "unchanged") expected = "99";
    EXPECT_EQ(run.text ? Text(run.variable) : Var(run.variable), expected) << run.program;
    ++checked;
  }
  // Counts the rows really run, because the size checked above includes the skipped ones.
  EXPECT_GT(checked, 40u);
}

TEST_F(ValueCommands, RndFollowsItsOwnFifteenBitGenerator) {
  std::vector<std::string> expected;
  for (const std::vector<std::string>& row : qvtest::ReferenceRows("tests/engine/commands/valuecommands_reference.py"))
    if (row[0] == "Rnd") expected.push_back(row[2]);
  // The program below draws exactly six numbers, one for each expected value and in the same
  // order.
  ASSERT_EQ(expected.size(), 6u);
  // Math.Rnd draws from this shared generator, so the seed must be set before the run and nothing
  // else may draw in between.
  ValueRandom().Seed(1);
  Run("Math.Rnd $r0\nMath.Rnd $r1\nMath.Rnd $r2\nMath.Rnd $r3\nMath.Rnd $r4\nMath.Rnd $r5");
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Var("r" + std::to_string(i)), expected[i]) << i;
  // Whatever the seed, a result stays within 0 to 1.
  cValueRandom generator;
  // Covers zero, a small seed and one with all 32 bits set, with 1000 draws each; both ends of the
  // range are allowed.
  for (uint32_t seed : {0u, 7u, 0xffffffffu}) {
    generator.Seed(seed);
    for (int i = 0; i < 1000; ++i) {
      const int32_t n = generator.Next();
      ASSERT_GE(n, 0);
      ASSERT_LE(n, cValueRandom::kMax);
    }
  }
}

// A number is appended in its short form, 2.50 as "2.5", and one without a value (1/0) as "-",
// whereas the hex and time commands append nothing for it. Compare gives 1 for equal and 0
// otherwise, and both case and a trailing blank make a difference.
TEST_F(ValueCommands, StringsAreBuiltAndComparedInTheirVariable) {
  const struct {
    const char* program;
    const char* text;     // &s afterwards
    // Programs without a comparison set $x to 0 themselves, so that the same check fits every row.
    const char* compare;  // $x afterwards
  } cases[] = {
      {"&s = \"a\"\nStr.Append &s [2.50]\nStr.Append &s \"b\"\n$x = 0", "a2.5b", "0"},
      {"&s = \"a\"\n$n = 1/0\nStr.Append &s $n\n$x = 0", "a-", "0"},
      {"&s = \"abc\"\nStr.Clear &s\n$x = 0", "", "0"},
      {"&s = \"keep\"\nStr.AppendRightAligned &s [8] [1]\nStr.AppendLeftAligned &s [8] \"x\" [2]\n$x = 0", "keep", "0"},
      {"&s = \"ab\"\nStr.Compare &s \"ab\" $x", "ab", "1"},
      {"&s = \"ab\"\nStr.Compare &s \"AB\" $x", "ab", "0"},
      {"&s = \"ab\"\nStr.Compare &s \"ab \" $x", "ab", "0"},
      {"&s = \"x\"\n$n = 1/0\nStr.AppendHex &s $n\nStr.AppendHex16 &s $n\nStr.AppendTimeOfDay &s $n\n$x = 0", "x", "0"},
  };
  for (const auto& row : cases) {
    testing::internal::CaptureStdout();
    Run(row.program);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Text("s"), row.text) << row.program;
    EXPECT_EQ(Var("x"), row.compare) << row.program;
  }
}

// The number -1 is written as the byte 255, "ff", and the trace shows 255. The text "A" adds its
// character code 65 as "41" without a trace line, which gives "ff41" in all.
TEST_F(ValueCommands, AppendHexOfANumberWritesATraceLine) {
  testing::internal::CaptureStdout();
  Run("&s = \"\"\nStr.AppendHex &s [-1]\nStr.AppendHex &s \"A\"");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(Text("s"), "ff41");
  EXPECT_THAT(out, HasSubstr("Hex number inserting: 255\n"));
  EXPECT_THAT(out, ::testing::Not(HasSubstr("Hex number inserting: 65")));
}

}  // namespace valuecommands_test
