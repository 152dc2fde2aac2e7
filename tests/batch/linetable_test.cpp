// The loops' line tables against the tree walk they stand in for: a program of loops, branches, calls and
// errors keeps the course, dumps and values recorded from the tree walk alone, and at every step of many
// programs the whole step state (done flags, cursors, phases, the current node, the search's last node) is
// the same with the tables as without them.
#include "tests/batch/coursetable.h"
#include "tests/batch/parsertest.h"
#include "tests/core/busfakes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace linetable_test {

using batchtest::Driver;
using batchtest::Nodes;
using batchtest::SourceDriver;

class LineTable : public bustest::BusTest {};

std::string Fixture(const char* name) {
  std::ifstream in(std::string(QV_TEST_SOURCE_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Loops of every form with plain bodies, an if and a call inside a loop, loops inside a subroutine called
// from a loop, a for whose last pass comes from its step and a loop that never runs.
const char* const mixedProgram =
    "$i = 0\n"                    // 1
    "$s = 0\n"                    // 2
    "while $i < 4\n"              // 3
    "$i = $i + 1\n"               // 4
    "$s = $s + $i * 2\n"          // 5
    "wend\n"                      // 6
    "$n = 3\n"                    // 7
    "do\n"                        // 8
    "$n = $n - 1\n"               // 9
    "until $n <= 0\n"             // 10
    "for $k = 1 to 7 step 3\n"    // 11
    "$s = $s + $k\n"              // 12
    "next\n"                      // 13
    "for $k = 3 downto 1\n"       // 14
    "$s = $s - $k\n"              // 15
    "next\n"                      // 16
    "$k = 0\n"                    // 17
    "while $k < 3\n"              // 18
    "if $k = 1\n"                 // 19
    "print \"one $s\"\n"          // 20
    "else\n"                      // 21
    "$s = $s * 2\n"               // 22
    "endif\n"                     // 23
    "gosub add $k\n"              // 24
    "$k = $k + 1\n"               // 25
    "wend\n"                      // 26
    "while 0\n"                   // 27
    "$s = 0\n"                    // 28
    "wend\n"                      // 29
    "for $k = 1 to 1\n"           // 30
    "next\n"                      // 31
    "print \"s=$s k=$k n=$n\"\n"  // 32
    "\n\n\n\n\n\n\n"              // 33-39
    "add: $a\n"                   // 40
    "local $j\n"                  // 41
    "for $j = 1 to 2\n"           // 42
    "$s = $s + $a * $j\n"         // 43
    "next\n"                      // 44
    "do\n"                        // 45
    "$j = $j - 1\n"               // 46
    "until $j < 0\n"              // 47
    "return\n";                   // 48

TEST_F(LineTable, CourseOfLoopsBranchesAndCalls) {
  SourceDriver d;
  ASSERT_TRUE(d.Start(mixedProgram)) << d.Trace();
  d.RunToEnd(48);  // inside the second call, in the subroutine's do-until
  std::ostringstream inside;
  d.compiled.program->runContext.DumpState(inside);
  d.RunToEnd(400);
  EXPECT_EQ(d.Trace(),
            "1 2 3 4 5 3 4 5 3 4 5 3 4 5 3 7 9 10 9 10 9 10 11 12 11 12 11 12 14 15 14 15 14 15 17 18 19 22 "
            "24 [9:add] 40 42 43 42 43 46 47 46 47 46 47 25 [10:add] 18 19 20 [4:one 52] 24 [9:add] 40 42 43 "
            "42 43 46 47 46 47 46 47 25 [10:add] 18 19 22 24 [9:add] 40 42 43 42 43 46 47 46 47 46 47 25 "
            "[10:add] 18 27 30 32 [4:s=116 k=1 n=0] 0");
  EXPECT_EQ(d.Value("s"), "116");
  EXPECT_EQ(inside.str(), Fixture("linetable_course_dump.txt"));
}

// A loop whose body fails in every pass, and the state dump taken inside a loop's body.
TEST_F(LineTable, ErrorsAndDumpInsideALoop) {
  Driver d;
  auto& b = d.build;
  cNodePointer root = b.Block({b.Line(1, b.Assign("x", b.Num(7))),
                               b.While(b.Bin('<', b.Var("i"), b.Num(2)), 2,
                                       b.Block({b.Line(3, b.Assign("i", b.Bin('+', b.Var("i"), b.Num(1)))),
                                                b.Line(4, b.Assign("x", b.Bin('+', b.Str("a"), b.Num(1))))})),
                               b.DoUntil(b.Block({b.Line(6, b.Assign("x", b.Bin('*', b.Var("x"), b.Num(3))))}),
                                         b.Bin('>', b.Var("x"), b.Num(100)), 7)});
  ASSERT_TRUE(d.Start(root));
  d.RunToEnd(5);
  std::ostringstream inside;
  d.context.DumpState(inside);
  d.RunToEnd(100);
  EXPECT_EQ(d.Trace(),
            "1 2 3 4 [12:error evaluating bin op node] 2 3 4 [12:error evaluating bin op node] 2 6 7 6 7 6 7 "
            "0");
  EXPECT_EQ(d.Value("x"), "189");
  EXPECT_EQ(inside.str(), Fixture("linetable_error_dump.txt"));
}

// The step state of every node as a text: its place in the tree, done flag, cursor and phases, then where the
// context stands and where its last search stopped.
class StepState {
 public:
  // The tree is read as the context's own steps read it: with the state that a table kept aside written back.
  explicit StepState(cBatchRunContext& context) {
    context.Settle();
    Walk(context.root.Get(), "main");
    for (const auto& [name, subroutine] : context.subroutines) Walk(subroutine.Get(), "sub " + Text(name));
    for (size_t i = 0; i < context.subroutineStack.size(); ++i)
      Walk(context.subroutineStack[i].Get(), "stack " + std::to_string(i));
    text << "current " << Place(context.current) << ", last visited " << Place(context.lastVisited) << ", state "
         << context.state << ", calls " << context.callStack.size();
  }
  std::string Text() const { return text.str(); }

 private:
  static std::string Text(const wxString& s) { return s.utf8_string(); }
  std::string Place(const cNode* node) const {
    auto it = places.find(node);
    return node == nullptr ? "none" : it != places.end() ? it->second : "elsewhere";
  }
  void Walk(const cNode* node, const std::string& place) {
    if (node == nullptr) return;
    places.emplace(node, place);
    text << place << ": " << static_cast<int>(node->Kind()) << (node->done ? " done" : "");
    auto inner = dynamic_cast<const cInnerNode*>(node);
    if (inner != nullptr) text << " cursor " << inner->StepCursor();
    if (auto cond = dynamic_cast<const cCondNode*>(node)) text << " phase " << cond->phase;
    if (auto loop = dynamic_cast<const cForNode*>(node)) text << (loop->initDone ? " init done" : "");
    if (auto call = dynamic_cast<const cGosubNode*>(node)) text << (call->called ? " called" : "");
    if (auto sub = dynamic_cast<const cSubroutineNode*>(node)) text << " call state " << sub->callState;
    auto timeSwitch = dynamic_cast<const cSwitchNode*>(node);
    if (timeSwitch != nullptr) text << " switch " << timeSwitch->phase << "/" << timeSwitch->selectedCase;
    text << "\n";
    if (inner == nullptr) return;
    for (size_t i = 0; i < inner->children.size(); ++i) Walk(inner->children[i].Get(), place + "." + std::to_string(i));
    if (timeSwitch != nullptr)
      for (size_t i = 0; i < timeSwitch->cases.size(); ++i)
        Walk(timeSwitch->cases[i].Get(), place + " case " + std::to_string(i));
  }

  std::map<const cNode*, std::string> places;
  std::ostringstream text;
};

// A change that the engine's windows, its HTTP exec or DDE make between two runs: a variable set from
// outside, by name, before the given run.
struct OutsideChange {
  int beforeRun;
  const char* name;
  cNumber value;
};

// Two copies of the program, one walking the tree at every step: after each search and each run the lines,
// the results, the whole step state and the dump with every value agree. Halfway, both start again from a
// reset; the outside changes reach both copies alike.
// Something that the engine does to one copy between two steps: at point 2 * run before that run, after its
// search, and at 2 * run + 1 after it, before the next search.
using Interruption = std::function<void(SourceDriver&, int point)>;

// With lookEvery above 1 the step states and dumps are compared only on every lookEvery-th run (and where
// the interruption looks), so that the tables' passes go on for a while unlooked at; the courses always.
void CompareWithTheTreeWalk(const char* source, int maxRuns = 300, const std::vector<OutsideChange>& outside = {},
                            const Interruption& interrupt = {}, int lookEvery = 1) {
  SCOPED_TRACE(source);
  SourceDriver tables, walk;
  walk.listener.yesNo = tables.listener.yesNo = {1, 0};
  ASSERT_TRUE(tables.Start(source)) << tables.Trace();
  walk.compiled = batchtest::Compile(source, &walk.handler, &walk.listener);
  cBatchRunContext& walking = walk.compiled.program->runContext;
  cBatchRunContext& tabled = tables.compiled.program->runContext;
  walking.lineTables = false;
  walk.compiled.program->Reset();
  walk.Predict();
  auto compare = [&](const char* after, int run) {
    ASSERT_EQ(tables.Trace(), walk.Trace()) << after << " " << run;
    if (run % lookEvery != 0) return;
    ASSERT_EQ(StepState(tabled).Text(), StepState(walking).Text()) << after << " " << run;
    std::ostringstream tabledDump, walkingDump;
    tabled.DumpState(tabledDump);
    walking.DumpState(walkingDump);
    ASSERT_EQ(tabledDump.str(), walkingDump.str()) << after << " " << run;
  };
  compare("start", 0);
  for (int run = 0; run < maxRuns && walk.line != 0; ++run) {
    for (const OutsideChange& change : outside) {
      if (change.beforeRun != run) continue;
      tables.compiled.program->variables.SetValueByName(change.name, change.value);
      walk.compiled.program->variables.SetValueByName(change.name, change.value);
    }
    if (run == maxRuns / 2) {
      tables.compiled.program->Reset();
      walk.compiled.program->Reset();
      tables.Predict();
      walk.Predict();
      compare("reset", run);
    }
    if (interrupt) {
      interrupt(tables, 2 * run);
      interrupt(walk, 2 * run);
      compare("interruption", run);
      if (walk.line == 0) break;
    }
    ASSERT_EQ(tabled.Run(), walking.Run()) << run;
    compare("run", run);
    if (interrupt) {
      interrupt(tables, 2 * run + 1);
      interrupt(walk, 2 * run + 1);
      compare("interruption after", run);
    }
    tables.Predict();
    walk.Predict();
    compare("search", run);
  }
  std::ostringstream tabledDump, walkingDump;
  tabled.DumpState(tabledDump);
  walking.DumpState(walkingDump);
  EXPECT_EQ(tabledDump.str(), walkingDump.str());
}

TEST_F(LineTable, StepStateAsTheTreeWalkLeavesIt) {
  const char* const programs[] = {
      mixedProgram,
      "$i = 0\nwhile $i < 3\n$i = $i + 1\nwend\n",
      "$i = 0\nwhile $i < 3\n$i = $i + 1\n$j = $j + $i\n$k = $j * 2\nwend\nprint \"$k\"\n",
      "$n = 0\ndo\n$n = $n + 1\nuntil $n >= 3\ndo\n$n = $n - 1\n$m = $n\nuntil 1\n",
      "for $i = 1 to 3\n$x = $x + $i\nnext\nfor $i = 9 downto 1 step 4\n$x = $x - $i\n$y = $i\nnext\n",
      "for $i = 5 to 1\n$x = 1\nnext\nfor $i = 1 to 9 step 3\n$x = $i\nnext\nfor $i = 1 to 3\nnext\n",
      "$v = 1 / 0\nwhile $v\n$x = 1\nwend\ndo\n$c = $c + 1\nuntil $v\n",
      "while 0\n$x = 1\nwend\nwhile $i < 2\nwhile $j < 2\n$j = $j + 1\nwend\n$j = 0\n$i = $i + 1\nwend\n",
      "for $i = 1 to 2\nfor $j = 1 to 2\n$c = $c + 1\nnext\nnext\n$k = 0\ndo\n$k = $k + 1\n"
      "if $k = 2\nprint \"two\"\nendif\nuntil $k >= 3\n",
      "$k = 0\nwhile $k < 3\ngosub body $k\n$k = $k + 1\nwend\n\n\n\n\n\n\n"
      "body: $a\nlocal $l\nwhile $l < $a\n$l = $l + 1\nwend\nfor $m = 1 to $a\n$s = $s + $m\nnext\nreturn\n",
      "$k = 0\nwhile $k < 4\n$k = $k + 1\ninc $j\nwend\nwait $k = 4\ninput YN $y \"y?\"\n",
  };
  for (const char* program : programs) CompareWithTheTreeWalk(program);
}

// Subroutines whose blocks are lines of plain statements, called from loops, from each other and
// recursively; one whose block also holds a loop and a call, one whose first line is no plain line.
TEST_F(LineTable, SubroutineBlocksAsTheTreeWalkLeavesThem) {
  const char* const programs[] = {
      "for $i = 1 to 3\ngosub work $i 2\nnext\ngosub down 3\nprint \"$r\"\n\n\n\n"
      "work: $a $b\nlocal $l\n$l = $a + $b\n$l = $l * $a\n$r = $r + $l\n$l = $l / 4\nreturn\n"
      "down: $n\nif $n > 0\n$r = $r + $n\ngosub down [$n - 1]\n$r = $r - 1\nendif\nreturn\n",
      "$k = 0\nwhile $k < 3\ngosub outer $k\n$k = $k + 1\nwend\n\n\n\n\n\n"
      "outer: $p\nlocal $q\n$q = $p * 2\ngosub inner $q\n$q = $q + $s\nfor $m = 1 to 2\n$s = $s + $m\nnext\n"
      "$s = $s - $q\nreturn\n"
      "inner: $v\n$s = $s + $v\n$t = $s % 3\nreturn\n",
      "gosub first 1\ngosub first 2\n\n\nfirst: $a\nprint \"in $a\"\n$b = $a + 1\n$c = $b * $b\nreturn\n",
      "gosub empty\ngosub noargs\n$x = 1\n\n\nempty:\nreturn\nnoargs:\n$y = $y + 1\n$y = $y * 3\nreturn\n",
      // Returns from a plain last line into each kind of caller: the last and a middle line of a for's,
      // while's and do's body, a call that is the subroutine's own last line, and a recursion whose every
      // level returns from a plain line into the one above.
      "for $i = 1 to 3\n$x = $x + 1\ngosub two $i\nnext\nwhile $j < 2\ngosub two $j\n$j = $j + 1\nwend\n"
      "do\ngosub two $x\n$x = $x - 2\nuntil $x <= 0\ngosub relay 5\n\n\n"
      "two: $a\n$s = $s + $a\n$s = $s * 2\nreturn\n"
      "relay: $r\n$s = $s - $r\ngosub two $r\nreturn\n",
      "gosub down 4\nprint \"$t\"\n\n\ndown: $n\nlocal $m\n$m = $n - 1\nif $m >= 0\ngosub down $m\nendif\n"
      "$t = $t * 10 + $n\n$m = $m * 2\nreturn\n",
      // Calls without arguments and with an argument the walk evaluates, first and last in a loop's body.
      "while $w < 3\ngosub bare\ngosub two [$w * 2]\n$w = $w + 1\ngosub bare\nwend\n\n\n"
      "bare:\n$s = $s + 1\nreturn\ntwo: $a\n$s = $s + $a\n$s = $s * 2\nreturn\n",
      // Calls one after the other in a loop's body, the second the body's last entry, and a call from a
      // subroutine's middle line followed by another call.
      "while $w < 3\ngosub two $w\ngosub two 5\n$w = $w + 1\ngosub pair $w\nwend\n\n\n"
      "two: $a\n$s = $s + $a\nreturn\npair: $p\n$s = $s - 1\ngosub two $p\ngosub two 1\n$s = $s * 2\nreturn\n",
      // A block of lines alone whose middle lines give no value and decimals, which the lists pass the
      // general way, on every call: each line is re-armed for the next call as the walk leaves it.
      "for $i = 1 to 3\ngosub odd $i\nnext\n\n\nodd: $a\n$s = $s + $a\n$t = $a / $zero\n$u = $t + $a / 3\n"
      "$s = $s * 2 + $u\nreturn\n",
      // A stop on a subroutine's line: the program ends with the call still open.
      "for $i = 1 to 3\ngosub halt $i\nnext\n\n\nhalt: $a\n$s = $s + $a\nif $a = 2\nstop\nendif\n$s = $s * 3\n"
      "return\n",
  };
  for (const char* program : programs) CompareWithTheTreeWalk(program);
  // Both copies start again from a reset in the middle of a call, on each line of the subroutine in turn.
  const char* const called = "for $i = 1 to 9\ngosub two $i\nnext\n\n\ntwo: $a\n$s = $s + $a\n$s = $s * 2\nreturn\n";
  for (int runs = 8; runs < 16; ++runs) CompareWithTheTreeWalk(called, runs);
}

// Errors on a subroutine's lines that the table runs, on a middle and on the last line of its block of
// lines alone: each is told while its line runs, and the line, the call and the loop go on as the walk
// goes on, with the same step state, trace and dump after every search and run.
TEST_F(LineTable, ErrorsOnASubroutinesLinesAsTheTreeWalk) {
  auto build = [](Driver& d) {
    auto& b = d.build;
    b.Sub("bad", {"a"}, {}, 10,
          b.Block({b.Line(11, b.Assign("s", b.Bin('+', b.Var("s"), b.Var("a")))),
                   b.Line(12, b.Assign("t", b.Bin('+', b.Str("x"), b.Var("a")))),
                   b.Line(13, b.Assign("s", b.Bin('*', b.Var("s"), b.Num(2)))),
                   b.Line(14, b.Assign("u", b.Bin('*', b.Str("y"), b.Var("s"))))}));
    return b.Block({b.For("i", b.Num(1), b.Num(2), 1, b.Block({b.Gosub("bad", {b.Var("i")}, 2)}))});
  };
  Driver tables, walk;
  walk.context.lineTables = false;
  ASSERT_TRUE(tables.Start(build(tables)));
  ASSERT_TRUE(walk.Start(build(walk)));
  for (int run = 0; run < 40 && walk.line != 0; ++run) {
    ASSERT_EQ(tables.context.Run(), walk.context.Run()) << run;
    ASSERT_EQ(StepState(tables.context).Text(), StepState(walk.context).Text()) << run;
    tables.Predict();
    walk.Predict();
    ASSERT_EQ(StepState(tables.context).Text(), StepState(walk.context).Text()) << run;
    std::ostringstream tabledDump, walkingDump;
    tables.context.DumpState(tabledDump);
    walk.context.DumpState(walkingDump);
    ASSERT_EQ(tabledDump.str(), walkingDump.str()) << run;
  }
  EXPECT_EQ(tables.Trace(), walk.Trace());
  EXPECT_EQ(tables.Trace(),
            "1 2 [9:bad] 10 11 12 [12:error evaluating bin op node] 13 14 [12:error evaluating bin op node] 1 "
            "[10:bad] 2 [9:bad] 10 11 12 [12:error evaluating bin op node] 13 14 [12:error evaluating bin op node] "
            "0");
  EXPECT_EQ(tables.Value("s"), "8");
}

// Calls that a table steps into and then starts itself, once the search has prepared them: arguments of
// every leaf kind, calls nested in subroutines and following each other, a recursion whose every level is
// started so, a call whose argument the walk evaluates to no number, a subroutine with an empty
// block and one whose first line is no plain line; also with a break after each search and each run.
TEST_F(LineTable, CallsStartedByTheTablesAsTheTreeWalkStartsThem) {
  const char* const programs[] = {
      "for $i = 1 to 4\ngosub three $i 2 $i\nnext\n\n\nthree: $a $b $c\nlocal $l\n$l = $a * $b + $c\n$s = $s + $l\n"
      "return\n",
      "while $w < 3\n$w = $w + 1\ngosub outer $w\nwend\n\n\nouter: $p\n$s = $s + $p\ngosub inner [$p * 2] $p\n"
      "gosub inner $s 1\nreturn\ninner: $u $v\n$s = $s + $u - $v\nreturn\n",
      "gosub down 6\nprint \"$t\"\n\n\ndown: $n\n$t = $t + $n\nif $n > 0\ngosub down [$n - 1]\nendif\nreturn\n",
      "for $i = 1 to 3\n$x = $x + 1\ngosub bad [$i / 0]\n$x = $x * 2\nnext\n\n\nbad: $a\n$s = $s + 1\nreturn\n",
      "for $i = 1 to 3\ngosub empty\ngosub branch $i\nnext\n\n\nempty:\nreturn\n"
      "branch: $b\nif $b = 2\n$s = $s + 1\nendif\n$s = $s * 2\nreturn\n",
  };
  for (const char* program : programs) CompareWithTheTreeWalk(program);
  for (const char* program : programs)
    for (int first = 0; first < 8; ++first)
      CompareWithTheTreeWalk(program, 60, {}, [first](SourceDriver& d, int point) {
        if (point < first || (point - first) % 5 != 0) return;
        // By turns a stop and new start from the top and a breakpoint's dump, each between a search and its
        // run (even points) and between a run and the next search (odd points) as first varies.
        if ((point - first) / 5 % 2 == 1) {
          std::ostringstream out;
          d.compiled.program->runContext.DumpState(out);
        } else {
          d.compiled.program->Reset();
          d.Predict();
        }
      });
}

// A call whose leaf argument gives no number, from a table's body: the run skips it and drops the copy
// that the search prepared, reporting nothing more, and the next search goes on after the call; with the
// tables as with the walk, the copies left on the stack alike.
TEST_F(LineTable, SkippedCallFromATableAsTheTreeWalk) {
  std::string courses[2];
  size_t stacks[2] = {1, 1};
  for (bool tables : {false, true}) {
    Driver d;
    d.context.lineTables = tables;
    auto& b = d.build;
    b.Sub("s", {"a"}, {}, 10, b.Block({b.Line(11, b.Assign("x", b.Var("a")))}));
    ASSERT_TRUE(d.Start(b.Block({b.For(
        "i", b.Num(1), b.Num(3), 1,
        b.Block({b.Line(2, b.Assign("y", b.Var("i"))), b.Gosub("s", {b.Piece("a")}, 3), b.Gosub("s", {b.Var("i")}, 4)})),
                                 b.Line(6, b.Assign("z", b.Num(1)))})));
    d.RunToEnd(60);
    courses[tables ? 1 : 0] = d.Trace();
    stacks[tables ? 1 : 0] = d.context.subroutineStack.size();
    EXPECT_EQ(d.Value("x"), "3");
  }
  EXPECT_EQ(courses[1], courses[0]);
  EXPECT_EQ(stacks[1], stacks[0]);
  EXPECT_EQ(stacks[1], 0U) << courses[1];
}

// Subroutine blocks whose lines hold a leaf alone, no statement: the only line, and the first before an
// assignment; called from a loop, they run as with the walk.
TEST_F(LineTable, SubroutineLinesWithoutStatements) {
  for (bool alone : {true, false}) {
    SCOPED_TRACE(alone);
    std::string courses[2];
    for (bool tables : {false, true}) {
      Driver d;
      d.context.lineTables = tables;
      auto& b = d.build;
      Nodes body = {b.Container({b.Num(5), b.End(11)})};
      if (!alone) body.push_back(b.Line(12, b.Assign("x", b.Bin('+', b.Var("x"), b.Var("a")))));
      b.Sub("bare", {"a"}, {}, 10, b.Block(body));
      ASSERT_TRUE(d.Start(b.Block({b.For("i", b.Num(1), b.Num(3), 1, b.Block({b.Gosub("bare", {b.Var("i")}, 2)}))})));
      d.RunToEnd(40);
      courses[tables ? 1 : 0] = d.Trace();
      EXPECT_EQ(d.Value("x"), alone ? "0" : "6");
    }
    EXPECT_EQ(courses[1], courses[0]);
  }
}

// A call as the program's last statement: the search after the subroutine's last line ends the program
// before the return, which leaves event 10 unsent, with the tables as with the walk.
TEST_F(LineTable, CallThatEndsTheProgram) {
  std::string courses[2];
  for (bool tables : {false, true}) {
    Driver d;
    d.context.lineTables = tables;
    auto& b = d.build;
    b.Sub("last", {"a"}, {}, 10,
          b.Block({b.Line(11, b.Assign("x", b.Bin('+', b.Var("a"), b.Num(1)))), b.Line(12, b.Assign("y", b.Var("x")))}));
    ASSERT_TRUE(d.Start(b.Block({b.Line(1, b.Assign("z", b.Num(4))), b.Gosub("last", {b.Var("z")}, 2)})));
    d.RunToEnd(20);
    courses[tables ? 1 : 0] = d.Trace();
    EXPECT_EQ(d.Value("y"), "5");
  }
  EXPECT_EQ(courses[0], "1 2 [9:last] 10 11 12 0");
  EXPECT_EQ(courses[1], courses[0]);
}

// What a breakpoint, a single step, a stop or a change does between two steps, on any step of
// loops of every form, nested loops and calls from loops: the step that a table offers after its own is
// taken only while nothing else has touched the run, else the tables take the step as the walk does.
TEST_F(LineTable, InterruptionsBetweenStepsAsTheTreeWalkTakesThem) {
  const char* const programs[] = {
      "for $i = 1 to 6\n$x = $x + $i * 2\nnext\nprint \"$x\"\n",
      "$i = 0\nwhile $i < 5\n$i = $i + 1\n$x = $x + $i\nwend\n",
      "do\n$k = $k + 1\n$x = $x * 2\nuntil $k >= 5\n",
      "for $i = 1 to 3\nfor $j = 1 to 2\n$c = $c + $j\nnext\n$c = $c * 2\nnext\n",
      "for $i = 1 to 4\ngosub two $i\n$x = $x + 1\nnext\n\n\ntwo: $a\n$s = $s + $a\n$s = $s * 2\nreturn\n",
      ("while $w < 3\ngosub pair $w\n$w = $w + 1\nwend\n\n\npair: $p\ngosub two $p\n$s = $s - 1\nreturn\n"
       "two: $a\n$s = $s + $a\nreturn\n"),
  };
  struct Kind {
    const char* name;
    Interruption apply;
    bool again = true;      // on every sixth point from the first, else on the first alone
    bool afterRuns = true;  // also between a run and the next search
  };
  const Kind kinds[] = {
      // A breakpoint or single step shows the state and waits.
      {"dump",
       [](SourceDriver& d, int) {
         std::ostringstream out;
         d.compiled.program->runContext.DumpState(out);
       }},
      // A stop, then a start from the top.
      {"stop and start",
       [](SourceDriver& d, int) {
         d.compiled.program->Reset();
         d.Predict();
       },
       false},
      // A search asked twice, which is refused; the run goes on from the first answer.
      {"second search",
       [](SourceDriver& d, int) {
         int32_t line = d.line;
         d.Predict();
         d.line = line;
       },
       true, false},
      // The tables switched off: every later step walks the tree.
      {"tables off", [](SourceDriver& d, int) { d.compiled.program->runContext.lineTables = false; }, false},
      // Some tree changed: every table is made again.
      {"tree changed",
       [](SourceDriver&, int) {
         cInnerNode::TreeChanged();
       }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    for (const char* program : programs)
      for (int first = 0; first < (kind.again ? 6 : 12); first += kind.afterRuns ? 1 : 2)
        CompareWithTheTreeWalk(program, 40, {}, [&kind, first](SourceDriver& d, int point) {
          if (point % 2 == 1 && !kind.afterRuns) return;
          if (point == first || (kind.again && point > first && (point - first) % 6 == 0)) kind.apply(d, point);
        });
  }
}

// A runaway recursion through a subroutine whose block is a table's, its call after a plain line: the table
// steps into each call, and at the depth bound the refused call ends the run, with the tables as with the
// walk.
TEST_F(LineTable, RunawayRecursionFromATableAsTheTreeWalk) {
  std::string courses[2];
  size_t depths[2] = {};
  for (bool tables : {false, true}) {
    Driver d;
    d.context.lineTables = tables;
    auto& b = d.build;
    b.Sub("deep", {}, {}, 10,
          b.Block({b.Line(11, b.Assign("n", b.Bin('+', b.Var("n"), b.Num(1)))), b.Gosub("deep", {}, 12)}));
    ASSERT_TRUE(d.Start(b.Block({b.Gosub("deep", {}, 1)})));
    d.RunToEnd(4 * static_cast<int>(cBatchRunContext::maxCallDepth) + 10);
    courses[tables ? 1 : 0] = d.Trace();
    depths[tables ? 1 : 0] = d.context.subroutineStack.size();
    EXPECT_EQ(d.Value("n"), "10000");
  }
  EXPECT_EQ(courses[1], courses[0]);
  EXPECT_EQ(depths[1], depths[0]);
  EXPECT_EQ(depths[1], cBatchRunContext::maxCallDepth);
  EXPECT_NE(courses[1].find("[12:Subroutine calls nested deeper than 10000 in deep; the program stops] 12"),
            std::string::npos);
}

// Whole numbers at the edges of the range and where they stop being whole: a product that overflows to no
// value, exact and inexact division and a division by zero, 0.1 + 0.2 against 0.3, remainders, counters
// near the largest number, and huge loop counts, each taken by the tables as the walk takes it.
TEST_F(LineTable, WholeNumbersAtTheEdgesAsTheTreeWalkTakesThem) {
  const char* const programs[] = {
      "$x = 1\nwhile $x\n$x = $x * 1000\n$n = $n + 1\nwend\nprint \"$x $n\"\n",
      "$d = 7\nwhile $d > 1\n$d = $d / 2\n$e = 10 / $d\n$q = 12 / 4\n$z = $d / $zero\nwend\n",
      "$a = 0.1\n$b = 0.2\n$f = $a + $b\nwhile $f = 0.3\n$f = $f + $a\n$g = $f * 3 / 7\nwend\n"
      "while $f != 0.4\n$f = $f + $a - $b\n$c = $c + 1\nwend\n",
      "$h = -2147483645\ndo\n$h = $h - 1\n$k = $h % 7\n$m = -7 % 3\nuntil $h < -2147483646\n",
      "for $i = 2147483640 to 2147483647 step 4\n$c = $c + 1\nnext\n"
      "for $i = 2147483645 to 2147483647\n$c = $c + $i / 5\nnext\n"
      "for $i = 1 to 2147483647 step 1000000000\n$c = $c + $i\nnext\n",
      "for $i = 1 to 2000000000\n$x = $x + $i * 2\nnext\n",
      "$y = 2147483600\ndo\n$y = $y + 10\nuntil $y >= 2147483647\nprint \"$y\"\n",
      "for $i = 10 downto -10 step 3\n$p = $p + $i * $i\n$r = $p / $i\nnext\n",
  };
  for (const char* program : programs) CompareWithTheTreeWalk(program);
}

// Variables set from outside between two runs: the counter of a running loop, the limit it tests, a value
// with decimals where the loop had whole numbers, and no value.
TEST_F(LineTable, OutsideChangesBetweenRunsReachTablesAsTheWalk) {
  CompareWithTheTreeWalk("$i = 0\n$n = 100\nwhile $i < $n\n$i = $i + 1\n$x = $x + $i * 2\nwend\n", 300,
                         {{10, "i", cNumber(95, 0)}, {12, "n", cNumber(1005, 1)}, {30, "x", cNumber(25, 1)}});
  CompareWithTheTreeWalk("for $i = 1 to 50\n$x = $x + $i\nnext\ndo\n$k = $k + 1\nuntil $k >= 40\n", 300,
                         {{7, "i", cNumber(48, 0)}, {9, "x", cNumber::None()}, {20, "k", cNumber(375, 1)}});
  CompareWithTheTreeWalk("for $i = 1 to 30\ngosub add $i\nnext\n\n\nadd: $a\n$s = $s + $a\n$s = $s * 2\nreturn\n",
                         300, {{8, "s", cNumber(2147483600, 0)}, {40, "i", cNumber(29, 0)}});
  // Set just before a subroutine's last line and its return: a global its last line reads, the caller's
  // counter that the step after the return reads, and a name that is the running call's local.
  CompareWithTheTreeWalk(
      "for $i = 1 to 20\ngosub add $i\nnext\n\n\nadd: $a\nlocal $l\n$l = $a * 2\n$s = $s + $l + $g\nreturn\n",
      300, {{6, "g", cNumber(15, 1)}, {11, "i", cNumber(19, 0)}, {14, "l", cNumber::None()}});
}

// Do-until loops, whose test the table makes on the loop's own line: a test of a limit set from outside
// between any two steps (with decimals and with no value, which ends the loop), a stop in the body, and both
// copies starting again from a reset on each step of the loop in turn.
TEST_F(LineTable, DoUntilAsTheTreeWalkLeavesIt) {
  const char* const limited = "$n = 5\ndo\n$k = $k + 1\n$x = $x + $k * 2\nuntil $k >= $n\nprint \"$k $x\"\n";
  CompareWithTheTreeWalk(limited, 300,
                         {{3, "n", cNumber(2, 0)}, {4, "n", cNumber(75, 1)}, {9, "k", cNumber(45, 1)},
                          {13, "n", cNumber(30, 0)}, {16, "n", cNumber::None()}});
  CompareWithTheTreeWalk(limited, 300, {{5, "k", cNumber(40, 0)}, {6, "n", cNumber(-1, 0)}});
  CompareWithTheTreeWalk(
      "do\n$k = $k + 1\nif $k = 3\nstop\nendif\n$x = $x + $k\nuntil $k >= 9\n"
      "do\n$j = $j + 1\nuntil $j >= 2\n");
  CompareWithTheTreeWalk("do\n$k = $k + 1\n$x = $x * 2\nuntil $k >= 4\nstop\n$x = 0\n");
  for (int runs = 2; runs < 12; ++runs) CompareWithTheTreeWalk(limited, runs);
}

// The tests of while, do-until and for loops whose bodies are lines alone or lines and calls, taken with
// their for's step in one run: each comparison as the test, a limit that is the counter itself, counters and steps with
// decimals, a counter that passes the largest number, and a listener told of every batch variable's
// change, which the table's quick test leaves to the passes that tell it.
class ChangeRecorder : public cVariableChangeListener {
 public:
  void OnVariableChanged(const wxString& name, const wxString& valueText) override {
    log += (name + "=" + valueText).utf8_string() + " ";
  }
  std::string log;
};

TEST_F(LineTable, QuickLoopTestsAsTheTreeWalkTakesThem) {
  const char* const programs[] = {
      "$i = 0\nwhile $i < 4\n$i = $i + 1\nwend\nwhile 6 > $i\n$i = $i + 1\n$x = $i\nwend\n",
      "$i = 0\nwhile $i <= 3\n$i = $i + 1\nwend\nwhile $i >= 1\n$i = $i - 1\nwend\n",
      "$i = 0\nwhile $i != 3\n$i = $i + 1\nwend\nwhile $i = 3\n$i = 7\nwend\nwhile $i > 5\n$i = $i - 1\nwend\n",
      "do\n$k = $k + 1\nuntil $k = 3\ndo\n$k = $k + 1\nuntil $k > 5\ndo\n$k = $k - 1\nuntil $k < 2\n"
      "do\n$k = $k + 1\nuntil $k != 2\ndo\n$k = $k + 1\n$x = $k\nuntil $k <= 9\n",
      "for $i = 1 to 4\n$x = $x + $i\nnext\nfor $i = 6 downto 2 step 2\n$x = $x - $i\nnext\n",
      "$i = 3\nfor $i = 1 to $i\n$x = $x + $i\nnext\nfor $i = 5 to $i\n$y = $i\nnext\n",
      "for $i = 0.5 to 3\n$x = $x + $i\nnext\nfor $i = 1 to 2 step 0.25\n$y = $y + $i\nnext\n"
      "$i = 0.5\nwhile $i < 2\n$i = $i + 0.5\nwend\n",
      "for $i = 2147483645 to 2147483647\n$c = $c + 1\nnext\n$k = 2147483646\nwhile $k > 0\n$k = $k + 1\nwend\n",
      "$n = 3\nfor $i = 1 to $n\n$n = $n + 1\n$x = $x + $i\nnext\nprint \"$x $n\"\n",
      // Bodies of lines and calls, whose tests follow a return or a line after a call.
      "for $i = 1 to 4\ngosub add $i\nnext\nfor $i = 6 downto 2 step 2\n$x = $x - $i\ngosub add $i\nnext\n"
      "while 9 > $x\ngosub add 1\n$x = $x * 2\nwend\n\n\nadd: $a\n$x = $x + $a\nreturn\n",
      "$i = 0\nwhile $i < 4\n$i = $i + 1\ngosub add $i\nwend\ndo\ngosub add 1\n$k = $k + 1\nuntil $k >= 3\n"
      "do\n$k = $k - 1\ngosub add $k\nuntil $k < 1\nwhile $k != 2\ngosub add $k\n$k = $k + 1\nwend\n\n\n"
      "add: $a\n$x = $x + $a\nreturn\n",
      "for $i = 0.5 to 3\ngosub add $i\nnext\nfor $i = 1 to 2 step 0.25\ngosub add $i\nnext\n$n = 3\n"
      "for $i = 1 to $n\ngosub grow 1\nnext\n$i = 0.5\nwhile $i <= 2\n$i = $i + 0.5\ngosub add $i\nwend\n\n\n"
      "add: $a\n$x = $x + $a\nreturn\ngrow: $g\n$n = $n + $g\nreturn\n",
      "for $i = 2147483645 to 2147483647\ngosub add 1\nnext\n$k = 2147483646\nwhile $k > 0\n$k = $k + 1\n"
      "gosub add 1\nwend\n\n\nadd: $a\n$c = $c + $a\nreturn\n",
  };
  for (const char* program : programs) CompareWithTheTreeWalk(program);
  // The same with a listener on each copy from the first point on: both are told the same changes.
  for (const char* program : programs) {
    std::map<const SourceDriver*, ChangeRecorder> recorders;
    CompareWithTheTreeWalk(program, 300, {}, [&recorders](SourceDriver& d, int point) {
      if (point == 0) d.compiled.program->variables.SetChangeListener(&recorders[&d]);
    });
    ASSERT_EQ(recorders.size(), 2u);
    EXPECT_EQ(recorders.begin()->second.log, std::next(recorders.begin())->second.log);
    EXPECT_FALSE(recorders.begin()->second.log.empty()) << program;
  }
}

// The program against the tree walk with, at every every-th point, by turns a dump, a listener set and taken
// away again, a changed tree and a stop with a new start, the step states looked at on every lookEvery-th run
// alone: the dumps and the changes told are the same.
void CompareLookedAtNowAndThen(const char* program, int every, int maxRuns, int lookEvery) {
  SCOPED_TRACE(every);
  std::map<const SourceDriver*, std::string> dumps;
  std::map<const SourceDriver*, ChangeRecorder> recorders;
  CompareWithTheTreeWalk(
      program, maxRuns, {},
      [&dumps, &recorders, every](SourceDriver& d, int point) {
        if (point % every != every - 1) return;
        cBatchParser& program = *d.compiled.program;
        switch (point / every % 5) {
          case 0: {
            std::ostringstream out;
            program.runContext.DumpState(out);
            dumps[&d] += out.str() + "--\n";
            break;
          }
          case 1: program.variables.SetChangeListener(&recorders[&d]); break;
          case 2: program.variables.SetChangeListener(nullptr); break;
          // Some tree changed: the next run or search is not the one offered.
          case 3: cInnerNode::TreeChanged(); break;
          default:
            program.Reset();
            d.Predict();
        }
      },
      lookEvery);
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_EQ(dumps.begin()->second, std::next(dumps.begin())->second);
  ASSERT_EQ(recorders.size(), 2u);
  EXPECT_EQ(recorders.begin()->second.log, std::next(recorders.begin())->second.log);
}

// Loops whose steady passes keep the tree's state aside, looked at only now and then: a dump, a listener
// set and taken away again, a changed tree and a stop with a new start, each after passes that nothing
// looked at, find
// the state and the values that the walk leaves, and the listener is told the same changes; also an
// inner loop followed by a command and by a call whose loop is kept aside as well.
TEST_F(LineTable, StateKeptAsideAsTheTreeWalkLeavesIt) {
  const char* const programs[] = {
      "for $i = 1 to 40\n$x = $x + $i * 2\nnext\nprint \"$x\"\n",
      "$i = 0\nwhile $i < 30\n$i = $i + 1\n$x = $x + $i * 2\n$y = $x - $i\nwend\n",
      "do\n$k = $k + 1\n$x = $x + $k\nuntil $k >= 30\nfor $i = 20 downto 1 step 3\n$x = $x - $i\nnext\n",
      "for $j = 1 to 4\nfor $i = 1 to 9\n$x = $x + $i\nnext\ncard \"x\"\ngosub two $j\nnext\n\n\n"
      "two: $a\nlocal $l\nwhile $l < 5\n$l = $l + 1\n$s = $s + $a\nwend\nreturn\n",
  };
  for (const char* program : programs)
    for (int every : {5, 7, 11}) CompareLookedAtNowAndThen(program, every, 300, 3 * every + 1);
}

// Subroutines whose blocks are quick assignments alone keep their lines' state aside from the step into the
// block, and their nodes' values past the return, looked at only now and then: a dump, a listener set and
// taken away again, a changed tree and a stop with a new start, each at any step of a call or between
// calls, find the walk's state and values. Also two such subroutines called by turns, the second copied
// at its first call while the first's values are kept, a block of one line, a call from a subroutine's
// middle line into another kept aside, and a loop kept aside after the calls.
TEST_F(LineTable, SubroutineLinesKeptAsideAsTheTreeWalkLeavesThem) {
  const char* const programs[] = {
      "for $i = 1 to 30\ngosub work $i 2 3\nnext\nprint \"$r\"\n\n\n"
      "work: $a $b $c\nlocal $l1 $l2\n$l1 = $a + $b\n$l2 = $l1 * $c\n$l1 = $l2 - $a\n$l2 = $l1 / 2\n"
      "$r = $r + $l2 * $b\nreturn\n",
      "for $i = 1 to 20\ngosub one $i\ngosub two $i\nnext\nfor $j = 1 to 20\n$x = $x + $j\nnext\n\n\n"
      "one: $a\n$s = $s + $a\n$s = $s * 2\nreturn\ntwo: $b\nlocal $t\n$t = $b * 3\n$s = $s - $t\nreturn\n",
      "while $w < 25\n$w = $w + 1\ngosub one $w\nwend\n\n\none: $a\n$s = $s + $a\nreturn\n",
      "for $i = 1 to 12\ngosub outer $i\nnext\n\n\nouter: $p\n$s = $s + $p\ngosub inner $p\n$s = $s - 1\n"
      "return\ninner: $v\nlocal $u\n$u = $v * 2\n$t = $t + $u\n$t = $t - $v\nreturn\n",
  };
  for (const char* program : programs)
    for (int every : {3, 5, 7, 11}) CompareLookedAtNowAndThen(program, every, 400, 4 * every + 1);
  // Looked at alone, a step later in each call than in the last: the state settled on each line in turn.
  for (const char* program : programs)
    for (int lookEvery : {7, 9, 10, 13}) CompareWithTheTreeWalk(program, 400, {}, {}, lookEvery);
  // Dumped while a call's copy is prepared and not yet started, the values of another call's subroutine
  // still kept: the copies on the stack show the values that the walk leaves.
  for (const char* program : programs) {
    std::map<const SourceDriver*, std::string> dumps;
    CompareWithTheTreeWalk(
        program, 400, {},
        [&dumps](SourceDriver& d, int) {
          cBatchRunContext& context = d.compiled.program->runContext;
          if (context.subroutineStack.empty()) return;
          auto copy = AsSubroutine(context.subroutineStack.back().Get());
          if (copy == nullptr || copy->callState != cSubroutineNode::idle) return;
          std::ostringstream out;
          context.DumpState(out);
          dumps[&d] += out.str() + "--\n";
        },
        1000);
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps.begin()->second, std::next(dumps.begin())->second);
  }
}

// An inner loop kept aside whose every end is followed by a line that fails, looked at now and then: the
// errors come as with the walk, and the dumps and step states find the walk's state.
TEST_F(LineTable, ErrorsAfterPassesKeptAside) {
  Driver tables, walk;
  walk.context.lineTables = false;
  for (Driver* d : {&tables, &walk}) {
    auto& b = d->build;
    ASSERT_TRUE(d->Start(b.Block({b.For(
        "j", b.Num(1), b.Num(3), 1,
        b.Block({b.For("i", b.Num(1), b.Num(6), 2,
                       b.Block({b.Line(3, b.Assign("x", b.Bin('+', b.Var("x"), b.Bin('*', b.Var("i"), b.Var("j")))))})),
                 b.Line(5, b.Assign("y", b.Bin('+', b.Str("a"), b.Var("j"))))}))})));
  }
  for (int run = 0; run < 200 && walk.line != 0; ++run) {
    ASSERT_EQ(tables.context.Run(), walk.context.Run()) << run;
    tables.Predict();
    walk.Predict();
    if (run % 5 != 4) continue;
    std::ostringstream tabledDump, walkingDump;
    tables.context.DumpState(tabledDump);
    walk.context.DumpState(walkingDump);
    ASSERT_EQ(tabledDump.str(), walkingDump.str()) << run;
    ASSERT_EQ(StepState(tables.context).Text(), StepState(walk.context).Text()) << run;
  }
  EXPECT_EQ(tables.Trace(), walk.Trace());
  EXPECT_NE(tables.Trace().find("[12:error evaluating bin op node]"), std::string::npos) << tables.Trace();
  EXPECT_EQ(tables.Value("x"), walk.Value("x"));
  EXPECT_EQ(tables.Value("x"), "126");
}

// A copy of a program that has run shares its nodes' values with the original until it evaluates them:
// its loops' tables, the quick test and the for's step among them, leave the original's values as they
// are, as the walk does. The copy's for-loop tests its first pass by the walk, which gives the test a
// value of its own, and the next by the table, whose step still shares its value.
TEST_F(LineTable, CopiedLoopsLeaveTheOriginalsValues) {
  for (bool tables : {false, true}) {
    SCOPED_TRACE(tables);
    Driver d;
    d.context.lineTables = tables;
    auto& b = d.build;
    cNodePointer original =
        b.Block({b.For("i", b.Num(1), b.Num(4), 2, b.Block({b.Line(3, b.Assign("x", b.Bin('+', b.Var("x"), b.Var("i"))))})),
                 b.Line(5, b.Assign("k", b.Num(0))),
                 b.While(b.Bin('<', b.Var("k"), b.Num(3)), 6,
                         b.Block({b.Line(7, b.Assign("k", b.Bin('+', b.Var("k"), b.Num(1))))}))});
    ASSERT_TRUE(d.Start(original));
    d.RunToEnd(100);
    std::ostringstream before;
    before << original;
    cNodePointer copy(original, cNodePointer::CloneTree{});
    // The copy stops inside its for-loop, after two tests, whose values differ from those that the first
    // run left.
    ASSERT_TRUE(d.Start(copy));
    d.RunToEnd(4);
    EXPECT_EQ(d.Value("x"), "13");
    // The variables' values as the first run left them, for the dumps to compare the nodes' own.
    d.scope.SetNumericValue(cVTVar("x", &d.scope), cNumber(10, 0));
    d.scope.SetNumericValue(cVTVar("i", &d.scope), cNumber(4, 0));
    std::ostringstream after;
    after << original;
    EXPECT_EQ(after.str(), before.str());
  }
}

// A line added to a running do-until's body between two steps: the table made before the change no longer
// leads through the body, and the one made after it takes the new line, as the walk does.
TEST_F(LineTable, DoUntilTableFollowsAChangedBody) {
  for (int changeBefore : {1, 2, 3, 4, 7}) {
    SCOPED_TRACE(changeBefore);
    Driver tables, walk;
    walk.context.lineTables = false;
    cNodePointer bodies[2];
    for (Driver* d : {&tables, &walk}) {
      auto& b = d->build;
      cNodePointer body = b.Block({b.Line(2, b.Assign("k", b.Bin('+', b.Var("k"), b.Num(1)))),
                                   b.Line(3, b.Assign("x", b.Bin('+', b.Var("x"), b.Var("k"))))});
      bodies[d == &walk ? 1 : 0] = body;
      ASSERT_TRUE(d->Start(b.Block({b.DoUntil(body, b.Bin(batchop::greaterOrEqual, b.Var("k"), b.Num(6)), 5)})));
    }
    for (int run = 0; run < 60 && walk.line != 0; ++run) {
      if (run == changeBefore) {
        for (Driver* d : {&tables, &walk}) {
          auto& b = d->build;
          cNodePointer line = b.Line(4, b.Assign("y", b.Bin('*', b.Var("k"), b.Num(3))));
          line->SetDoneRecursive(false);
          static_cast<cInnerNode&>(*bodies[d == &walk ? 1 : 0]).AddChild(line);
        }
      }
      ASSERT_EQ(tables.context.Run(), walk.context.Run()) << run;
      tables.Predict();
      walk.Predict();
      ASSERT_EQ(StepState(tables.context).Text(), StepState(walk.context).Text()) << run;
    }
    EXPECT_EQ(tables.Trace(), walk.Trace());
    EXPECT_NE(tables.Trace().find(" 4 5 "), std::string::npos) << tables.Trace();
    EXPECT_EQ(tables.Value("y"), walk.Value("y"));
    EXPECT_EQ(tables.Value("x"), walk.Value("x"));
  }
}

}  // namespace linetable_test
