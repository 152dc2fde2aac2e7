// The interpreter's program tables again, this time compiled from source the way the engine compiles: the
// same lines, events, interactions and commands as the trees built by hand.
#include "tests/batch/parsertest.h"
#include "tests/core/busfakes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace fromsource_test {

using batchtest::SourceDriver;

class FromSource : public bustest::BusTest {};

// One row of a course table. The three pointers are not owned, so the text behind them has to live
// until RunCourses returns; string literals do so anyway.
struct SourceCourse {
  const char* name;
  const char* source;
  const char* trace;
  // Variables to check after the last run, named without the dollar sign and compared as text.
  // Left empty, the row checks its trace alone.
  std::vector<std::pair<const char*, const char*>> after = {};
  // Upper bound on the runs, needed by courses that never end by themselves. Start already records
  // one line number, so a row limited to 3 runs can show four: "1 1 1 1".
  int maxRuns = 1000;
};

void RunCourses(const std::vector<SourceCourse>& rows) {
  for (const auto& row : rows) {
    // A driver per row keeps variables, trace and unused replies of one course out of the next.
    SourceDriver d;
    d.listener.yesNo = {1, 0};
    // The second argument of cNumber counts decimals: 25 with one decimal is 2.5.
    d.listener.numbers = {cNumber(7, 0), cNumber(25, 1)};
    // EXPECT rather than ASSERT, so a source that fails to start is reported with its trace and
    // the remaining rows still get their turn.
    EXPECT_TRUE(d.Start(row.source)) << row.name << ": " << d.Trace();
    d.RunToEnd(row.maxRuns);
    EXPECT_EQ(d.Trace(), row.trace) << row.name;
    for (const auto& [name, value] : row.after) EXPECT_EQ(d.Value(name), value) << row.name << ": " << name;
  }
}

// $x = N / if $x = 1 / print one / else if $x = 2 / print two / else if $x = 2 / print again / else /
// print other / endif / print after
std::string ElseIfChain(int x) {
  return "$x = " + std::to_string(x) +
         "\n"
         "if $x = 1\n"
         "print \"one\"\n"
         "else if $x = 2\n"
         "print \"two\"\n"
         "else if $x = 2\n"
         "print \"again\"\n"
         "else\n"
         "print \"other\"\n"
         "endif\n"
         "print \"after\"\n";
}

TEST_F(FromSource, ControlStatements) {
  // The rows keep the pointers from c_str(), so these strings need an owner that outlives the
  // call.
  static const std::string chain1 = ElseIfChain(1), chain2 = ElseIfChain(2), chain3 = ElseIfChain(3);
  // Lines such as else, endif, wend, do and next never show up in a trace, which is why numbers
  // are skipped. A for loop whose variable has reached the limit exactly ends without another
  // visit to its head: 1 to 3 stops at 3. With step 3 up to 9 the values are 1, 4, 7 and then 10,
  // so the head runs once more, the test fails and 10 stays in the variable. The division 1 / 0
  // serves to make a variable without value, which does not count as true.
  RunCourses({
      {"if with a true condition runs its body", "$x = 1\nif $x = 1\nprint \"yes\"\nendif\nprint \"after\"\n",
       "1 2 3 [4:yes] 5 [4:after] 0"},
      {"if with a false condition and no else goes on after endif",
       "$x = 0\nif $x = 1\nprint \"yes\"\nendif\nprint \"after\"\n", "1 2 5 [4:after] 0"},
      {"if with a false condition runs its else block",
       "if 0\nprint \"yes\"\nelse\nprint \"no\"\nendif\n"
       "print \"after\"\n",
       "1 4 [4:no] 6 [4:after] 0"},
      {"else-if chain runs only the first branch that holds", chain2.c_str(), "1 2 4 5 [4:two] 11 [4:after] 0"},
      {"else-if chain with no branch holding runs else", chain3.c_str(), "1 2 4 6 9 [4:other] 11 [4:after] 0"},
      {"else-if chain with the first branch holding", chain1.c_str(), "1 2 3 [4:one] 11 [4:after] 0"},
      {"empty if body", "if 1\nendif\nprint \"after\"\n", "1 3 [4:after] 0"},
      {"while shows its line before every test",
       "$n = 0\nwhile $n < 3\ninc $n\nwend\nprint \"done\"\n",
       "1 2 3 2 3 2 3 2 5 [4:done] 0",
       {{"n", "3"}}},
      {"while over the literal 0 never runs its body", "while 0\nprint \"body\"\nwend\nprint \"after\"\n",
       "1 4 [4:after] 0"},
      {"while over a variable without value skips its body",
       "$v = 1 / 0\nwhile $v\nprint \"body\"\nwend\nprint \"after\"\n", "1 2 5 [4:after] 0"},
      {"wait whose condition holds takes one run", "$x = 1\nwait $x = 1\nprint \"after\"\n", "1 2 3 [4:after] 0"},
      {"wait whose condition fails re-tests once per run", "wait $x\nprint \"after\"\n", "1 1 1 1", {}, 3},
      {"do-until runs the body first and tests on the until line",
       "$n = 0\ndo\ninc $n\nuntil $n >= 3\nprint \"after\"\n",
       "1 3 4 3 4 3 4 5 [4:after] 0",
       {{"n", "3"}}},
      {"do-until 1 runs the body exactly once",
       "do\ninc $n\nuntil 1\nprint \"after\"\n",
       "2 3 4 [4:after] 0",
       {{"n", "1"}}},
      {"do-until with an empty body starts with its condition", "do\nuntil 1\nprint \"after\"\n", "2 3 [4:after] 0"},
      {"do-until over a variable without value repeats",
       "$v = 1 / 0\ndo\ninc $c\nuntil $v\n",
       "1 3 4 3 4 3 4",
       {{"c", "3"}},
       6},
      {"for 1 to 3 ends with the variable at 3",
       "for $i = 1 to 3\nprint \"$i\"\nnext\nprint \"after\"\n",
       "1 2 [4:1] 1 2 [4:2] 1 2 [4:3] 4 [4:after] 0",
       {{"i", "3"}}},
      {"for 1 to 9 step 3 ends with the value that failed the test",
       "for $i = 1 to 9 step 3\nprint \"$i\"\nnext\nprint \"after\"\n",
       "1 2 [4:1] 1 2 [4:4] 1 2 [4:7] 1 4 [4:after] 0",
       {{"i", "10"}}},
      {"for 5 to 1 makes no pass",
       "for $i = 5 to 1\nprint \"$i\"\nnext\nprint \"after\"\n",
       "1 4 [4:after] 0",
       {{"i", "5"}}},
      {"for 3 downto 1", "for $i = 3 downto 1\nprint \"$i\"\nnext\n", "1 2 [4:3] 1 2 [4:2] 1 2 [4:1] 0", {{"i", "1"}}},
      {"for with an empty body re-tests once per run",
       "for $i = 1 to 3\nnext\nprint \"after\"\n",
       "1 1 1 3 [4:after] 0",
       {{"i", "3"}}},
      {"nested loops re-arm the inner loop on every outer pass",
       "for $i = 1 to 2\nfor $j = 1 to 2\ninc $count\nnext\nnext\n",
       "1 2 3 2 3 1 2 3 2 3 0",
       {{"count", "4"}, {"i", "2"}, {"j", "2"}}},
  });
}

// Subroutine heads sit on line 10 and later, as in the hand-built tables; the empty lines between keep the
// numbering and leave no node.
TEST_F(FromSource, Subroutines) {
  RunCourses({
      {"recursion keeps a frame per level; 9 and 10 once for the outermost call",
       "gosub fact 3\nprint \"end\"\n\n\n\n\n\n\n\n"
       "fact: $n\nif $n > 1\ngosub fact [$n - 1]\nendif\nprint \"$n\"\nreturn\n",
       "1 [9:fact] 10 11 12 10 11 12 10 11 14 [4:1] 14 [4:2] 14 [4:3] 2 [10:fact] [4:end] 0"},
      {"the outer level sees its own parameter again after the inner call",
       "gosub outer 1\nprint \"end\"\n\n\n\n\n\n\n\n"
       "outer: $p\ngosub inner 7\nprint \"$p\"\nreturn\n\n\n\n\n\n\n"
       "inner: $p\nprint \"$p\"\nreturn\n",
       "1 [9:outer] 10 11 20 21 [4:7] 12 [4:1] 2 [10:outer] [4:end] 0"},
      {"two outermost calls send two pairs of events",
       "gosub hello\ngosub hello\nprint \"end\"\n\n\n\n\n\n\nhello:\nprint \"hi\"\nreturn\n",
       "1 [9:hello] 10 11 [4:hi] 2 [10:hello] [9:hello] 10 11 [4:hi] 3 [10:hello] [4:end] 0"},
      {"a declared local starts at 0 in every call",
       "gosub count\ngosub count\nprint \"end\"\n\n\n\n\n\n\n"
       "count:\nlocal $t\ninc $t\nprint \"$t\"\nreturn\n",
       "1 [9:count] 10 12 13 [4:1] 2 [10:count] [9:count] 10 12 13 [4:1] 3 [10:count] [4:end] 0"},
      {"parameters and locals do not touch the batch variables of the same name",
       "$x = 5\n$y = 6\ngosub s 100\nprint \"end\"\n\n\n\n\n\ns: $x\nlocal $y\n$y = $x * 2\nreturn\n",
       "1 2 3 [9:s] 10 12 4 [10:s] [4:end] 0",
       {{"x", "5"}, {"y", "6"}}},
      {"a finished copy runs its loops and branches again from the start in the next call",
       "$k = 0\nwhile $k < 2\ngosub body\n$k = $k + 1\nwend\nprint \"end\"\n\n\n\n"
       "body:\nfor $l = 1 to 2\nif $l = 2\nprint \"two\"\nelse\nprint \"one\"\nendif\nnext\n"
       "$d = 0\ndo\ninc $d\nuntil $d >= 2\nprint \"$d\"\nreturn\n",
       "1 2 3 [9:body] 10 11 12 15 [4:one] 11 12 13 [4:two] 18 20 21 20 21 22 [4:2] 4 [10:body] "
       "2 3 [9:body] 10 11 12 15 [4:one] 11 12 13 [4:two] 18 20 21 20 21 22 [4:2] 4 [10:body] 2 6 [4:end] 0"},
      {"a subroutine with an empty body runs its header line only",
       "gosub nothing\nprint \"after\"\n\n\n\n\n\n\n\nnothing:\nreturn\n",
       "1 [9:nothing] 10 2 [10:nothing] [4:after] 0"},
  });
}

TEST_F(FromSource, StatementsAndCommands) {
  // Commands are traced with the kinds of their parameters first and the values after them. A
  // variable shows its name with its value in parentheses, as in "x (5)", while a computed
  // expression shows the bare result. The doubling row goes 1, 2, 4, 8, so the right side has to
  // be evaluated anew on each pass.
  RunCourses({
      {"numbers inside a quoted text keep their decimals; no value shows as -",
       "$v = 12.5\n$w = -3.25\n$n = 1 / 0\nprint \"v=$v w=$w n=$n\"\n", "1 2 3 4 [4:v=12.5 w=-3.25 n=-] 0"},
      {"three texts joined with two plus signs", "&s = \"ab\" + \"cd\" + \"ef\"\nprint \"&s\"\n", "1 2 [4:abcdef] 0"},
      {"a string assignment joins a text and a string variable", "&s = \"x\"\n&t = \"pre-\" + &s\nprint \"&t\"\n",
       "1 2 3 [4:pre-x] 0"},
      {"$x = $x * 2 doubles on every pass",
       "$x = 1\nfor $i = 1 to 3\n$x = $x * 2\nnext\n",
       "1 2 3 2 3 2 3 0",
       {{"x", "8"}}},
      {"a text, [1 + 2], $x and &s have the kinds 0, 3, 2, 1",
       "$x = 5\n&s = \"str\"\nChart.Show \"title\" [1 + 2] $x &s\n",
       "1 2 3 {Chart.Show k0 k3 k2 k1 title 3 x (5) str} 0"},
      {"[$x] counts as the variable, [$x + 0] as its value now", "$x = 5\nDev.Set [$x] [$x + 0]\n$x = 6\n",
       "1 2 {Dev.Set k2 k3 x (5) 5} 3 0"},
      {"a command without parameters", "Win.Close\n", "1 {Win.Close} 0"},
  });
}

// Questions are answered yes, then no; number inputs get 7, then 2.5.
TEST_F(FromSource, Actions) {
  RunCourses({
      {"print, comment and log", "print \"abc\"\ncomment \"c\"\nlog \"l\"\n", "1 [4:abc] 2 [5:c] 3 [6:l] 0"},
      {"input ok", "input OK \"go on\"\n", "1 <0:go on> 0"},
      {"input yn stores 1 for yes and 0 for no",
       "input YN $y \"sure?\"\nprint \"$y\"\ninput YN $y \"really?\"\nprint \"$y\"\n",
       "1 <1:sure?> 2 [4:1] 3 <1:really?> 4 [4:0] 0"},
      {"input var offers the lower bound without an initial value, else the initial value",
       "input $v [1]-[10] \"n?\"\nprint \"$v\"\ninput $v [1]-[10] :[5] \"m?\"\nprint \"$v\"\n",
       "1 <2:1..10 init 1 n?> 2 [4:7] 3 <2:1..10 init 5 m?> 4 [4:2.5] 0"},
      {"delay hands over its number as computed", "delay 0.5\n", "1 <6:0.5> 0"},
      {"contdelay and a delay of an hour", "contdelay 2\ndelay 3600\n", "1 <7:2> 2 <6:3600> 0"},
      {"at 12:30 and at 12:30:00 both hand over 45000 seconds", "at 12:30\nat 12:30:00\n", "1 <4:45000> 2 <4:45000> 0"},
      {"stop raises kind 8, end kind 9", "stop\nend\n", "1 <8> 2 <9> 0"},
      {"inc and dec", "$n = 5\ninc $n\ninc $n\ndec $n\n", "1 2 3 4 0", {{"n", "6"}}},
  });
}

// Entered at 10:00 local time, with local time UTC so that the fixed instant is its own time of day.
class FromSourceTimeSwitch : public bustest::BusTest {
 protected:
  // Milliseconds: 36000 seconds are ten hours after midnight.
  batchtest::FixedClock clock{36000 * 1000};
  // Has to stay below clock, since members are initialised in the order of their declaration and
  // this one is built from it.
  batchtest::UtcBatchClock utc{clock};
};

TEST_F(FromSourceTimeSwitch, Courses) {
  // The waits are in milliseconds, unlike the seconds of the at statement. The search goes from
  // the timeswitch line straight to the case whose time comes next, and after its body the switch
  // is left. At 10:00 the values 8:00, 11:00, 12:00 and 20:00 make 11:00 the nearest, one hour or
  // 3600000 away. The window from 9:00 in steps of 45 minutes has the points 9:00, 9:45 and 10:30,
  // so 30 minutes or 1800000 remain.
  RunCourses({
      {"10:00 with cases at 08:00 and 20:00 waits 10 hours for the second",
       "timeswitch\ncase 8:00\nprint \"case 0\"\nendcase\ncase 20:00\nprint \"case 1\"\nendcase\n"
       "endtimeswitch\nprint \"after\"\n",
       "1 5 <5:36000000> 6 [4:case 1] 9 [4:after] 0"},
      {"a case at the entry time waits a full day",
       "timeswitch\ncase 10:00\nprint \"case 0\"\nendcase\nendtimeswitch\n", "1 2 <5:86400000> 3 [4:case 0] 0"},
      {"a case with several values waits for the nearest",
       "timeswitch\ncase 12:00\nprint \"case 0\"\nendcase\n"
       "case 8:00, 11:00, 20:00\nprint \"case 1\"\nendcase\nendtimeswitch\n",
       "1 5 <5:3600000> 6 [4:case 1] 0"},
      {"without cases the timeswitch line runs alone and nothing waits", "timeswitch\nendtimeswitch\nprint \"after\"\n",
       "1 3 [4:after] 0"},
      {"a window waits for its next step point",
       "timeswitch\ncase from 9:00 to 12:00 step 0:45\nendcase\nendtimeswitch\nprint \"after\"\n",
       "1 2 <5:1800000> 5 [4:after] 0"},
  });
}

}  // namespace fromsource_test
