// The loops' line tables against the tree walk they stand in for: a program of loops, branches, calls and
// errors keeps the course, dumps and values recorded from the tree walk alone, and at every step of many
// programs the whole step state (done flags, cursors, phases, the current node, the search's last node) is
// the same with the tables as without them.
#include "tests/batch/coursetable.h"
#include "tests/batch/parsertest.h"
#include "tests/core/busfakes.h"

#include <gtest/gtest.h>

#include <fstream>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace linetable_test {

using batchtest::Driver;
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
  explicit StepState(const cBatchRunContext& context) {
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

// Two copies of the program, one walking the tree at every step: after each search and each run the lines,
// the results, the whole step state and the values agree. Halfway, both start again from a reset.
void CompareWithTheTreeWalk(const char* source, int maxRuns = 300) {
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
    ASSERT_EQ(StepState(tabled).Text(), StepState(walking).Text()) << after << " " << run;
    ASSERT_EQ(tables.Trace(), walk.Trace()) << after << " " << run;
  };
  compare("start", 0);
  for (int run = 0; run < maxRuns && walk.line != 0; ++run) {
    if (run == maxRuns / 2) {
      tables.compiled.program->Reset();
      walk.compiled.program->Reset();
      tables.Predict();
      walk.Predict();
      compare("reset", run);
    }
    ASSERT_EQ(tabled.Run(), walking.Run()) << run;
    compare("run", run);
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

}  // namespace linetable_test
