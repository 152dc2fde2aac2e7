// The trees that the parser builds, compared as dumps: one row per source text.
#include "tests/batch/parsertest.h"
#include "tests/core/busfakes.h"

#include <gtest/gtest.h>

namespace parsetree_test {

class ParseTree : public bustest::BusTest {};

// The source goes to the parser as it stands, and the dump is the whole text expected back. The
// two are compared byte for byte, so indentation, the blank after the dash of a description with
// nothing behind it, and the last line end count as much as the node names.
struct TreeCase {
  const char* name;
  const char* source;
  const char* dump;
};

const TreeCase treeCases[] = {
    {"while loop", "$n = 0\nwhile $n < 3\ninc $n\nwend\n",
     R"(Inner node - empty
  Inner node - empty
    assign node - n (0)
      Node - 0
    Line end node (1) - empty
  cond while - empty
    Bin op (<) - empty
      Node - n (0)
      Node - 3
    Line end node (2) - empty
    Inner node - empty
      Inner node - empty
        action node: inc - empty
          Node - n (0)
        Line end node (3) - empty
)"},
    {"if with else-ifs and an else",
     "if $a\nprint \"1\"\nelse if $b\nprint \"2\"\nelse if $c\nprint \"3\"\n"
     "else\nprint \"4\"\nendif\n",
     R"(Inner node - empty
  cond if - empty
    Node - a (0)
    Line end node (1) - empty
    Inner node - empty
      Inner node - empty
        action node: print - empty
          string node - empty
            Node - 1
        Line end node (2) - empty
    cond if - empty
      Node - b (0)
      Line end node (3) - empty
      Inner node - empty
        Inner node - empty
          action node: print - empty
            string node - empty
              Node - 2
          Line end node (4) - empty
      cond if - empty
        Node - c (0)
        Line end node (5) - empty
        Inner node - empty
          Inner node - empty
            action node: print - empty
              string node - empty
                Node - 3
            Line end node (6) - empty
        Inner node - empty
          Inner node - empty
            action node: print - empty
              string node - empty
                Node - 4
            Line end node (8) - empty
)"},
    {"else without statements", "if $a\nprint \"1\"\nelse if $b\nprint \"2\"\nelse\nendif\n",
     R"(Inner node - empty
  cond if - empty
    Node - a (0)
    Line end node (1) - empty
    Inner node - empty
      Inner node - empty
        action node: print - empty
          string node - empty
            Node - 1
        Line end node (2) - empty
    cond if - empty
      Node - b (0)
      Line end node (3) - empty
      Inner node - empty
        Inner node - empty
          action node: print - empty
            string node - empty
              Node - 2
          Line end node (4) - empty
)"},
    {"empty if body", "if $x\nendif\n",
     R"(Inner node - empty
  cond if - empty
    Node - x (0)
    Line end node (1) - empty
    Node - empty
)"},
    {"for downto", "for $i = 10 downto 1\nnext\n",
     R"(Inner node - empty
  cond for - empty
    assign node - i (0)
      Node - 10
    assign node - i (0)
      Bin op (-) - empty
        Node - i (0)
        Node - 1
    Bin op (>=) - empty
      Node - i (0)
      Node - 1
    Line end node (1) - empty
    Node - empty
)"},
    {"for with step", "for $i = 1 to 9 step 2\nprint \"$i\"\nnext\n",
     R"(Inner node - empty
  cond for - empty
    assign node - i (0)
      Node - 1
    assign node - i (0)
      Bin op (+) - empty
        Node - i (0)
        Node - 2
    Bin op (<=) - empty
      Node - i (0)
      Node - 9
    Line end node (1) - empty
    Inner node - empty
      Inner node - empty
        action node: print - empty
          string node - empty
            Node - i (0)
        Line end node (2) - empty
)"},
    {"wait", "wait $x > 5\n",
     R"(Inner node - empty
  cond wait - empty
    Un op (!) - empty
      Bin op (>) - empty
        Node - x (0)
        Node - 5
    Line end node (1) - empty
    Node - empty
)"},
    {"gosub with arguments", "gosub name 1 [$a+1] $x\nname: $p $q $r\nreturn\n",
     R"(Inner node - empty
  Gosub name - empty
    Node - 1
    Bin op (+) - empty
      Node - a (0)
      Node - 1
    Node - x (0)
    Line end node (1) - empty
Subroutine: name - empty
  Line end node (2) - empty
)"},
    {"time switch",
     "timeswitch\ncase 8:00, from 9:00 to 10:00 step 0:30\nprint \"a\"\n"
     "endcase\ncase 12:00\nendcase\nendtimeswitch\n",
     R"(Inner node - empty
  Switch node - empty
    Line end node (1) - empty
    Line end node (2) - empty
    Inner node - empty
      Inner node - empty
        action node: print - empty
          string node - empty
            Node - a
        Line end node (3) - empty
    Line end node (5) - empty
    Node - empty
)"},
    {"folded constant", "$x = 2 * 3\n",
     R"(Inner node - empty
  Inner node - empty
    assign node - x (0)
      Node - 6
    Line end node (1) - empty
)"},
    {"operator node", "$x = $y * 3\n",
     R"(Inner node - empty
  Inner node - empty
    assign node - x (0)
      Bin op (*) - empty
        Node - y (0)
        Node - 3
    Line end node (1) - empty
)"},
    {"do until", "do\ninc $n\nuntil $n >= 3\n",
     R"(Inner node - empty
  cond do - empty
    Bin op (>=) - empty
      Node - n (0)
      Node - 3
    Line end node (3) - empty
    Inner node - empty
      Inner node - empty
        action node: inc - empty
          Node - n (0)
        Line end node (2) - empty
)"},
    {"subroutine with locals", "s: $a\nlocal $b\n$b = $a\nreturn\ngosub s 1\n",
     R"(Inner node - empty
  Gosub s - empty
    Node - 1
    Line end node (5) - empty
Subroutine: s - empty
  Line end node (1) - empty
  Inner node - empty
    Inner node - empty
      assign node - b (0)
        Node - a (0)
      Line end node (3) - empty
)"},
    {"statements",
     "input $v [1]-[9] :[5] \"n\"\ninput YN $y \"q\"\ninput OK \"ok\"\n"
     "delay 2\nat 12:30\n&s = \"a\" + &t\nstop\n",
     R"(Inner node - empty
  Inner node - empty
    action node: input var - empty
      Node - v (0)
      Node - 1
      Node - 9
      string node - empty
        Node - n
      Node - 5
    Line end node (1) - empty
  Inner node - empty
    action node: input yn - empty
      Node - y (0)
      string node - empty
        Node - q
    Line end node (2) - empty
  Inner node - empty
    action node: input ok - empty
      string node - empty
        Node - ok
    Line end node (3) - empty
  Inner node - empty
    action node: delay - empty
      Node - 2
    Line end node (4) - empty
  Inner node - empty
    action node: at - empty
      Node - 45000
    Line end node (5) - empty
  Inner node - empty
    string assign node - 
      string op node - empty
        string node - empty
          Node - a
        Node - 
    Line end node (6) - empty
  Inner node - empty
    action node: stop - empty
    Line end node (7) - empty
)"},
};

// The checks inside the loop are EXPECTs, so one differing tree does not hide the results of the
// rows after it. The row name goes into the failure text because the assertion itself is the same
// line for every row.
TEST_F(ParseTree, Shapes) {
  for (const auto& c : treeCases) {
    // A new program per row keeps variables and subroutines of one source out of the next dump. No
    // handler or listener is passed, since the tree is only built and dumped and its statements
    // never run.
    batchtest::Compiled compiled = batchtest::Compile(c.source);
    // An errorLine of -1 means that the parser met no error. The captured error output is added to
    // the message because Compile has taken it off the console.
    EXPECT_EQ(compiled.program->errorLine, -1) << c.name << ": " << compiled.stderrText;
    EXPECT_EQ(batchtest::Dump(*compiled.program), c.dump) << c.name;
  }
}

// The cases hang in their own list, not among the children, so the dump above does not show them.
TEST_F(ParseTree, TimeSwitchCaseList) {
  // The first case mixes a single time with a stepped range, the second a time with a variable, so
  // both kinds of entry in a case list and a value known only at run time are covered.
  batchtest::Compiled compiled = batchtest::Compile(
      "timeswitch\ncase 8:00, from 9:00 to 10:00 step 0:30\nendcase\n"
      "case 12:00, $t\nendcase\nendtimeswitch\n");
  // From here on a failed check has to leave the test, because the following lines dereference
  // what it has established.
  ASSERT_EQ(compiled.program->errorLine, -1) << compiled.stderrText;
  auto root = dynamic_cast<cInnerNode*>(compiled.program->runContext.root.Get());
  // The null test comes first so that a failed cast never reaches the size, and the size is
  // settled before children[0] is read.
  ASSERT_TRUE(root != nullptr && root->children.size() == 1);
  auto timeSwitch = dynamic_cast<cSwitchNode*>(root->children[0].Get());
  ASSERT_NE(timeSwitch, nullptr);
  // One line end for the timeswitch line, then a line end and a body for each of the two cases: 1
  // + 2 * 2 = 5. Empty bodies count too, since they stay as bare nodes.
  EXPECT_EQ(timeSwitch->children.size(), 5u);
  ASSERT_EQ(timeSwitch->cases.size(), 2u);
  std::ostringstream out;
  for (const auto& c : timeSwitch->cases) {
    auto caseNode = dynamic_cast<cCaseNode*>(c.Get());
    ASSERT_NE(caseNode, nullptr);
    // A case is absent from the children of the switch but must still name it as its parent, so
    // that the way up the tree works from either list.
    EXPECT_EQ(caseNode->parent, timeSwitch);
    // The case is printed by itself, yet its text starts four spaces in: the switch stands one
    // level below the root, and its cases one level below that.
    out << c;
  }
  // Times are held as seconds since midnight: 8:00 is 8 * 3600 = 28800, and the range runs from
  // 32400 to 36000 in steps of 30 * 60 = 1800. The range keeps its three numbers as children in
  // the order from, to, step and is not expanded into single times. $t stays a variable node.
  EXPECT_EQ(out.str(), R"(    Case node - empty
      Node - 28800
      FromToStepNode - empty
        Node - 32400
        Node - 36000
        Node - 1800
    Case node - empty
      Node - 43200
      Node - t (0)
)");
}

}  // namespace parsetree_test
