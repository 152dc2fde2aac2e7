// Subroutine calls driven line by line: separate copies and frames in recursion, events 9 and 10 once per
// outermost call, check-time errors, skipped calls that leave nothing behind and a bounded recursion depth.
#include "tests/batch/coursetable.h"
#include "tests/core/busfakes.h"

#include <gtest/gtest.h>

namespace subroutines_test {

using batchtest::Course;
using batchtest::Driver;
using batchtest::IncLine;
using batchtest::Nodes;
using batchtest::PrintLine;
using batchtest::PrintVarLine;
using batchtest::TreeBuilder;

class Subroutines : public bustest::BusTest {};

// fact: n / if $n > 1 / gosub fact [$n - 1] / endif / print "$n" / return
void Countdown(TreeBuilder& b) {
  b.Sub("fact", {"n"}, {}, 10,
        b.Block({b.If(b.Bin('>', b.Var("n"), b.Num(1)), 11,
                      b.Block({b.Gosub("fact", {b.Bin('-', b.Var("n"), b.Num(1))}, 12)})),
                 PrintVarLine(b, 14, "n")}));
}

// A call whose argument gives no number: a text cannot be added to.
cNodePointer FailingArgument(TreeBuilder& b) { return b.Bin('+', b.Str("a"), b.Num(1)); }

const Course courses[] = {
    {"recursion keeps a frame per level; 9 and 10 once for the outermost call",
     [](TreeBuilder& b) {
       Countdown(b);
       return b.Block({b.Gosub("fact", {b.Num(3)}, 1), PrintLine(b, 2, "end")});
     },
     "1 [9:fact] 10 11 12 10 11 12 10 11 14 [4:1] 14 [4:2] 14 [4:3] 2 [10:fact] [4:end] 0"},
    {"the outer level sees its own parameter again after the inner call",
     [](TreeBuilder& b) {
       b.Sub("outer", {"p"}, {}, 10, b.Block({b.Gosub("inner", {b.Num(7)}, 11), PrintVarLine(b, 12, "p")}));
       b.Sub("inner", {"p"}, {}, 20, b.Block({PrintVarLine(b, 21, "p")}));
       return b.Block({b.Gosub("outer", {b.Num(1)}, 1), PrintLine(b, 2, "end")});
     },
     "1 [9:outer] 10 11 20 21 [4:7] 12 [4:1] 2 [10:outer] [4:end] 0"},
    {"two outermost calls send two pairs of events",
     [](TreeBuilder& b) {
       b.Sub("hello", {}, {}, 10, b.Block({PrintLine(b, 11, "hi")}));
       return b.Block({b.Gosub("hello", {}, 1), b.Gosub("hello", {}, 2), PrintLine(b, 3, "end")});
     },
     "1 [9:hello] 10 11 [4:hi] 2 [10:hello] [9:hello] 10 11 [4:hi] 3 [10:hello] [4:end] 0"},
    {"a declared local starts at 0 in every call",
     [](TreeBuilder& b) {
       b.Sub("count", {}, {"t"}, 10, b.Block({IncLine(b, 11, "t"), PrintVarLine(b, 12, "t")}));
       return b.Block({b.Gosub("count", {}, 1), b.Gosub("count", {}, 2), PrintLine(b, 3, "end")});
     },
     "1 [9:count] 10 11 12 [4:1] 2 [10:count] [9:count] 10 11 12 [4:1] 3 [10:count] [4:end] 0"},
    {"parameters and locals do not touch the batch variables of the same name",
     [](TreeBuilder& b) {
       b.Sub("s", {"x"}, {"y"}, 10, b.Block({b.Line(11, b.Assign("y", b.Bin('*', b.Var("x"), b.Num(2))))}));
       return b.Block({b.Line(1, b.Assign("x", b.Num(5))), b.Line(2, b.Assign("y", b.Num(6))),
                       b.Gosub("s", {b.Num(100)}, 3), PrintLine(b, 4, "end")});
     },
     "1 2 3 [9:s] 10 11 4 [10:s] [4:end] 0",
     {{"x", "5"}, {"y", "6"}}},
    {"parameters take their own arguments in the order declared, not in the order of the names",
     [](TreeBuilder& b) {
       auto digits =
           b.Bin('+', b.Bin('*', b.Var("z"), b.Num(100)), b.Bin('+', b.Bin('*', b.Var("a"), b.Num(10)), b.Var("m")));
       b.Sub("pick", {"z", "a", "m"}, {"b"}, 10,
             b.Block({b.Line(11, b.Assign("b", b.Bin('-', b.Var("m"), b.Var("z")))),
                      b.Line(12, b.Assign("r", b.Bin('+', b.Bin('*', b.Var("r"), b.Num(1000)), digits))),
                      b.Line(13, b.Assign("q", b.Bin('+', b.Bin('*', b.Var("q"), b.Num(10)), b.Var("b"))))}));
       return b.Block({b.Gosub("pick", {b.Num(1), b.Num(2), b.Num(3)}, 1),
                       b.Gosub("pick", {b.Num(7), b.Num(5), b.Num(3)}, 2), PrintVarLine(b, 3, "r")});
     },
     "1 [9:pick] 10 11 12 13 2 [10:pick] [9:pick] 10 11 12 13 3 [10:pick] [4:123753] 0",
     {{"q", "16"}, {"z", "0"}, {"b", "0"}}},
    {"nine parameters, more than a call keeps slots or numbers for in place, bind by name",
     [](TreeBuilder& b) {
       // Declared out of order; pk takes k, and $r reads the digits 1 to 9 in the order of k.
       const char* const names[] = {"p9", "p1", "p8", "p2", "p7", "p3", "p6", "p4", "p5"};
       const int32_t values[] = {9, 1, 8, 2, 7, 3, 6, 4, 5};
       batchtest::Nodes arguments;
       for (int32_t v : values) arguments.push_back(b.Num(v));
       cNodePointer digits = b.Num(0);
       for (const char* name : {"p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9"})
         digits = b.Bin('+', b.Bin('*', digits, b.Num(10)), b.Var(name));
       b.Sub("nine", {names[0], names[1], names[2], names[3], names[4], names[5], names[6], names[7], names[8]}, {},
             10, b.Block({b.Line(11, b.Assign("r", digits))}));
       return b.Block({b.Gosub("nine", arguments, 1), PrintVarLine(b, 2, "r")});
     },
     "1 [9:nine] 10 11 2 [10:nine] [4:123456789] 0"},
    {"a subroutine without parameters or locals runs its call's line on every pass of a loop",
     [](TreeBuilder& b) {
       b.Sub("hello", {}, {}, 10, b.Block({PrintLine(b, 11, "hi")}));
       return b.Block({b.For("i", b.Num(1), b.Num(3), 1, b.Block({b.Gosub("hello", {}, 2)})), PrintLine(b, 4, "end")});
     },
     "1 2 [9:hello] 10 11 [4:hi] 1 [10:hello] 2 [9:hello] 10 11 [4:hi] 1 [10:hello] 2 [9:hello] 10 11 [4:hi] 4 "
     "[10:hello] [4:end] 0"},
    {"a subroutine with an empty body runs its header line only",
     [](TreeBuilder& b) {
       b.Sub("nothing", {}, {}, 10, {});
       return b.Block({b.Gosub("nothing", {}, 1), PrintLine(b, 2, "after")});
     },
     "1 [9:nothing] 10 2 [10:nothing] [4:after] 0"},
    {"a skipped call removes its prepared copy on every pass",
     [](TreeBuilder& b) {
       b.Sub("s", {"a"}, {}, 10, b.Block({PrintLine(b, 11, "never")}));
       return b.Block({b.For("i", b.Num(1), b.Num(2), 1, b.Block({b.Gosub("s", {FailingArgument(b)}, 2)})),
                       PrintLine(b, 4, "after")});
     },
     "1 2 [12:error evaluating bin op node] [9:s] 10 [10:s] 1 2 [12:error evaluating bin op node] [9:s] 10 [10:s] "
     "4 [4:after] 0"},
    {"each call's events carry its own name after one of the same length that differs in its first, its "
     "middle or its last characters",
     [](TreeBuilder& b) {
       const char* const names[] = {"ab",       "ax",       "abc",        "abd",       "xbd",    "left",
                                    "lift",     "lifx",     "rights",     "lights",    "lightx", "sixtysix",
                                    "sixtyfix", "siftyfix", "calibrate1", "calibrate2"};
       Nodes calls;
       int32_t line = 1;
       for (const char* name : names) {
         b.Sub(name, {}, {}, 100 * line, b.Block({b.Line(100 * line + 1, b.Assign("x", b.Num(line)))}));
         calls.push_back(b.Gosub(name, {}, line++));
       }
       calls.push_back(PrintLine(b, line, "end"));
       return b.Block(calls);
     },
     "1 [9:ab] 100 101 2 [10:ab] [9:ax] 200 201 3 [10:ax] [9:abc] 300 301 4 [10:abc] [9:abd] 400 401 5 "
     "[10:abd] [9:xbd] 500 501 6 [10:xbd] [9:left] 600 601 7 [10:left] [9:lift] 700 701 8 [10:lift] "
     "[9:lifx] 800 801 9 [10:lifx] [9:rights] 900 901 10 [10:rights] [9:lights] 1000 1001 11 "
     "[10:lights] [9:lightx] 1100 1101 12 [10:lightx] [9:sixtysix] 1200 1201 13 [10:sixtysix] "
     "[9:sixtyfix] 1300 1301 14 [10:sixtyfix] [9:siftyfix] 1400 1401 15 [10:siftyfix] [9:calibrate1] "
     "1500 1501 16 [10:calibrate1] [9:calibrate2] 1600 1601 17 [10:calibrate2] [4:end] 0"},
};

TEST_F(Subroutines, Courses) {
  for (const auto& row : courses) {
    SCOPED_TRACE(row.name);
    Driver d;
    batchtest::RunCourse(row, d);
    EXPECT_TRUE(d.context.subroutineStack.empty());
    EXPECT_TRUE(d.context.callStack.empty());
  }
}

// The line search walks out of the innermost copy through every calling line without popping anything.
TEST_F(Subroutines, LineSearchLeavesNestedCopiesWithoutPopping) {
  Driver d;
  auto& b = d.build;
  b.Sub("a", {}, {}, 10, b.Block({b.Gosub("b", {}, 11)}));
  b.Sub("b", {}, {}, 20, b.Block({b.Gosub("c", {}, 21)}));
  b.Sub("c", {}, {}, 30, b.Block({PrintLine(b, 31, "deep")}));
  ASSERT_TRUE(d.Start(b.Block({b.Gosub("a", {}, 1), PrintLine(b, 2, "back")})));
  d.RunToEnd(7);  // up to and including the line in c
  EXPECT_EQ(d.Trace(), "1 [9:a] 10 11 20 21 30 31 [4:deep] 2");
  EXPECT_EQ(d.context.subroutineStack.size(), 3u);
  EXPECT_EQ(d.context.callStack.size(), 3u);
  d.RunToEnd();
  EXPECT_EQ(d.Trace(), "1 [9:a] 10 11 20 21 30 31 [4:deep] 2 [10:a] [4:back] 0");
}

TEST_F(Subroutines, CheckRejectsUnknownNamesAndWrongCounts) {
  struct Row {
    const char* name;
    int arguments;
    const char* call;
    const char* events;
    const char* errorText;
  } rows[] = {
      {"unknown subroutine", 1, "missing", "", "Paramcount does not match for subroutine missing"},
      {"too many arguments", 2, "s", "[3:Parameter count for subroutine s does not match]",
       "Paramcount does not match for subroutine s"},
      {"too few arguments", 0, "s", "[3:Parameter count for subroutine s does not match]",
       "Paramcount does not match for subroutine s"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Driver d;
    auto& b = d.build;
    b.Sub("s", {"a"}, {}, 10, b.Block({PrintLine(b, 11, "x")}));
    batchtest::Nodes arguments;
    for (int i = 0; i < row.arguments; ++i) arguments.push_back(b.Num(i));
    EXPECT_FALSE(d.context.Check(b.Block({b.Gosub(row.call, arguments, 5)})));
    EXPECT_EQ(d.Trace(), row.events);
    EXPECT_EQ(d.context.errorLine, 5);
    EXPECT_EQ(batchtest::Text(d.context.errorText), row.errorText);
    EXPECT_EQ(d.context.state, cBatchRunContext::stateNew);
  }
}

TEST_F(Subroutines, DeclarationsAndRegistration) {
  Driver d;
  auto& b = d.build;
  cSubroutineNode sub("s");
  EXPECT_EQ(batchtest::Text(sub.AddParameter(cValuePointer(new cVTVar("a", &d.scope)))), "");
  EXPECT_EQ(batchtest::Text(sub.AddLocalVariable(cValuePointer(new cVTVar("a", &d.scope)))),
            "Local variable already existed");
  EXPECT_EQ(batchtest::Text(sub.AddLocalVariable(cValuePointer(new cVTStringVar("s", &d.scope)))),
            "Local variable is not a normal variable");
  EXPECT_EQ(sub.parameters.size(), 1u);
  EXPECT_EQ(sub.variables, &d.scope);

  EXPECT_TRUE(b.Sub("twice", {}, {}, 10, b.Block({PrintLine(b, 11, "first")})));
  EXPECT_FALSE(b.Sub("twice", {}, {}, 20, b.Block({PrintLine(b, 21, "second")}))) << "the first definition stays";
  EXPECT_FALSE(d.context.AddSubroutine("other", b.Block({}))) << "a root that is no subroutine";
  ASSERT_TRUE(d.Start(b.Block({b.Gosub("twice", {}, 1), PrintLine(b, 2, "end")})));
  d.RunToEnd();
  EXPECT_EQ(d.Trace(),
            "[12:Root of subroutine is not a SubroutineNode] 1 [9:twice] 10 11 [4:first] 2 [10:twice] [4:end] 0");
}

// A recursion deeper than the copies kept for the next calls: every level's copy, kept or made afresh in the
// first and in the second run, binds its parameters declared out of the names' order to their own numbers.
// Swapped, the sum would read 23310.
TEST_F(Subroutines, EveryLevelOfADeepRecursionBindsItsOwnParameters) {
  Driver d;
  auto& b = d.build;
  // deep: z a / $t = $t + $z * 100 + $a / if $z > 0 / gosub deep [$z - 1] [$a + 1] / endif / return
  b.Sub("deep", {"z", "a"}, {}, 10,
        b.Block({b.Line(11, b.Assign("t", b.Bin('+', b.Var("t"), b.Bin('+', b.Bin('*', b.Var("z"), b.Num(100)),
                                                                         b.Var("a"))))),
                 b.If(b.Bin('>', b.Var("z"), b.Num(0)), 12,
                      b.Block({b.Gosub("deep", {b.Bin('-', b.Var("z"), b.Num(1)), b.Bin('+', b.Var("a"), b.Num(1))},
                                       13)}))}));
  static_assert(cBatchRunContext::maxSpareCopies < 21);
  ASSERT_TRUE(d.Start(b.Block({b.Gosub("deep", {b.Num(20), b.Num(1)}, 1), b.Line(2, b.Assign("u", b.Num(1)))})));
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    d.RunToEnd();
    EXPECT_EQ(d.Value("t"), "21231");
    EXPECT_TRUE(d.context.subroutineStack.empty());
    d.scope.Reset();
    d.context.Reset();
    d.Predict();
  }
}

// A listener that changes the event it is told and, while it is told event 9, tells one of its own with
// the same text, after which it looks at its event 9 again.
class MeddlingListener : public cBatchEventListener {
 public:
  MeddlingListener(std::vector<std::string>& trace, cBatchRunContext& context) : trace(trace), context(context) {}
  void OnBatchEvent(cBatchEvent& event) override {
    trace.push_back(Entry(event));
    if (event.code == cBatchEvent::subroutineStarted) {
      context.ReportMessage(event.text);
      trace.push_back("then " + Entry(event));
    }
    event.code = 0;
    event.text = "meddled";
  }
  static std::string Entry(const cBatchEvent& event) {
    return "[" + std::to_string(event.code) + ":" + batchtest::Text(event.text) + "]";
  }
  void OnBatchInteraction(cBatchInteraction&) override {}

 private:
  std::vector<std::string>& trace;
  cBatchRunContext& context;
};

// The calls of a loop send their events 9 and 10 to the listener that is there as each is sent: none while
// there is none, every one, with the name, once one is added between two calls or inside one, however the
// listener treats the event it is told. The search that ends the program leaves the last call unreturned.
TEST_F(Subroutines, EventsGoToTheListenerOfTheirMoment) {
  // for $i = 1 to 4 / gosub work $i / next; work: a / $x = $x + $a / return
  auto program = [](TreeBuilder& b) {
    b.Sub("work", {"a"}, {}, 10, b.Block({b.Line(11, b.Assign("x", b.Bin('+', b.Var("x"), b.Var("a"))))}));
    return b.Block({b.For("i", b.Num(1), b.Num(4), 1, b.Block({b.Gosub("work", {b.Var("i")}, 2)}))});
  };
  struct Row {
    const char* name;
    int runsWithout;  // runs before the listener is there
    int runsWith;     // runs with it, after which it goes again (all: to the end)
    bool meddles;
    const char* trace;
  } rows[] = {
      {"there throughout", 0, 1000, false,
       "1 2 [9:work] 10 11 1 [10:work] 2 [9:work] 10 11 1 [10:work] 2 [9:work] 10 11 1 [10:work] 2 [9:work] 10 "
       "11 0"},
      {"added inside a call", 4, 1000, false,
       "1 2 10 11 1 [10:work] 2 [9:work] 10 11 1 [10:work] 2 [9:work] 10 11 1 [10:work] 2 [9:work] 10 11 0"},
      {"added between two calls, gone inside the next", 5, 2, false,
       "1 2 10 11 1 2 [9:work] 10 11 1 2 10 11 1 2 10 11 0"},
      {"changing what it is told and telling its own", 0, 1000, true,
       "1 2 [9:work] [3:work] then [9:work] 10 11 1 [10:work] 2 [9:work] [3:work] then [9:work] 10 11 1 [10:work] "
       "2 [9:work] [3:work] then [9:work] 10 11 1 [10:work] 2 [9:work] [3:work] then [9:work] 10 11 0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Driver d;
    MeddlingListener meddling(d.trace, d.context);
    cBatchEventListener* listener = row.meddles ? static_cast<cBatchEventListener*>(&meddling) : &d.listener;
    d.context.eventListener = row.runsWithout > 0 ? nullptr : listener;
    ASSERT_TRUE(d.Start(program(d.build)));
    d.RunToEnd(row.runsWithout);
    d.context.eventListener = listener;
    d.RunToEnd(row.runsWith);
    d.context.eventListener = nullptr;
    d.RunToEnd();
    EXPECT_EQ(d.Trace(), row.trace);
    EXPECT_EQ(d.Value("x"), "10");
  }
}

// A runaway recursion must end the run with a message instead of cloning trees until memory runs out.
TEST_F(Subroutines, RunawayRecursionStopsAtTheDepthBound) {
  Driver d;
  auto& b = d.build;
  b.Sub("forever", {}, {}, 10, b.Block({b.Gosub("forever", {}, 11)}));
  ASSERT_TRUE(d.Start(b.Block({b.Gosub("forever", {}, 1)})));
  d.trace.clear();
  int runs = d.RunToEnd(3 * static_cast<int>(cBatchRunContext::maxCallDepth) + 10);
  EXPECT_LT(runs, 3 * static_cast<int>(cBatchRunContext::maxCallDepth) + 10) << "the run ended by itself";
  ASSERT_GE(d.trace.size(), 2u);
  EXPECT_EQ(d.trace[d.trace.size() - 2], "11");
  EXPECT_EQ(d.trace.back(), "run false");
  std::string error = "[12:Subroutine calls nested deeper than 10000 in forever; the program stops]";
  EXPECT_EQ(std::count(d.trace.begin(), d.trace.end(), error), 1);
  EXPECT_EQ(d.context.subroutineStack.size(), cBatchRunContext::maxCallDepth);
  d.context.Reset();
  EXPECT_TRUE(d.context.subroutineStack.empty());
}

}  // namespace subroutines_test
