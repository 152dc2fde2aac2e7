// The time switch on an injected clock: the course of a pass, the choice of the nearest case, windows, the
// delays of a table of entries against python3 datetime, switches in loops and recursive subroutines, and
// cases that cannot be evaluated.
#include "tests/batch/coursetable.h"
#include "tests/core/busfakes.h"
#include "tests/support/referencerows.h"

#include <gtest/gtest.h>

namespace timeswitch_test {

using batchtest::Course;
using batchtest::Driver;
using batchtest::PrintLine;
using batchtest::PrintVarLine;
using batchtest::TreeBuilder;

// Local time is UTC for these tests, so that an instant of 1970-01-01 is its own time of day.
class TimeSwitch : public bustest::BusTest {
 protected:
  // The clock counts milliseconds, so 36000 becomes 36000000, which is 10:00 on the first day in
  // UTC.
  void EnterAt(int32_t secondOfDay) { clock.ms = int64_t{secondOfDay} * 1000; }

  // Must stand before utc, which hands the address of this clock to the batch code. Members are
  // destroyed in reverse order, so the system clock is back in place before this one goes.
  batchtest::FixedClock clock{0};
  batchtest::UtcBatchClock utc{clock};
};

cNodePointer Number(TreeBuilder& b, const std::string& text) {
  cNumber n;
  n.SetFromText(wxString(text));
  return b.Leaf(new cVTNumber(n));
}

// "28800" is a time value, "w28800:64800:3600" a window.
cNodePointer TimeValue(TreeBuilder& b, const std::string& text) {
  // For "w28800:64800:3600" the colons are at 6 and 12, so the three pieces are five characters
  // from 1, five from 7, and the rest from 13.
  if (text[0] != 'w') return Number(b, text);
  size_t first = text.find(':');
  size_t second = text.find(':', first + 1);
  return b.FromToStep(Number(b, text.substr(1, first - 1)), Number(b, text.substr(first + 1, second - first - 1)),
                      Number(b, text.substr(second + 1)));
}

// timeswitch on line 1; case i on line 10 + 10 i with its block printing "case i" on the line after.
cNodePointer CaseSwitch(TreeBuilder& b, const std::vector<batchtest::Nodes>& caseTimes) {
  std::vector<TreeBuilder::Case> cases;
  for (size_t i = 0; i < caseTimes.size(); ++i) {
    int32_t line = 10 + 10 * static_cast<int32_t>(i);
    std::string text = "case " + std::to_string(i);
    cases.push_back({caseTimes[i], line, b.Block({PrintLine(b, line + 1, text.c_str())})});
  }
  return b.Switch(1, cases);
}

// In the expected traces a bare number is a predicted line, <5:n> a wait of n milliseconds,
// [4:text] a printed line and [12:text] an error message. The closing 0 means that no line is
// left.
TEST_F(TimeSwitch, Courses) {
  struct Row {
    int32_t entry;
    Course course;
  } rows[] = {
      {36000,
       {"10:00 with cases at 08:00 and 20:00 waits 10 hours for the second",
        [](TreeBuilder& b) {
          return b.Block({CaseSwitch(b, {{b.Time("8:00")}, {b.Time("20:00")}}), PrintLine(b, 2, "after")});
        },
        "1 20 <5:36000000> 21 [4:case 1] 2 [4:after] 0"}},
      {36000,
       {"a case at the entry time waits a full day",
        [](TreeBuilder& b) { return b.Block({CaseSwitch(b, {{b.Time("10:00")}})}); },
        "1 10 <5:86400000> 11 [4:case 0] 0"}},
      {36000,
       {"equal delays choose the first case",
        [](TreeBuilder& b) {
          return b.Block({CaseSwitch(b, {{b.Time("11:00")}, {b.Time("11:00")}})});
        },
        "1 10 <5:3600000> 11 [4:case 0] 0"}},
      {36000,
       {"a case with several values waits for the nearest",
        [](TreeBuilder& b) {
          // Case 1 is represented by its smallest delay, one hour to 11:00, and so beats the two
          // hours of case 0, although its first value is 22 hours away.
          return b.Block({CaseSwitch(b, {{b.Time("12:00")}, {b.Time("8:00"), b.Time("11:00"), b.Time("20:00")}})});
        },
        "1 20 <5:3600000> 21 [4:case 1] 0"}},
      {36000,
       {"without cases the timeswitch line runs alone and nothing waits",
        [](TreeBuilder& b) {
          return b.Block({b.Switch(1, {}), PrintLine(b, 3, "after")});
        },
        "1 3 [4:after] 0"}},
      {36000,
       {"a case with an empty block waits and goes on",
        [](TreeBuilder& b) {
          return b.Block({b.Switch(1, {{{b.Time("10:30")}, 2, {}}}), PrintLine(b, 5, "after")});
        },
        "1 2 <5:1800000> 5 [4:after] 0"}},
      {36000,
       {"a switch with one case runs its block every time it is reached",
        [](TreeBuilder& b) {
          // The fixed clock does not advance during a wait, so the second pass computes the same
          // two hours again instead of a full day.
          return b.Block({b.For("i", b.Num(1), b.Num(2), 5, b.Block({CaseSwitch(b, {{b.Time("12:00")}})}))});
        },
        "5 1 10 <5:7200000> 11 [4:case 0] 5 1 10 <5:7200000> 11 [4:case 0] 0"}},
      {36000,
       {"a failed case is left out of the choice",
        [](TreeBuilder& b) {
          // Adding a number to a text fails only when the switch runs, and both the operator and
          // the case report it. The remaining case waits 82800 - 36000 = 46800 seconds.
          return b.Block({CaseSwitch(b, {{b.Bin('+', b.Str("x"), b.Num(1))}, {b.Time("23:00")}})});
        },
        "1 [12:error evaluating bin op node] [12:error evaluating bin CaseNode] 20 <5:46800000> 21 [4:case 1] 0"}},
      {36000,
       {"a case whose time has no value is left out of the choice",
        [](TreeBuilder& b) {
          return b.Block({CaseSwitch(b, {{b.NoValue()}, {b.Time("23:00")}})});
        },
        "1 [12:time of CaseNode has no value] 20 <5:46800000> 21 [4:case 1] 0"}},
      {36000,
       {"when no case can be evaluated the switch is left without waiting",
        [](TreeBuilder& b) {
          return b.Block({CaseSwitch(b, {{b.NoValue()}, {b.FromToStep(b.Str("a"), b.Num(0), b.Num(0))}}),
                          PrintLine(b, 2, "after")});
        },
        "1 [12:time of CaseNode has no value] [12:error evaluating FromToStepNode] [12:error evaluating bin CaseNode] "
        "[12:Time switch: no case has a valid time; the switch is left] 2 [4:after] 0"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.course.name);
    EnterAt(row.entry);
    // A fresh driver for each row keeps variables and trace entries of one course out of the next.
    Driver d;
    batchtest::RunCourse(row.course, d);
  }
}

// Each call of the subroutine runs its own copy of the switch; the inner call finishes its pass first.
TEST_F(TimeSwitch, InsideARecursiveSubroutine) {
  EnterAt(36000);
  Driver d;
  auto& b = d.build;
  b.Sub("s", {"n"}, {}, 10,
        b.Block({b.Switch(11, {{{b.Time("11:00")},
                                12,
                                b.Block({b.If(b.Bin('>', b.Var("n"), b.Num(0)), 13,
                                              b.Block({b.Gosub("s", {b.Bin('-', b.Var("n"), b.Num(1))}, 14)})),
                                         PrintVarLine(b, 16, "n")})}}),
                 PrintLine(b, 18, "out")}));
  ASSERT_TRUE(d.Start(b.Block({b.Gosub("s", {b.Num(1)}, 1), PrintLine(b, 2, "end")})));
  d.RunToEnd();
  EXPECT_EQ(d.Trace(),
            "1 [9:s] 10 11 12 <5:3600000> 13 14 10 11 12 <5:3600000> 13 16 [4:0] 18 [4:out] 16 [4:1] 18 [4:out] 2 "
            "[10:s] [4:end] 0");
}

TEST_F(TimeSwitch, AProgramStartedAgainReadsTheClockAgain) {
  EnterAt(36000);
  Driver d;
  auto& b = d.build;
  ASSERT_TRUE(d.Start(b.Block({CaseSwitch(b, {{b.Time("12:00")}})})));
  d.RunToEnd(1);  // stopped on the timeswitch line, before the wait
  // The clock moves to 11:00 between the two starts. A delay kept from the first start would show
  // as 7200000, a fresh one as 3600000.
  EnterAt(39600);
  d.context.Reset();
  d.Predict();
  d.RunToEnd();
  EXPECT_EQ(d.Trace(), "1 10 1 10 <5:3600000> 11 [4:case 0] 0");
}

// A reference row holds the entry second, one field per case with its values separated by commas,
// a "=" field, and then the expected delay of each case in seconds.
TEST_F(TimeSwitch, DelaysAgainstDatetime) {
  auto rows = qvtest::ReferenceRows("tests/batch/timeswitch_reference.py");
  ASSERT_GT(rows.size(), 100u);
  for (const auto& f : rows) {
    auto equals = std::find(f.begin(), f.end(), "=");
    // The entry second comes before the cases: with "=" at index 3 there are two of them, in
    // fields 1 and 2.
    size_t caseCount = static_cast<size_t>(equals - f.begin()) - 1;
    std::string name = f[0];
    for (size_t i = 1; i <= caseCount; ++i) name += " | " + f[i];
    SCOPED_TRACE(name);
    EnterAt(std::stoi(f[0]));
    Driver d;
    auto& b = d.build;
    std::vector<batchtest::Nodes> caseTimes;
    for (size_t i = 1; i <= caseCount; ++i) {
      batchtest::Nodes times;
      std::stringstream values(f[i]);
      for (std::string value; std::getline(values, value, ',');) times.push_back(TimeValue(b, value));
      caseTimes.push_back(times);
    }
    // The pointer is kept because the delays are read from the node itself after the run.
    cNodePointer sw = CaseSwitch(b, caseTimes);
    ASSERT_TRUE(d.Start(b.Block({sw})));
    // Two runs cover the switch line and the wait on the case line. The block's line is then
    // predicted but not run, so the trace ends without a printed text.
    d.RunToEnd(2);
    auto node = static_cast<cSwitchNode*>(sw.Get());
    int32_t chosen = 0;
    for (size_t i = 0; i < caseCount; ++i) {
      int32_t expected = std::stoi(*(equals + 1 + static_cast<std::ptrdiff_t>(i)));
      // Checks the delay of every case, including those that lose the choice and so leave nothing
      // in the trace.
      EXPECT_EQ(static_cast<cCaseNode*>(node->cases[i].Get())->delayMs, expected * 1000) << "case " << i;
      // The strict comparison keeps the first of several equal delays, the same rule that the
      // switch follows.
      if (expected < std::stoi(*(equals + 1 + chosen))) chosen = static_cast<int32_t>(i);
    }
    int32_t wait = std::stoi(*(equals + 1 + chosen)) * 1000;
    EXPECT_EQ(d.Trace(), "1 " + std::to_string(10 + 10 * chosen) + " <5:" + std::to_string(wait) + "> " +
                             std::to_string(11 + 10 * chosen));
  }
}

TEST_F(TimeSwitch, ChecksOfTheStructure) {
  struct Row {
    const char* name;
    std::function<cNodePointer(TreeBuilder&)> node;
    const char* trace;
  } rows[] = {
      {"a switch without children", [](TreeBuilder&) { return cNodePointer(new cSwitchNode()); },
       "[12:cSwitchNode has no children]"},
      {"a case without its line end and block",
       [](TreeBuilder& b) {
         // The builder makes a switch with only its own line end; the case added by hand then
         // lacks the two children that belong to it.
         cNodePointer sw = b.Switch(1, {});
         static_cast<cSwitchNode*>(sw.Get())->AddCase(b.Container({b.Num(1)}));
         return sw;
       },
       "[12:cSwitchNode: Childcount size does not equal Casenodecountsize * 2]"},
      {"a window with two values",
       [](TreeBuilder& b) {
         // Built by hand, since the builder's FromToStep takes three values and cannot produce a
         // node with fewer.
         cNodePointer step(new cFromToStepNode());
         static_cast<cInnerNode*>(step.Get())->AddChild(b.Num(1));
         return b.Block({b.Line(1, step)});
       },
       "[12:Childcount of FromToStep node not 3]"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Driver d;
    // Calls Check directly and predicts no line, so the trace holds nothing but the complaint.
    EXPECT_FALSE(d.context.Check(row.node(d.build)));
    EXPECT_EQ(d.Trace(), row.trace);
  }
}

}  // namespace timeswitch_test
