/*
 * Checks how a variable definition turns typed text into a stored number and back, and how an
 * array of definitions copies, finds and removes them. Most text cases run as sequences on one
 * definition, because the code SetFromText returns depends on the value that stood before. The
 * remaining tests look at parsing alone and at the ownership and index rules of the array.
 */
#include <gtest/gtest.h>

#include "core/tools/novalue.h"
#include "core/variabledefinition.h"

namespace variabledefinition_test {

// Sets neither value nor hasValue, so a definition starts out empty unless the test fills it.
cVariableDefinition Plain(int min, int max, int step, int decimals) {
  cVariableDefinition d;
  d.name = "Gain";
  d.min = min;
  d.max = max;
  d.step = step;
  d.decimals = decimals;
  return d;
}

// The number counts the smaller unit of the text: 120 shows as 2:00, and the limit -720 as -12:00.
cVariableDefinition Duration(const char* name, int min, int max, int step, int coarse) {
  cVariableDefinition d = Plain(min, max, step, 0);
  d.name = name;
  d.coarseFactor = coarse;
  d.timeFormat = 1;
  d.internal = true;
  return d;
}

struct Step {
  const char* text;
  // As the table shows: 0 nothing changed, 1 a new value whose text stands as typed, 2 a new value
  // whose text is rewritten, 3 the old value with the text rewritten, 4 a clear.
  int code;
  const char* formatted;  // FormatValue afterwards
};

struct Sequence {
  const char* label;
  cVariableDefinition definition;
  std::vector<Step> steps;
};

TEST(VariableDefinition, SetFromTextSequences) {
  cVariableDefinition withValue = Plain(0, 100, 1, 1);
  withValue.value = 15;
  withValue.hasValue = true;
  cVariableDefinition duration = Duration("CW", 60, 14400, 60, 10);
  duration.value = 120;
  duration.hasValue = true;
  const Sequence sequences[] = {
      {"rounds and clamps to the step",
       Plain(0, 100, 5, 0),
       {{"12", 2, "10"}, {"10", 0, "10"}, {"11", 3, "10"}, {"250", 2, "100"}, {"-12", 2, "0"}}},
      {"clears in two steps",
       Plain(0, 100, 1, 0),
       {{"7", 1, "7"}, {"-", 4, "-"}, {"-", 4, "-"}, {"-", 0, "-"}, {"abc", 3, "-"}}},
      {"decimals and their texts",
       withValue,
       {{"1.5", 0, "1.5"}, {"1.50", 3, "1.5"}, {"2", 2, "2.0"}, {"-1", 2, "0.0"}}},
      {"negative with a blank", Plain(-100, 100, 1, 1), {{"-1.5", 2, "- 1.5"}, {"- 1.5", 0, "- 1.5"}}},
      {"duration rounds to its step", duration, {{"2:30", 3, "2:00"}, {"3:00", 1, "3:00"}}},
      {"time-zone offset",
       Duration("TIMEOFF", -720, 840, 15, 4),
       {{"-9:30", 1, "-9:30"}, {"-9:30", 0, "-9:30"}, {"-13:00", 2, "-12:00"}}},
      {"minimum off the step", Plain(3, 100, 5, 0), {{"1", 2, "3"}}},
  };
  for (const Sequence& s : sequences) {
    // One copy serves all steps of a sequence: "11" gives 3 only because the steps before left 10,
    // to which 11 rounds.
    cVariableDefinition d = s.definition;
    for (const Step& step : s.steps) {
      SCOPED_TRACE(std::string(s.label) + ", text " + step.text);
      EXPECT_EQ(d.SetFromText(step.text), step.code);
      EXPECT_EQ(d.FormatValue(), step.formatted);
    }
  }
}

TEST(VariableDefinition, ClearingKeepsTheNumberUntilTheSecondClear) {
  cVariableDefinition d = Plain(0, 100, 1, 0);
  d.SetFromText("42");
  d.SetFromText("-");
  EXPECT_FALSE(d.hasValue);
  EXPECT_EQ(d.value, 42);
  // This second clear drops the number as well, which is why the table expects code 4 twice before
  // 0.
  d.SetFromText("-");
  EXPECT_EQ(d.value, NO_VALUE);
}

TEST(VariableDefinition, ParseValue) {
  cVariableDefinition fixed = Plain(0, 100, 1, 2);
  cVariableDefinition duration = Duration("CW", 60, 14400, 60, 10);
  EXPECT_EQ(fixed.ParseValue("-"), NO_VALUE);
  // Parsing neither clamps nor rounds: 150 is above the maximum of 100, and the 90 below is no
  // multiple of the step 60.
  EXPECT_EQ(fixed.ParseValue("1.5"), 150);
  EXPECT_EQ(fixed.ParseValue("x"), NO_VALUE);
  EXPECT_EQ(duration.ParseValue("-"), NO_VALUE);
  // 1 * 3600 + 2 * 60 + 3 = 3723.
  EXPECT_EQ(duration.ParseValue("1:02:03"), 3723);
  EXPECT_EQ(duration.ParseValue("90"), 90);
}

TEST(VariableDefinitionArray, CopiesOwnTheirDefinitions) {
  cVariableDefinitionArray original;
  original.Add(Plain(0, 10, 1, 0), 2);
  original.Add(Plain(0, 10, 1, 0), 0);
  ASSERT_EQ(original.GetCount(), 2);
  original[1].name = "Second";

  cVariableDefinitionArray copy(original);
  cVariableDefinitionArray assigned;
  // The target already holds a definition, so the assignment must replace it: the count below is
  // 2, not 3.
  assigned.Add(Plain(0, 1, 1, 0));
  assigned = original;
  copy[0].SetFromText("5");
  assigned[0].SetFromText("6");
  EXPECT_FALSE(original[0].hasValue);
  EXPECT_EQ(copy[0].value, 5);
  EXPECT_EQ(assigned[0].value, 6);
  EXPECT_EQ(assigned.GetCount(), 2);
  EXPECT_EQ(assigned.IndexOf("Second"), 1);
  // Self-assignment must not drop the definitions before they are copied.
  assigned = assigned;
  EXPECT_EQ(assigned[0].value, 6);
}

TEST(VariableDefinitionArray, IndexInsertAndRemove) {
  cVariableDefinitionArray a;
  for (const char* name : {"A", "B", "A"}) {
    cVariableDefinition d = Plain(0, 1, 1, 0);
    d.name = name;
    a.Add(d);
  }
  EXPECT_EQ(a.IndexOf("A"), 0);
  EXPECT_EQ(a.IndexOf("a"), -1);
  cVariableDefinition x = Plain(0, 1, 1, 0);
  x.name = "X";
  // Two copies go in at index 1, giving A X X B A.
  a.Insert(x, 1, 2);
  EXPECT_EQ(a.IndexOf("B"), 3);
  // An index just past the end removes nothing.
  a.RemoveAt(5, 1);
  EXPECT_EQ(a.GetCount(), 5);
  a.RemoveAt(1, 2);
  EXPECT_EQ(a.GetCount(), 3);
  EXPECT_EQ(a.IndexOf("X"), -1);
  // The count is cut to what is left: of A B A only the last goes.
  a.RemoveAt(2, 10);
  EXPECT_EQ(a.GetCount(), 2);
  a.DeleteAll();
  EXPECT_EQ(a.GetCount(), 0);
}

TEST(AddUniqueInt, AppendsOnlyNewValues) {
  std::vector<int> values;
  for (int v : {3, 1, 3, 2, 1}) AddUniqueInt(values, v);
  EXPECT_EQ(values, (std::vector<int>{3, 1, 2}));
}

}  // namespace variabledefinition_test
