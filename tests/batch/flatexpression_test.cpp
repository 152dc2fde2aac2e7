// The flat lists that the loops' tables evaluate against EvaluateWhole, which they stand in for: two copies of
// each statement, one evaluated as a list and one walked, pass after pass with the same changes between the
// passes, leave the same values, done flags and cursors, variables, listener calls, command lines and errors.
#include "batch/flatexpression.h"

#include "tests/batch/treebuilder.h"
#include "tests/core/busfakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace flatexpression_test {

using batchtest::TreeBuilder;
using Log = std::vector<std::string>;

class ChangeRecorder : public cVariableChangeListener {
 public:
  explicit ChangeRecorder(Log& log) : log(log) {}
  void OnVariableChanged(const wxString& name, const wxString& valueText) override {
    log.push_back("told " + (name + "=" + valueText).utf8_string());
  }
  Log& log;
};

// One copy of a statement with its own scope, context and recorders; other is a second scope whose variables
// a statement may mix in.
struct Side {
  Side() : events(log), changes(log), build(scope, context) {
    context.eventListener = &events;
    scope.SetChangeListener(&changes);
  }
  cInnerNode& Root() const { return static_cast<cInnerNode&>(*root); }
  // The operator below the root, for the rows that change it.
  cInnerNode& Child() const { return static_cast<cInnerNode&>(*Root().children[0]); }
  void Set(const char* name, cNumber n) { scope.SetNumericValue(cVTVar(name, &scope), n); }
  std::string Read(const char* name) { return scope.GetNumericValue(cVTVar(name, &scope)).Format().utf8_string(); }

  Log log;  // events, listener calls and command lines, in order
  cVariables scope, other;
  cBatchRunContext context;
  batchtest::RecordingListener events;
  ChangeRecorder changes;
  TreeBuilder build;
  cCommandNameTable* names = nullptr;  // the fixture's, for the rows that register a device variable
  cNodePointer root;
  cValuePointer held;  // a second holder of a node's value, for the row that shares one
};

// Every node of the subtree: its description, value, done flag and cursor.
std::string State(const cNode& node) {
  std::ostringstream out;
  out << node.GetDescription().utf8_string() << " = ";
  if (node.value)
    node.value.Print(out);
  else
    out << "empty";
  out << (node.done ? " done" : "");
  if (auto inner = AsInner(const_cast<cNode*>(&node))) {
    out << " cursor " << inner->StepCursor() << " [";
    for (const auto& child : inner->children) out << State(*child) << "; ";
    out << "]";
  }
  return out.str();
}

using Change = std::function<void(Side&)>;

struct Row {
  const char* name;
  std::function<cNodePointer(Side&)> statement;
  std::vector<Change> passes;      // one pass each, after its change (none for an empty one)
  std::vector<const char*> names;  // the variables compared after each pass
};

class FlatExpression : public bustest::BusTest {
 public:
  // TIMER reads a clock that stands still.
  batchtest::FixedClock clock{86400000};
  batchtest::UtcBatchClock utc{clock};

  FlatExpression() {
    table->Register("Temp", ch_UserVar, true);
    store.Update(cVarCommand(ch_UserVar, "Temp", wxString("21.5"), -1));
    SetCommandLineCheck(eCommandLineSource::Batch, [this](const cCommandLineRequest& r, wxString&) {
      if (current != nullptr) current->log.push_back(("line " + r.line).utf8_string());
      return false;
    });
  }
  ~FlatExpression() override { SetCommandLineCheck(eCommandLineSource::Batch, {}); }

  // Each row's passes go through the list as a statement evaluates it and again as a loop's test does.
  void Compare(const Row& row) {
    SCOPED_TRACE(row.name);
    for (bool test : {false, true}) Compare(row, test);
  }

  // A loop's test reads the condition's done flag and number after the pass.
  static bool Holds(const cNode& root) {
    auto number = AsNumber(root.value.Get());
    return root.IsDone() && number != nullptr && NumberOf(*number).IsTrue();
  }

  void Compare(const Row& row, bool test) {
    SCOPED_TRACE(test ? "as a test" : "as a statement");
    Side flat, walk;
    for (Side* side : {&flat, &walk}) {
      side->names = table.get();
      side->root = row.statement(*side);
      side->root->SetDoneRecursive(false);
    }
    ASSERT_TRUE(flat.Root().IsPlainExpression());
    cFlatExpression list(flat.Root());
    for (size_t pass = 0; pass < row.passes.size(); ++pass) {
      SCOPED_TRACE(pass);
      for (Side* side : {&flat, &walk}) {
        current = side;
        if (row.passes[pass]) row.passes[pass](*side);
      }
      bool holds = false;
      Evaluate(flat, [&] {
        if (test)
          holds = list.EvaluateTest(flat.context);
        else
          list.Evaluate(flat.context);
      });
      Evaluate(walk, [&] { walk.Root().EvaluateWhole(walk.context); });
      if (test) EXPECT_EQ(holds, Holds(walk.Root()));
      EXPECT_EQ(State(flat.Root()), State(walk.Root()));
      EXPECT_EQ(flat.log, walk.log);
      for (const char* name : row.names) EXPECT_EQ(flat.Read(name), walk.Read(name)) << name;
      // The operands as a for-loop's table reads them for its test.
      cNumber a, b;
      if (auto op = AsBinOp(flat.root.Get()); op != nullptr && list.RootOperands(a, b)) {
        EXPECT_EQ(a.Format(), op->OperandNumber(0).Format());
        EXPECT_EQ(b.Format(), op->OperandNumber(1).Format());
      }
      // The parent re-arms the statement for the next pass.
      flat.root->done = walk.root->done = false;
    }
  }

  // The trace lines that the pass writes go into the side's log.
  void Evaluate(Side& side, const std::function<void()>& pass) {
    current = &side;
    testing::internal::CaptureStdout();
    pass();
    std::string trace = testing::internal::GetCapturedStdout();
    if (!trace.empty()) side.log.push_back("trace " + trace);
    current = nullptr;
  }

  Side* current = nullptr;  // whose command lines the check records
};

// Every operator on pairs of whole numbers (at and beyond the ends of the range, no value), of decimals and of
// both mixed, alone as a test, assigned, and below or over another operator, alone or assigned.
TEST_F(FlatExpression, OperatorsOnEveryKindOfNumber) {
  const int32_t ops[] = {'+',           '-',
                         '*',           '/',
                         '%',           '^',
                         '<',           batchop::lessOrEqual,
                         '>',           batchop::greaterOrEqual,
                         '=',           batchop::notEqual,
                         batchop::orOp, batchop::andOp};
  const std::pair<cNumber, cNumber> pairs[] = {
      {cNumber(3, 0), cNumber(4, 0)},
      {cNumber(4, 0), cNumber(4, 0)},
      {cNumber(-7, 0), cNumber(2, 0)},
      {cNumber(12, 0), cNumber(-4, 0)},
      {cNumber(0, 0), cNumber(0, 0)},
      {cNumber(5, 0), cNumber(0, 0)},
      {cNumber(2147483647, 0), cNumber(1, 0)},
      {cNumber(-2147483647, 0), cNumber(1, 0)},
      {cNumber(-2147483647, 0), cNumber(-1, 0)},
      {cNumber(2147483647, 0), cNumber(2147483647, 0)},
      {cNumber(46341, 0), cNumber(46341, 0)},
      {cNumber(15, 1), cNumber(15, 1)},
      {cNumber(15, 1), cNumber(2, 0)},
      {cNumber(3, 0), cNumber(30, 1)},
      {cNumber(1, 1), cNumber(2, 1)},
      {cNumber(3, 1), cNumber(3, 1)},
      {cNumber(2147483647, 3), cNumber(2147483647, 0)},
      {cNumber::None(), cNumber(1, 0)},
      {cNumber(1, 0), cNumber::None()},
      {cNumber::None(2), cNumber(15, 1)},
      {cNumber(0, 0), cNumber::None()},
  };
  std::vector<Change> passes;
  for (const auto& pair : pairs) {
    passes.push_back([pair](Side& s) {
      s.Set("a", pair.first);
      s.Set("b", pair.second);
    });
  }
  // Declared, the operands lead straight to their entries: a test alone takes its quick pass.
  std::vector<Change> declared = passes;
  declared.insert(declared.begin(), [](Side& s) {
    for (const char* name : {"a", "b"}) s.scope.DeclareVariable(cValuePointer(new cVTVar(name, &s.scope)));
  });
  for (int32_t op : ops) {
    SCOPED_TRACE(batchop::OperatorName(op).utf8_string());
    const Row rows[] = {
        {"alone", [op](Side& s) { return s.build.Bin(op, s.build.Var("a"), s.build.Var("b")); }, passes, {"a", "b"}},
        {"alone, declared",
         [op](Side& s) { return s.build.Bin(op, s.build.Var("a"), s.build.Var("b")); },
         declared,
         {"a", "b"}},
        {"assigned",
         [op](Side& s) { return s.build.Assign("r", s.build.Bin(op, s.build.Var("a"), s.build.Var("b"))); },
         passes,
         {"r"}},
        {"with a literal",
         [op](Side& s) { return s.build.Assign("r", s.build.Bin(op, s.build.Num(15, 1), s.build.Var("b"))); },
         passes,
         {"r"}},
        {"below another",
         [op](Side& s) {
           auto& b = s.build;
           return b.Assign("r", b.Bin('+', b.Var("r"), b.Bin(op, b.Var("a"), b.Bin('*', b.Var("b"), b.Num(2)))));
         },
         passes,
         {"r"}},
        {"over another",
         [op](Side& s) {
           return s.build.Bin(op, s.build.Bin('-', s.build.Var("a"), s.build.Num(1)), s.build.Var("b"));
         },
         passes,
         {}},
        {"assigned below another",
         [op](Side& s) {
           auto& b = s.build;
           return b.Assign("r", b.Bin('-', b.Var("r"), b.Bin(op, b.Var("a"), b.Var("b"))));
         },
         passes,
         {"r"}},
        {"assigned over another",
         [op](Side& s) {
           auto& b = s.build;
           return b.Assign("r", b.Bin(op, b.Bin('*', b.Var("a"), b.Num(3)), b.Var("b")));
         },
         passes,
         {"r"}},
    };
    for (const Row& row : rows) Compare(row);
    // Two operators assigned take a pass by the kinds of both: every pair, so that none takes another's.
    for (int32_t outer : ops) {
      SCOPED_TRACE(batchop::OperatorName(outer).utf8_string());
      Compare({"assigned below each other kind",
               [op, outer](Side& s) {
                 auto& b = s.build;
                 return b.Assign("r", b.Bin(outer, b.Var("b"), b.Bin(op, b.Var("a"), b.Var("b"))));
               },
               passes,
               {"r"}});
    }
  }
}

cNodePointer Sum(Side& s) {
  auto& b = s.build;
  return b.Assign("x", b.Bin('+', b.Var("x"), b.Bin('*', b.Var("i"), b.Num(2))));
}

cNodePointer AssignTo(const cValuePointer& target, const cNodePointer& expression) {
  auto assign = new cAssignNode(target);
  cNodePointer node(assign);
  assign->AddChild(expression);
  return node;
}

// Where a name leads (a local, a built-in, a device variable, a batch variable, none) and everything that
// changes it between two passes: frames pushed and popped, a name declared or registered for the devices.
TEST_F(FlatExpression, VariablesWhereverTheirNamesLead) {
  const Row rows[] = {
      {"batch variables set from outside",
       Sum,
       {{},
        [](Side& s) { s.scope.SetValueByName("i", cNumber(25, 1)); },
        [](Side& s) { s.Set("x", cNumber::None()); },
        {}},
       {"x", "i"}},
      {"locals that hide batch variables: pushed, popped, pushed again with the same and with other names",
       Sum,
       {[](Side& s) {
          s.Set("i", cNumber(1, 0));
          s.scope.PushLocalFrame({"x", "i"}, 7);
        },
        [](Side& s) { s.Set("i", cNumber(5, 0)); },
        [](Side& s) { s.scope.PopLocalFrame(); },
        [](Side& s) {
          s.scope.PushLocalFrame({"x", "i"}, 7);
        },
        [](Side& s) { s.Set("x", cNumber(2, 0)); },
        [](Side& s) {
          s.scope.PopLocalFrame();
          s.scope.PushLocalFrame({"i"}, 8);
          s.Set("i", cNumber(4, 0));
        },
        [](Side& s) {
          // Deeper calls make the list of frames grow and move.
          for (int depth = 0; depth < 20; ++depth) s.scope.PushLocalFrame({"x"}, 9);
          for (int depth = 0; depth < 20; ++depth) s.scope.PopLocalFrame();
        },
        [](Side& s) { s.scope.PushLocalFrame({"x"}, 9); },
        [](Side& s) {
          s.scope.PopLocalFrame();
          s.scope.PopLocalFrame();
        },
        {}},
       {"x", "i"}},
      {"locals of frames that a reset dropped",
       Sum,
       {[](Side& s) {
          s.scope.PushLocalFrame({"x", "i"}, 7);
          s.Set("i", cNumber(3, 0));
        },
        [](Side& s) {
          s.scope.Reset();
          s.Set("i", cNumber(6, 0));
        },
        [](Side& s) {
          s.scope.PushLocalFrame({"x", "i"}, 7);
          s.Set("x", cNumber(40, 0));
        },
        {}},
       {"x", "i"}},
      {"names that are none, then declared",
       [](Side& s) {
         auto& b = s.build;
         return AssignTo(cValuePointer(new cVTVar("y", &s.scope)),
                         b.Bin('+', b.Var("x"), b.Bin('+', b.Leaf(new cVTVar("u", &s.scope)), b.Num(1))));
       },
       {{},
        [](Side& s) { s.Set("x", cNumber(4, 0)); },
        [](Side& s) { s.scope.DeclareVariable(cValuePointer(new cVTVar("u", &s.scope))); },
        [](Side& s) { s.Set("u", cNumber(10, 0)); },
        [](Side& s) { s.scope.DeclareVariable(cValuePointer(new cVTVar("y", &s.scope))); },
        {}},
       {"x", "u", "y"}},
      {"built-ins read and assigned",
       [](Side& s) {
         return s.build.Assign("TIMER", s.build.Bin('+', s.build.Var("CurrentChannel"), s.build.Var("i")));
       },
       {{},
        [](Side& s) {
          s.Set("i", cNumber(2, 0));
        }},
       {"TIMER"}},
      {"a device variable read and assigned",
       [](Side& s) { return s.build.Assign("Temp", s.build.Bin('*', s.build.Var("Temp"), s.build.Var("i"))); },
       {{},
        [](Side& s) {
          s.Set("i", cNumber(2, 0));
        }},
       {"i"}},
      {"batch variables that the devices come to own, read and assigned",
       [](Side& s) { return s.build.Assign("Gain", s.build.Bin('+', s.build.Var("Gain"), s.build.Var("Level"))); },
       {[](Side& s) { s.Set("Level", cNumber(1, 0)); },
        {},
        [](Side& s) { s.names->Register("Level", ch_UserVar, true); },
        [](Side& s) { s.names->Register("Gain", ch_Setting, true); },
        {}},
       {"Gain", "Level"}},
      {"a variable of another scope",
       [](Side& s) {
         auto& b = s.build;
         return b.Assign("x", b.Bin('-', b.Var("x"), b.Leaf(new cVTVar("i", &s.other))));
       },
       {[](Side& s) {
          s.other.DeclareVariable(cValuePointer(new cVTVar("i", &s.other)));
          s.scope.DeclareVariable(cValuePointer(new cVTVar("i", &s.scope)));
          s.Set("i", cNumber(100, 0));
        },
        [](Side& s) { s.other.SetNumericValue(cVTVar("i", &s.other), cNumber(3, 0)); },
        {}},
       {"x", "i"}},
      {"an assignment to another scope's variable",
       [](Side& s) {
         return AssignTo(cValuePointer(new cVTVar("i", &s.other)), s.build.Bin('+', s.build.Var("x"), s.build.Num(1)));
       },
       {[](Side& s) { s.other.DeclareVariable(cValuePointer(new cVTVar("i", &s.other))); },
        [](Side& s) {
          s.Set("x", cNumber(3, 0));
        }},
       {"x"}},
      {"the listener told of batch variables, not of locals",
       Sum,
       {[](Side& s) { s.Set("i", cNumber(1, 0)); },
        [](Side& s) { s.scope.PushLocalFrame({"x"}, 3); },
        {},
        [](Side& s) {
          s.scope.PopLocalFrame();
        }},
       {"x"}},
  };
  for (const Row& row : rows) Compare(row);
}

// Passes that the lists leave to the walk or to the nodes themselves: an operator below the statement done
// already, a value that another holder shares, texts and other nodes, failures.
TEST_F(FlatExpression, StatementsTheListsLeaveToTheNodes) {
  const std::vector<Change> doneBelow = {[](Side& s) { s.Set("i", cNumber(2, 0)); },
                                         [](Side& s) {
                                           s.Child().done = true;
                                           s.Set("i", cNumber(3, 0));
                                         },
                                         {}};
  const Row rows[] = {
      {"an operator below the statement done already", Sum, doneBelow, {"x"}},
      {"the operator of an assignment done already",
       [](Side& s) { return s.build.Assign("x", s.build.Bin('-', s.build.Var("x"), s.build.Var("i"))); },
       doneBelow,
       {"x"}},
      {"an operator's value held elsewhere",
       Sum,
       {[](Side& s) { s.Set("i", cNumber(2, 0)); },
        [](Side& s) { s.held = static_cast<cInnerNode&>(*s.Child().children[1]).value; },
        [](Side& s) {
          std::ostringstream out;
          s.held.Print(out);
          s.log.push_back("held " + out.str());
        }},
       {"x"}},
      {"a test's value held elsewhere",
       [](Side& s) { return s.build.Bin('<', s.build.Var("i"), s.build.Num(3)); },
       {{},
        [](Side& s) { s.held = s.root->value; },
        [](Side& s) {
          s.Set("i", cNumber(5, 0));
          s.held = cValuePointer();
        },
        {}},
       {}},
      {"a text as an operand",
       [](Side& s) { return s.build.Assign("x", s.build.Bin('+', s.build.Str("a"), s.build.Var("i"))); },
       {{}, {}},
       {"x"}},
      {"a string variable as an operand",
       [](Side& s) { return s.build.Assign("x", s.build.Bin('*', s.build.Var("i"), s.build.StrVar("t"))); },
       {{}, {}},
       {"x"}},
      {"a string assigned",
       [](Side& s) { return s.build.StrAssign("t", s.build.StrOp(s.build.Str("a"), s.build.Str({s.build.Var("i")}))); },
       {[](Side& s) { s.Set("i", cNumber(15, 1)); }, {}},
       {}},
      {"unary operators",
       [](Side& s) {
         auto& b = s.build;
         return b.Assign("x", b.Bin('+', b.Un('-', b.Var("i")), b.Un('!', b.Var("x"))));
       },
       {[](Side& s) { s.Set("i", cNumber(2, 0)); },
        {},
        [](Side& s) {
          s.Set("i", cNumber::None());
        }},
       {"x"}},
      {"an operator that is none",
       [](Side& s) { return s.build.Assign("x", s.build.Bin('#', s.build.Var("i"), s.build.Num(1))); },
       {{}, {}},
       {"x"}},
  };
  for (const Row& row : rows) Compare(row);
}

}  // namespace flatexpression_test
