// The step protocol and the run context, driven as the engine drives them: the course of every control
// statement line by line, the line search's bounds, the run states and the state dump.
#include "tests/batch/coursetable.h"
#include "tests/core/busfakes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace interpreter_test {

using batchtest::Course;
using batchtest::Driver;
using batchtest::IncLine;
using batchtest::PrintLine;
using batchtest::PrintVarLine;
using batchtest::TreeBuilder;

// Drives the interpreter on trees built by hand, without the parser, so that line numbers and tree
// shape are set by the test itself. Control alternates between two steps: a search predicts the
// next line number, then a Run executes up to the end of that line. The table of courses checks
// this cycle through the recorded trace, where bare numbers are predictions and 0 is the end. The
// later tests call the context and single nodes directly to check run states, reset, the search
// bound, cloning and the state dump.
class Interpreter : public bustest::BusTest {};

// if $x = 1 / print one / elseif $x = 2 / print two / elseif $x = 2 / print again / else / print other / endif
cNodePointer ElseIfChain(TreeBuilder& b, int32_t x) {
  // Makes a new condition node on every call, so no two branches share one.
  auto is = [&](int32_t v) {
    return b.Bin('=', b.Var("x"), b.Num(v));
  };
  return b.Block({b.Line(1, b.Assign("x", b.Num(x))),
                  b.If(is(1), 2, b.Block({PrintLine(b, 3, "one")}),
                       b.If(is(2), 4, b.Block({PrintLine(b, 5, "two")}),
                            b.If(is(2), 6, b.Block({PrintLine(b, 7, "again")}), b.Block({PrintLine(b, 9, "other")})))),
                  PrintLine(b, 11, "after")});
}

// Each row holds a name, a function that builds the tree, the expected trace and, where needed,
// the final variables and a limit on the runs. The tree is built from the row's function and not
// stored in the table, because it needs the builder that is passed in.
const Course courses[] = {
    {"if with a true condition runs its body",
     [](TreeBuilder& b) {
       return b.Block({b.Line(1, b.Assign("x", b.Num(1))),
                       b.If(b.Bin('=', b.Var("x"), b.Num(1)), 2, b.Block({PrintLine(b, 3, "yes")})),
                       PrintLine(b, 5, "after")});
     },
     "1 2 3 [4:yes] 5 [4:after] 0"},
    {"if with a false condition and no else goes on after endif",
     [](TreeBuilder& b) {
       return b.Block({b.Line(1, b.Assign("x", b.Num(0))),
                       b.If(b.Bin('=', b.Var("x"), b.Num(1)), 2, b.Block({PrintLine(b, 3, "yes")})),
                       PrintLine(b, 5, "after")});
     },
     "1 2 5 [4:after] 0"},
    {"if with a false condition runs its else block",
     [](TreeBuilder& b) {
       return b.Block({b.If(b.Num(0), 1, b.Block({PrintLine(b, 2, "yes")}), b.Block({PrintLine(b, 4, "no")})),
                       PrintLine(b, 6, "after")});
     },
     "1 4 [4:no] 6 [4:after] 0"},
    {"else-if chain runs only the first branch that holds", [](TreeBuilder& b) { return ElseIfChain(b, 2); },
     "1 2 4 5 [4:two] 11 [4:after] 0"},
    {"else-if chain with no branch holding runs else", [](TreeBuilder& b) { return ElseIfChain(b, 3); },
     "1 2 4 6 9 [4:other] 11 [4:after] 0"},
    {"else-if chain with the first branch holding", [](TreeBuilder& b) { return ElseIfChain(b, 1); },
     "1 2 3 [4:one] 11 [4:after] 0"},
    {"empty if body",
     [](TreeBuilder& b) {
       return b.Block({b.If(b.Num(1), 1, {}), PrintLine(b, 3, "after")});
     },
     "1 3 [4:after] 0"},
    {"while shows its line before every test",
     [](TreeBuilder& b) {
       return b.Block({b.Line(1, b.Assign("n", b.Num(0))),
                       b.While(b.Bin('<', b.Var("n"), b.Num(3)), 2, b.Block({IncLine(b, 3, "n")})),
                       PrintLine(b, 5, "done")});
     },
     "1 2 3 2 3 2 3 2 5 [4:done] 0",
     {{"n", "3"}}},
    {"while over the literal 0 never runs its body",
     [](TreeBuilder& b) {
       return b.Block({b.While(b.Num(0), 1, b.Block({PrintLine(b, 2, "body")})), PrintLine(b, 4, "after")});
     },
     "1 4 [4:after] 0"},
    {"while over a variable without value skips its body",
     [](TreeBuilder& b) {
       // NoValue does here what 1 / 0 does in a source text: the variable is assigned but has no
       // value, and the loop treats that as not true.
       return b.Block({b.Line(1, b.Assign("v", b.NoValue())),
                       b.While(b.Var("v"), 2, b.Block({PrintLine(b, 3, "body")})), PrintLine(b, 5, "after")});
     },
     "1 2 5 [4:after] 0"},
    {"wait whose condition holds takes one run",
     [](TreeBuilder& b) {
       return b.Block(
           {b.Line(1, b.Assign("x", b.Num(1))), b.Wait(b.Bin('=', b.Var("x"), b.Num(1)), 2), PrintLine(b, 3, "after")});
     },
     "1 2 3 [4:after] 0"},
    {"wait whose condition fails re-tests once per run",
     [](TreeBuilder& b) {
       // Nothing ever sets x, so the wait would go on without end. The limit of 3 runs gives four
       // numbers, one from the start and one after each run.
       return b.Block({b.Wait(b.Var("x"), 1), PrintLine(b, 2, "after")});
     },
     "1 1 1 1",
     {},
     3},
    {"do-until runs the body first and tests on the until line",
     [](TreeBuilder& b) {
       return b.Block(
           {b.Line(1, b.Assign("n", b.Num(0))),
            b.DoUntil(b.Block({IncLine(b, 3, "n")}), b.Bin(batchop::greaterOrEqual, b.Var("n"), b.Num(3)), 4),
            PrintLine(b, 5, "after")});
     },
     "1 3 4 3 4 3 4 5 [4:after] 0",
     {{"n", "3"}}},
    {"do-until 1 runs the body exactly once",
     [](TreeBuilder& b) {
       return b.Block({b.DoUntil(b.Block({IncLine(b, 2, "n")}), b.Num(1), 3), PrintLine(b, 4, "after")});
     },
     "2 3 4 [4:after] 0",
     {{"n", "1"}}},
    {"do-until with an empty body starts with its condition",
     [](TreeBuilder& b) {
       // With no body to enter, the until line is the first line that the search can find.
       return b.Block({b.DoUntil({}, b.Num(1), 2), PrintLine(b, 3, "after")});
     },
     "2 3 [4:after] 0"},
    {"do-until over a variable without value repeats",
     [](TreeBuilder& b) {
       return b.Block({b.Line(1, b.Assign("v", b.NoValue())), b.DoUntil(b.Block({IncLine(b, 3, "c")}), b.Var("v"), 4)});
     },
     "1 3 4 3 4 3 4",
     {{"c", "3"}},
     6},
    {"for 1 to 3 ends with the variable at 3",
     [](TreeBuilder& b) {
       return b.Block(
           {b.For("i", b.Num(1), b.Num(3), 1, b.Block({PrintVarLine(b, 2, "i")})), PrintLine(b, 4, "after")});
     },
     "1 2 [4:1] 1 2 [4:2] 1 2 [4:3] 4 [4:after] 0",
     {{"i", "3"}}},
    {"for 1 to 9 step 3 ends with the value that failed the test",
     [](TreeBuilder& b) {
       return b.Block(
           {b.For("i", b.Num(1), b.Num(9), 1, b.Block({PrintVarLine(b, 2, "i")}), b.Num(3)), PrintLine(b, 4, "after")});
     },
     "1 2 [4:1] 1 2 [4:4] 1 2 [4:7] 1 4 [4:after] 0",
     {{"i", "10"}}},
    {"for 5 to 1 makes no pass",
     [](TreeBuilder& b) {
       return b.Block(
           {b.For("i", b.Num(5), b.Num(1), 1, b.Block({PrintVarLine(b, 2, "i")})), PrintLine(b, 4, "after")});
     },
     "1 4 [4:after] 0",
     {{"i", "5"}}},
    {"for 3 downto 1",
     [](TreeBuilder& b) {
       // Empty braces leave the step out, and the final true makes the loop count down.
       return b.Block({b.For("i", b.Num(3), b.Num(1), 1, b.Block({PrintVarLine(b, 2, "i")}), {}, true)});
     },
     "1 2 [4:3] 1 2 [4:2] 1 2 [4:1] 0",
     {{"i", "1"}}},
    {"for with an empty body re-tests once per run",
     [](TreeBuilder& b) {
       return b.Block({b.For("i", b.Num(1), b.Num(3), 1, {}), PrintLine(b, 3, "after")});
     },
     "1 1 1 3 [4:after] 0",
     {{"i", "3"}}},
    {"nested loops re-arm the inner loop on every outer pass",
     [](TreeBuilder& b) {
       // The inner loop is finished when the outer one starts its second pass, so it has to be
       // made ready again and begin at 1. If it stayed finished, count would end at 2 and not at
       // 4.
       return b.Block({b.For("i", b.Num(1), b.Num(2), 1,
                             b.Block({b.For("j", b.Num(1), b.Num(2), 2, b.Block({IncLine(b, 3, "count")}))}))});
     },
     "1 2 3 2 3 1 2 3 2 3 0",
     {{"count", "4"}, {"i", "2"}, {"j", "2"}}},
};

TEST_F(Interpreter, CoursesLineByLine) { batchtest::RunCourses(courses); }

TEST_F(Interpreter, WaitReturnsAtOnceAndGoesOnWhenTheConditionComesTrue) {
  Driver d;
  auto& b = d.build;
  ASSERT_TRUE(d.Start(b.Block({b.Wait(b.Var("ready"), 1), PrintLine(b, 2, "after")})));
  d.RunToEnd(3);
  d.scope.SetNumericValue(cVTVar("ready", &d.scope), cNumber(1, 0));
  d.RunToEnd();
  EXPECT_EQ(d.Trace(), "1 1 1 1 2 [4:after] 0");
}

TEST_F(Interpreter, RunStates) {
  Driver d;
  auto& b = d.build;
  cNodePointer root = b.Block({PrintLine(b, 1, "one"), PrintLine(b, 2, "two")});
  // Search and Run have to alternate, and this test breaks the order in both directions. A Run
  // without a preceding search returns false and leaves the trace alone, while a search out of
  // turn reports event 12 and answers 0.
  EXPECT_FALSE(d.context.Run()) << "a new context refuses to run";
  EXPECT_EQ(d.context.GetNextLineNr(), 0);
  ASSERT_TRUE(d.Start(root));
  EXPECT_TRUE(d.context.Run());
  EXPECT_FALSE(d.context.Run()) << "a second Run without a line search";
  d.Predict();
  EXPECT_EQ(d.context.GetNextLineNr(), 0) << "a second search without a Run";
  EXPECT_TRUE(d.context.Run());
  d.Predict();
  EXPECT_EQ(d.context.state, cBatchRunContext::stateRunAllowed) << "the end leaves the run allowed";
  EXPECT_FALSE(d.context.Run()) << "the last Run finishes the tree";
  EXPECT_EQ(d.context.current, nullptr);
  EXPECT_FALSE(d.context.Run()) << "nothing left to do";
  EXPECT_EQ(d.Trace(),
            "[12:GetNextLineNr called in wrong state] 1 [4:one] 2 "
            "[12:GetNextLineNr called in wrong state] [4:two] 0");
}

TEST_F(Interpreter, CheckOfAnEmptyTreeFailsSilently) {
  Driver d;
  // The failure is told by the return value alone: no event is raised.
  EXPECT_FALSE(d.context.Check(cNodePointer()));
  EXPECT_TRUE(d.trace.empty());
}

TEST_F(Interpreter, ResetStartsAgainAtTheFirstLine) {
  Driver d;
  auto& b = d.build;
  ASSERT_TRUE(d.Start(b.Block({b.While(b.Num(1), 1, b.Block({IncLine(b, 2, "n")}))})));
  d.RunToEnd(3);
  d.context.Reset();
  d.Predict();
  d.RunToEnd(1);
  EXPECT_EQ(d.Trace(), "1 2 1 2 1 2");
}

// The line search keeps its way through the tree for the next search; a tree that gains a line is searched
// anew.
TEST_F(Interpreter, LineAddedAfterASearchIsFound) {
  Driver d;
  auto& b = d.build;
  cNodePointer root = b.Block({IncLine(b, 1, "n"), IncLine(b, 2, "n")});
  ASSERT_TRUE(d.Start(root));
  d.RunToEnd();
  AsInner(root.Get())->AddChild(IncLine(b, 3, "n"));
  ASSERT_TRUE(d.Start(root));
  d.RunToEnd();
  EXPECT_EQ(d.Trace(), "1 2 0 1 2 3 0");
  // The second start keeps the variables: two increments from the first course and three from the
  // second make 5.
  EXPECT_EQ(d.Value("n"), "5");
}

// Zero is the engine's normal end: a search that gives up must say so before it answers 0.
TEST_F(Interpreter, LineSearchBoundIsReportedNotTakenAsTheEnd) {
  struct Row {
    const char* name;
    int leaves;
    const char* trace;
  } rows[] = {
      {"a program without lines ends normally", 10, "0"},
      {"a search beyond the node bound reports", cBatchRunContext::maxSearchNodes / 2 + 1,
       "[12:No next line found within 100000 nodes; the program stops] 0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Driver d;
    batchtest::Nodes leaves(row.leaves);
    for (auto& leaf : leaves) leaf = d.build.Empty();
    ASSERT_TRUE(d.Start(d.build.Block(leaves)));
    EXPECT_EQ(d.Trace(), row.trace);
  }
}

TEST_F(Interpreter, StepProtocolOfPlainNodes) {
  Driver d;
  auto& b = d.build;
  cNodePointer empty = b.Container({});
  cNodePointer holder = b.Container({empty, b.Num(5), b.End(7)});
  cNode* next = nullptr;
  // Step returns true when the search or run may go on, and passes the node to visit next through
  // its second argument. For a finished node that is the parent.
  EXPECT_TRUE(empty->Step(d.context, next)) << "an inner node without children finishes in its first step";
  EXPECT_EQ(next, holder.Get());
  EXPECT_TRUE(empty->IsDone());

  // The tag selects a copy of the whole tree instead of a second reference to the same nodes. The
  // copy's children must point to the copy as their parent, or stepping through it would lead back
  // into the original.
  cNodePointer copy(holder, cNodePointer::CloneTree{});
  auto copied = static_cast<cInnerNode*>(copy.Get());
  EXPECT_TRUE(copied->children[0]->IsDone()) << "a clone keeps the flags";
  EXPECT_EQ(copied->children[0]->parent, copy.Get());
  // A clone is a new object with a single owner, even when it is made from another clone.
  EXPECT_EQ(copied->children[1]->value.Get()->Clone()->Clone().UseCount(), 1);
  copy->SetDoneRecursive(false);
  EXPECT_FALSE(copied->children[0]->IsDone());
  EXPECT_TRUE(empty->IsDone()) << "the original is untouched";

  cNode* lineEnd = copied->children[2].Get();
  // False ends the current run, but next is still set to the parent so that the following search
  // knows where to go on.
  EXPECT_FALSE(lineEnd->Step(d.context, next)) << "a line end ends the run";
  EXPECT_EQ(next, copy.Get());

  std::ostringstream out;
  out << cNodePointer();
  EXPECT_EQ(out.str(), "NULL");
}

// Reads a file below the test source directory. If it can't be opened the result is an empty
// string, so the comparison in the caller fails and not this function.
std::string Fixture(const char* name) {
  std::ifstream in(std::string(QV_TEST_SOURCE_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(Interpreter, DumpStateWithARunningSubroutine) {
  Driver d;
  auto& b = d.build;
  ASSERT_TRUE(b.Sub("twice", {"a"}, {"t"}, 10,
                    b.Block({b.Line(11, b.Assign("t", b.Bin('*', b.Var("a"), b.Num(2)))), PrintVarLine(b, 12, "t")})));
  cNodePointer root = b.Block({b.Line(1, b.Assign("x", b.Num(25, 1))), b.Gosub("twice", {b.Var("x")}, 2)});
  ASSERT_TRUE(d.Start(root));
  d.RunToEnd(3);  // x = 2.5, the gosub line, the header line
  std::ostringstream out;
  d.context.DumpState(out);
  EXPECT_EQ(out.str(), Fixture("dumpstate_expected.txt"));

  // The counterpart without a call: the heading of the subroutine stack is printed even when
  // nothing follows it.
  Driver plain;
  ASSERT_TRUE(plain.Start(plain.build.Block({PrintLine(plain.build, 1, "x")})));
  std::ostringstream main;
  plain.context.DumpState(main);
  EXPECT_EQ(main.str(),
            "Inner node - empty\n"
            "  Inner node - empty\n"
            "    action node: print - empty\n"
            "      string node - empty\n"
            "        Node - x\n"
            "    Line end node (1) - empty\n"
            "\n"
            "Subroutine stack:\n");
}

}  // namespace interpreter_test
