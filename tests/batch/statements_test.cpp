// Expressions, assignments, object commands and actions inside running programs: values, folding, the texts of
// their errors, what reaches the command handler and the listener, and that nothing waits inside a run.
#include "tests/batch/coursetable.h"
#include "tests/core/busfakes.h"

#include <gtest/gtest.h>

#include <sstream>

namespace statements_test {

using batchtest::Course;
using batchtest::Driver;
using batchtest::Nodes;
using batchtest::PrintLine;
using batchtest::PrintVarLine;
using batchtest::TreeBuilder;

class Statements : public bustest::BusTest {};

// Prints one quoted text made of several parts, so literal pieces and variables are joined by the
// text node and reach the listener as a single event.
cNodePointer PrintParts(TreeBuilder& b, int32_t line, const Nodes& parts) {
  return b.Line(line, b.Action(cActionNode::print, {b.Str(parts)}));
}

// $r = expression, on line 2 after $x = 4, $a = 0, $b = 1, $c = 0 on line 1.
Course Expression(const char* name, std::function<cNodePointer(TreeBuilder&)> expression, const char* result,
                  const char* errors = "") {
  // A trace without errors reads "1 2 0": both lines, then 0 for the end of the program. An error
  // text goes between the 2 and the 0 and needs a blank after it, which is why the two endings
  // differ.
  std::string trace = std::string("1 2 ") + errors + (errors[0] != 0 ? " 0" : "0");
  // The expression is captured by value, because the course builds its tree after this function
  // has returned.
  return {name,
          [expression](TreeBuilder& b) {
            // The four assignments share one line, so the setup adds a single 1 to the trace
            // however many variables it sets.
            cNodePointer setup = b.Line(1, b.Block({b.Assign("x", b.Num(4)), b.Assign("a", b.Num(0)),
                                                    b.Assign("b", b.Num(1)), b.Assign("c", b.Num(0))}));
            return b.Block({setup, b.Line(2, b.Assign("r", expression(b)))});
          },
          trace,
          {{"r", result}}};
}

TEST_F(Statements, Expressions) {
  // The trees are built by hand, so a row shows how a given grouping is evaluated, not how the
  // source is parsed. 2 ^ (3 ^ 2) is 2 ^ 9 = 512, where grouping to the left would give 64. 2 = 2
  // = 2 compares the first result, 1, with 2 and gives 0. A remainder takes the sign of its left
  // operand, so -4 % 3 is -1. Division by zero yields "no value", shown as -, without an error. In
  // the error rows $r is never assigned and reads 0.
  const Course rows[] = {
      Expression(
          "-2 ^ 2 is -(2 ^ 2)", [](TreeBuilder& b) { return b.Un('-', b.Bin('^', b.Num(2), b.Num(2))); }, "-4"),
      Expression(
          "2 ^ 3 ^ 2 groups to the right",
          [](TreeBuilder& b) { return b.Bin('^', b.Num(2), b.Bin('^', b.Num(3), b.Num(2))); }, "512"),
      Expression(
          "1 = 1 = 1", [](TreeBuilder& b) { return b.Bin('=', b.Bin('=', b.Num(1), b.Num(1)), b.Num(1)); }, "1"),
      Expression(
          "2 = 2 = 2", [](TreeBuilder& b) { return b.Bin('=', b.Bin('=', b.Num(2), b.Num(2)), b.Num(2)); }, "0"),
      Expression(
          "1 / 0 has no value", [](TreeBuilder& b) { return b.Bin('/', b.Num(1), b.Num(0)); }, "-"),
      Expression(
          "$x * (1 + 2)", [](TreeBuilder& b) { return b.Bin('*', b.Var("x"), b.Bin('+', b.Num(1), b.Num(2))); }, "12"),
      Expression(
          "$a or $b and $c",
          [](TreeBuilder& b) {
            // With the setup values this is 0 or (1 and 0), which gives 0.
            return b.Bin(batchop::orOp, b.Var("a"), b.Bin(batchop::andOp, b.Var("b"), b.Var("c")));
          },
          "0"),
      Expression(
          "!$a and $b", [](TreeBuilder& b) { return b.Bin(batchop::andOp, b.Un('!', b.Var("a")), b.Var("b")); }, "1"),
      Expression(
          "-$x % 3", [](TreeBuilder& b) { return b.Bin('%', b.Un('-', b.Var("x")), b.Num(3)); }, "-1"),
      Expression(
          "$x != 4, $x <= 4, $x >= 5 added",
          [](TreeBuilder& b) {
            // With $x = 4 the three comparisons give 0, 1 and 0. Their sum of 1 shows that a
            // comparison yields a plain number that can be calculated with.
            return b.Bin('+',
                         b.Bin('+', b.Bin(batchop::notEqual, b.Var("x"), b.Num(4)),
                               b.Bin(batchop::lessOrEqual, b.Var("x"), b.Num(4))),
                         b.Bin(batchop::greaterOrEqual, b.Var("x"), b.Num(5)));
          },
          "1"),
      Expression(
          "$x / 8 - 0.25 keeps decimals",
          [](TreeBuilder& b) { return b.Bin('-', b.Bin('/', b.Var("x"), b.Num(8)), b.Num(25, 2)); }, "0.25"),
      Expression(
          "an unknown operator", [](TreeBuilder& b) { return b.Bin(999, b.Var("x"), b.Var("x")); }, "0",
          "[12:BinOpNode has unknown operation]"),
      Expression(
          "a failed operand makes every operator above it report",
          [](TreeBuilder& b) { return b.Bin('+', b.Bin('*', b.Str("t"), b.Var("x")), b.Num(1)); }, "0",
          "[12:error evaluating bin op node] [12:error evaluating bin op node]"),
      Expression(
          "a prefix operator over a failed operand stays silent",
          [](TreeBuilder& b) { return b.Un('-', b.Bin('*', b.Str("t"), b.Var("x"))); }, "0",
          "[12:error evaluating bin op node]"),
  };
  batchtest::RunCourses(rows);
}

TEST_F(Statements, FoldingAtBuildTime) {
  Driver d;
  auto& b = d.build;
  // The builder folds from the inside out: 2 * 3 becomes the literal 6, then 1 + 6 becomes 7, and
  // no operator node is left to run.
  cNodePointer folded = b.Bin('+', b.Num(1), b.Bin('*', b.Num(2), b.Num(3)));
  EXPECT_EQ(dynamic_cast<cInnerNode*>(folded.Get()), nullptr) << "1 + 2 * 3 is one literal";
  std::ostringstream out;
  folded.Get()->value.Print(out);
  EXPECT_EQ(out.str(), "7");

  // Only the part without a variable is folded. The multiplication stays a node, with $x on the
  // left and the finished 3 as its second child.
  cNodePointer kept = b.Bin('*', b.Var("x"), b.Bin('+', b.Num(1), b.Num(2)));
  auto op = dynamic_cast<cBinOpNode*>(kept.Get());
  ASSERT_NE(op, nullptr) << "a variable is never folded";
  auto right = dynamic_cast<const cVTNumber*>(op->children[1]->value.Get());
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->GetNumber().Format(), "3");
  // An empty result means "not folded", not an error. The caller can then keep the operator node,
  // and the unknown operation is reported when the program runs.
  EXPECT_TRUE(FoldBinaryOperation(cBinOpNode(999), b.Num(1), b.Num(2)).IsEmpty()) << "an unknown operator";
  EXPECT_TRUE(FoldUnaryOperation(cUnOpNode('+'), b.Num(1)).IsEmpty());
  // Operators of two characters have codes beyond the character range, so the description has to
  // give their sign and not the code.
  EXPECT_EQ(batchtest::Text(cBinOpNode(batchop::greaterOrEqual).GetDescription()), "Bin op (>=)");
  EXPECT_EQ(batchtest::Text(cUnOpNode('!').GetDescription()), "Un op (!)");
}

TEST_F(Statements, TextsAndAssignments) {
  const Course rows[] = {
      {"numbers inside a quoted text keep their decimals; no value shows as -",
       [](TreeBuilder& b) {
         // The second argument of Num is the number of decimals: 125 with 1 is 12.5, and -325 with
         // 2 is -3.25.
         return b.Block(
             {b.Line(1, b.Assign("v", b.Num(125, 1))), b.Line(2, b.Assign("w", b.Num(-325, 2))),
              b.Line(3, b.Assign("n", b.Bin('/', b.Num(1), b.Num(0)))),
              PrintParts(b, 4, {b.Piece("v="), b.Var("v"), b.Piece(" w="), b.Var("w"), b.Piece(" n="), b.Var("n")})});
       },
       "1 2 3 4 [4:v=12.5 w=-3.25 n=-] 0"},
      {"three texts joined with two plus signs",
       [](TreeBuilder& b) {
         // The joins are nested to the left, as "ab" + "cd" + "ef" groups, so the result of the
         // inner join has to serve as an operand of the outer one.
         return b.Block({b.Line(1, b.StrAssign("s", b.StrOp(b.StrOp(b.Str("ab"), b.Str("cd")), b.Str("ef")))),
                         PrintParts(b, 2, {b.StrVar("s")})});
       },
       "1 2 [4:abcdef] 0"},
      {"a string assignment joins a text and a string variable",
       [](TreeBuilder& b) {
         return b.Block({b.Line(1, b.StrAssign("s", b.Str("x"))),
                         b.Line(2, b.StrAssign("t", b.StrOp(b.Str("pre-"), b.StrVar("s")))),
                         PrintParts(b, 3, {b.StrVar("t")})});
       },
       "1 2 3 [4:pre-x] 0"},
      {"a joined operand that is no text",
       [](TreeBuilder& b) { return b.Block({b.Line(1, b.StrAssign("s", b.StrOp(b.Str("a"), b.Num(1))))}); },
       "1 [12:error evaluating string op node] 0"},
      {"$x = 1 + 2 stores 3",
       [](TreeBuilder& b) { return b.Block({b.Line(1, b.Assign("x", b.Bin('+', b.Num(1), b.Num(2))))}); },
       "1 0",
       {{"x", "3"}}},
      {"$x = $x * 2 doubles on every pass",
       [](TreeBuilder& b) {
         return b.Block({b.Line(1, b.Assign("x", b.Num(1))),
                         b.For("i", b.Num(1), b.Num(3), 2,
                               b.Block({b.Line(3, b.Assign("x", b.Bin('*', b.Var("x"), b.Num(2))))}))});
       },
       "1 2 3 2 3 2 3 0",
       {{"x", "8"}}},
      {"$x = $y / 0 stores no value without an error",
       [](TreeBuilder& b) { return b.Block({b.Line(1, b.Assign("x", b.Bin('/', b.Var("y"), b.Num(0))))}); },
       "1 0",
       {{"x", "-"}}},
      {"a failed right side leaves the variable as it was",
       [](TreeBuilder& b) {
         return b.Block(
             {b.Line(1, b.Assign("x", b.Num(7))), b.Line(2, b.Assign("x", b.Bin('+', b.Str("a"), b.Num(1))))});
       },
       "1 2 [12:error evaluating bin op node] 0",
       {{"x", "7"}}},
      {"an assignment whose target is no variable",
       [](TreeBuilder& b) {
         // Made by hand because the builder's Assign takes a variable name and so cannot produce a
         // number as target.
         cNodePointer node(new cAssignNode(cValuePointer(new cVTNumber(cNumber(1, 0)))));
         // With its one child in place the node passes the check of the child count, so the error
         // that follows comes from the target alone.
         static_cast<cInnerNode*>(node.Get())->AddChild(b.Num(2));
         return b.Block({b.Line(1, node)});
       },
       "1 [12:error evalutating assign node] 0"},
      {"an assignment without its expression",
       [](TreeBuilder& b) {
         // Both nodes lack their child. The second line runs after the first has failed, which
         // shows that such an error does not end the program.
         return b.Block(
             {b.Line(1, cNodePointer(new cAssignNode(b.VarValue("x")))),
              b.Line(2, cNodePointer(new cStringAssignNode(cValuePointer(new cVTStringVar("s", &b.scope)))))});
       },
       "1 [12:Error childcount of assign node not 1] 2 [12:Error childcount of string assign node not 1] 0"},
  };
  batchtest::RunCourses(rows);
}

TEST_F(Statements, AFailedAssignmentSaysSoOnStandardOutput) {
  Driver d;
  auto& b = d.build;
  testing::internal::CaptureStdout();
  bool started = d.Start(b.Block({b.Line(1, b.Assign("x", b.Bin('+', b.Str("a"), b.Num(1))))}));
  d.RunToEnd();
  // The capture is closed before the ASSERT below can leave the test, since a capture left open
  // would swallow later output.
  const std::string captured = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(started);
  EXPECT_EQ(captured, "Error in cVTVarBase::SetValue\n");
}

TEST_F(Statements, ObjectCommands) {
  // In the trace k and a number give the kind of a parameter: 0 a text, 1 a string variable, 2 a
  // variable, 3 a computed value, 4 something unusable. The values follow after the kinds. A
  // variable shows its name and its present value, as in x (5), and a computed one just its
  // number.
  const Course rows[] = {
      {"a text, [1 + 2], $x and &s have the kinds 0, 3, 2, 1",
       [](TreeBuilder& b) {
         return b.Block(
             {b.Line(1, b.Assign("x", b.Num(5))), b.Line(2, b.StrAssign("s", b.Str("str"))),
              b.Line(3, b.Command("Chart", "Show",
                                  {b.Str("title"), b.Bin('+', b.Num(1), b.Num(2)), b.Var("x"), b.StrVar("s")}))});
       },
       "1 2 3 {Chart.Show k0 k3 k2 k1 title 3 x (5) str} 0"},
      {"[$x] counts as the variable, [$x + 0] as its value now",
       [](TreeBuilder& b) {
         return b.Block({b.Line(1, b.Assign("x", b.Num(5))),
                         b.Line(2, b.Command("Dev", "Set", {b.Var("x"), b.Bin('+', b.Var("x"), b.Num(0))})),
                         b.Line(3, b.Assign("x", b.Num(6)))});
       },
       "1 2 {Dev.Set k2 k3 x (5) 5} 3 0"},
      {"a command without parameters",
       [](TreeBuilder& b) { return b.Block({b.Line(1, b.Command("Win", "Close", {}))}); }, "1 {Win.Close} 0"},
      {"the card statement",
       [](TreeBuilder& b) { return b.Block({b.Line(1, b.Command("card", "", {b.Str("Card 1")}))}); },
       "1 {card. k0 Card 1} 0"},
      {"an unusable parameter gives no values at all",
       [](TreeBuilder& b) {
         // Both kinds are still listed, but the unusable second parameter also suppresses the
         // value of the valid first one: a command gets its complete list of values or none.
         return b.Block({b.Line(1, b.Command("Win", "Open", {b.Str("a"), b.Empty()}))});
       },
       "1 {Win.Open k0 k4} 0"},
  };
  batchtest::RunCourses(rows);

  Driver silent;
  // The handler is removed before the program starts. Running must then pass over the command
  // without an error, leaving only the line numbers in the trace.
  silent.context.commandHandler = nullptr;
  ASSERT_TRUE(silent.Start(silent.build.Block({silent.build.Line(1, silent.build.Command("Win", "Close", {}))})));
  silent.RunToEnd();
  EXPECT_EQ(silent.Trace(), "1 0") << "without a handler a command does nothing";
}

TEST_F(Statements, CommandParameterValues) {
  Driver d;
  auto& b = d.build;
  cNodePointer node = b.Command("Chart", "Show", {b.Str("t"), b.Num(3), b.Var("x"), b.StrVar("s")});
  auto command = static_cast<cCommandNode*>(node.Get());
  // A quoted text has no value until it has been stepped. No program runs here, so the test does
  // by hand what a run would do first: mark the node as not done, then step it once.
  command->children[0]->SetDone(false);
  cNode* next = nullptr;
  command->children[0]->Step(d.context, next);  // the quoted text gets its value
  auto values = command->EvaluateParameters();
  ASSERT_EQ(values.size(), 4u);
  auto text = dynamic_cast<const cVTText*>(values[0].Get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetKind(), cVTText::kindIdentifier) << "a new text of kind 1";
  // Pointers are compared, not contents: the handler gets the very value object of the node and no
  // copy. For variables this sharing is what lets a command store a result.
  EXPECT_EQ(values[1].Get(), command->children[1]->value.Get()) << "numbers are shared";
  EXPECT_EQ(values[2].Get(), command->children[2]->value.Get()) << "variables are shared, to be written to";
  EXPECT_EQ(values[3].Get(), command->children[3]->value.Get());
  // The CloneTree tag selects the constructor that copies the nodes themselves; the copy must
  // still carry the object and command names.
  cNodePointer copy(node, cNodePointer::CloneTree{});
  EXPECT_EQ(batchtest::Text(copy->GetDescription()), "command node: Chart: Show");
}

TEST_F(Statements, Actions) {
  // Square brackets hold a kind and its text, angle brackets an event kind and what it hands over.
  // Print, comment and log are kinds 4, 5 and 6 of the texts, and errors are kind 12. The numbers
  // in the two kinds of brackets are separate series: <4:45000> is an at event and not a print.
  const Course rows[] = {
      {"print, comment and log",
       [](TreeBuilder& b) {
         return b.Block({PrintLine(b, 1, "abc"), b.Line(2, b.Action(cActionNode::comment, {b.Str("c")})),
                         b.Line(3, b.Action(cActionNode::log, {b.Str("l")}))});
       },
       "1 [4:abc] 2 [5:c] 3 [6:l] 0"},
      {"input ok",
       [](TreeBuilder& b) { return b.Block({b.Line(1, b.Action(cActionNode::inputOk, {b.Str("go on")}))}); },
       "1 <0:go on> 0"},
      {"input yn stores 1 for yes and 0 for no",
       [](TreeBuilder& b) {
         // Both questions store into the same variable, so the second print shows that a "no"
         // overwrites the earlier 1 with 0 and does not merely leave it alone.
         return b.Block(
             {b.Line(1, b.Action(cActionNode::inputYesNo, {b.Var("y"), b.Str("sure?")})), PrintVarLine(b, 2, "y"),
              b.Line(3, b.Action(cActionNode::inputYesNo, {b.Var("y"), b.Str("really?")})), PrintVarLine(b, 4, "y")});
       },
       "1 <1:sure?> 2 [4:1] 3 <1:really?> 4 [4:0] 0"},
      {"input var offers the lower bound without an initial value, else the initial value",
       [](TreeBuilder& b) {
         // The operands are variable, lower bound, upper bound, text and, optionally, the initial
         // value. Four of them make the question start at the lower bound 1, five at the given 5.
         // The queued answers 7 and 2.5 are what the prints show.
         return b.Block(
             {b.Line(1, b.Action(cActionNode::inputVar, {b.Var("v"), b.Num(1), b.Num(10), b.Str("n?")})),
              PrintVarLine(b, 2, "v"),
              b.Line(3, b.Action(cActionNode::inputVar, {b.Var("v"), b.Num(1), b.Num(10), b.Str("m?"), b.Num(5)})),
              PrintVarLine(b, 4, "v")});
       },
       "1 <2:1..10 init 1 n?> 2 [4:7] 3 <2:1..10 init 5 m?> 4 [4:2.5] 0"},
      {"delay hands over its number as computed",
       [](TreeBuilder& b) { return b.Block({b.Line(1, b.Action(cActionNode::delay, {b.Num(5, 1)}))}); }, "1 <6:0.5> 0"},
      {"contdelay and a delay of an hour",
       [](TreeBuilder& b) {
         return b.Block({b.Line(1, b.Action(cActionNode::contDelay, {b.Num(2)})),
                         b.Line(2, b.Action(cActionNode::delay, {b.Num(3600)}))});
       },
       "1 <7:2> 2 <6:3600> 0"},
      {"at 12:30 and at 12:30:00 both hand over 45000 seconds",
       [](TreeBuilder& b) {
         return b.Block({b.Line(1, b.Action(cActionNode::at, {b.Time("12:30")})),
                         b.Line(2, b.Action(cActionNode::at, {b.Time("12:30:00")}))});
       },
       "1 <4:45000> 2 <4:45000> 0"},
      {"a delay whose expression failed raises nothing",
       [](TreeBuilder& b) {
         return b.Block(
             {b.Line(1, b.Action(cActionNode::delay, {b.Bin('+', b.Str("a"), b.Num(1))})), PrintLine(b, 2, "next")});
       },
       "1 [12:error evaluating bin op node] 2 [4:next] 0"},
      {"stop raises kind 8, end kind 9",
       [](TreeBuilder& b) {
         return b.Block({b.Line(1, b.Action(cActionNode::stop)), b.Line(2, b.Action(cActionNode::end))});
       },
       "1 <8> 2 <9> 0"},
      {"inc and dec",
       [](TreeBuilder& b) {
         return b.Block({b.Line(1, b.Assign("n", b.Num(5))), b.Line(2, b.Action(cActionNode::inc, {b.Var("n")})),
                         b.Line(3, b.Action(cActionNode::inc, {b.Var("n")})),
                         b.Line(4, b.Action(cActionNode::dec, {b.Var("n")}))});
       },
       "1 2 3 4 0",
       {{"n", "6"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // These rows go through their own loop because the listener needs its answers queued before a
    // run. A new driver per row starts every row with the first answer: yes, then no, and 7, then
    // cNumber(25, 1) = 2.5.
    Driver d;
    d.listener.yesNo = {1, 0};
    d.listener.numbers = {cNumber(7, 0), cNumber(25, 1)};
    batchtest::RunCourse(row, d);
  }
}

TEST_F(Statements, ActionChildCountTexts) {
  // The number of operands is wrong in every row, and the text is compared letter for letter. Only
  // input var accepts two counts, 4 or 5, and it is the one whose text also gives the count it
  // found.
  struct Row {
    int32_t kind;
    int children;
    const char* text;
  } rows[] = {
      {cActionNode::print, 0, "error print node childsize not 1"},
      {cActionNode::comment, 2, "error comment node childsize not 1"},
      {cActionNode::log, 0, "error log node childsize not 1"},
      {cActionNode::inputOk, 0, "error intputok node childsize not 1"},
      {cActionNode::inputYesNo, 1, "error inputyn node childsize not 2"},
      {cActionNode::inputVar, 3, "error intputok node childsize not 4 or 5, but 3"},
      {cActionNode::delay, 0, "error delay node childsize not 1"},
      {cActionNode::contDelay, 2, "error contdelay node childsize not 1"},
      {cActionNode::at, 0, "error at node childsize not 1"},
      {cActionNode::inc, 0, "error inc node childsize not 1"},
      {cActionNode::dec, 2, "error dec node childsize not 1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    Driver d;
    auto& b = d.build;
    Nodes operands;
    // Plain numbers will do as operands, even where a text or a variable belongs, because the
    // count is checked before an operand is used.
    for (int i = 0; i < row.children; ++i) operands.push_back(b.Num(1));
    ASSERT_TRUE(d.Start(b.Block({b.Line(1, b.Action(row.kind, operands))})));
    d.RunToEnd();
    EXPECT_EQ(d.Trace(), std::string("1 [12:") + row.text + "] 0");
  }
  // The kinds in use run past 8, but 8 itself is not an action and must not borrow a neighbour's
  // name.
  EXPECT_EQ(batchtest::Text(cActionNode(8).GetDescription()), "action node: unknown");
}

TEST_F(Statements, WithoutAListenerActionsDoNothing) {
  Driver d;
  auto& b = d.build;
  d.context.eventListener = nullptr;
  ASSERT_TRUE(d.Start(b.Block({PrintLine(b, 1, "abc"), b.Line(2, b.Action(cActionNode::delay, {b.Num(1)})),
                               b.Line(3, b.Action(cActionNode::inputYesNo, {b.Var("y"), b.Str("q")})),
                               b.Line(4, b.Action(cActionNode::print, {}))})));
  d.RunToEnd();
  EXPECT_EQ(d.Trace(), "1 2 3 4 0");
}

// Counts every read of the clock: holds are handed to the engine, never waited for here.
class CountingClock : public cBatchClock {
 public:
  // Fixed at 36000000 ms, which is 10 * 3600 * 1000 or 10:00 UTC, so the wait until a later time
  // of day can be calculated exactly.
  int64_t NowMs() const override {
    ++reads;
    return 36000000;
  }
  // Mutable because the clock's interface declares NowMs const, while counting has to change the
  // object.
  mutable int reads = 0;
};

TEST_F(Statements, NothingWaitsInsideARun) {
  CountingClock clock;
  // The clock is set for the whole process and is a local object here, so it has to be taken out
  // again before the test returns.
  SetBatchClock(&clock);
  const char* tz = std::getenv("TZ");
  // Copied because the pointer from getenv may no longer be valid once setenv has changed the
  // variable.
  std::string savedTz = tz != nullptr ? tz : "";
  // The case times are local times of day; with another zone the fixed clock would not read 10:00,
  // and the expected hold would be wrong.
  setenv("TZ", "UTC", 1);
  Driver d;
  auto& b = d.build;
  clock.reads = 0;  // the variables read it once for their stopwatch
  ASSERT_TRUE(d.Start(b.Block({b.Line(1, b.Action(cActionNode::delay, {b.Num(3600)})),
                               b.Line(2, b.Action(cActionNode::at, {b.Time("12:30")})), b.Wait(b.Var("never"), 3)})));
  d.RunToEnd(4);
  EXPECT_EQ(clock.reads, 0) << "delay, at and wait never read the clock";
  EXPECT_EQ(d.Trace(), "1 <6:3600> 2 <4:45000> 3 3 3");

  Driver sw;
  auto& s = sw.build;
  // Set back again because building the second driver reads the clock too.
  clock.reads = 0;
  ASSERT_TRUE(sw.Start(s.Block({s.Switch(1, {{{s.Time("11:00")}, 2, {}}}), PrintLine(s, 3, "after")})));
  sw.RunToEnd();
  EXPECT_EQ(clock.reads, 1) << "a time switch reads the clock once per pass";
  EXPECT_EQ(sw.Trace(), "1 2 <5:3600000> 3 [4:after] 0");
  SetBatchClock(nullptr);
  // An unset zone is removed again rather than set to an empty text, because the two do not mean
  // the same to the time functions.
  if (tz != nullptr)
    setenv("TZ", savedTz.c_str(), 1);
  else
    unsetenv("TZ");
}

}  // namespace statements_test
