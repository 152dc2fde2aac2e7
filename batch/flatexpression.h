// A plain expression's nodes in the order in which EvaluateWhole evaluates them, each with what it computes,
// so that a loop's line table evaluates the subtree in one pass: an operator on two numbers and the
// assignment of a number without a virtual call or recursion, literals and variables read where they are,
// the results of operators handed on to their parents in place, any other node through its own Evaluate.
// Where the variables lead straight to their entries (the scope's binding says how long), a pass of
// operators reads and writes those entries without asking the scope. The nodes end with the values, done
// flags and cursors that EvaluateWhole leaves.
#pragma once
#include "batch/expressionnodes.h"
#include "batch/node.h"
#include "batch/variables.h"

#include <cstdint>
#include <vector>

class cBatchRunContext;

class cFlatExpression {
 public:
  // The subtree of root, which must be a plain expression.
  explicit cFlatExpression(cInnerNode& root);

  cFlatExpression(const cFlatExpression&) = delete;
  cFlatExpression& operator=(const cFlatExpression&) = delete;
  cFlatExpression(cFlatExpression&&) = default;
  cFlatExpression& operator=(cFlatExpression&&) = default;

  // The operators written out below; any other operation goes through the node's function.
  enum class eStep : uint8_t {
    Add,
    Subtract,
    Multiply,
    Divide,
    Less,
    LessOrEqual,
    Greater,
    GreaterOrEqual,
    Equal,
    NotEqual,
    Operator,
    Assign,
    Other
  };
  // The operator of a quick list that is one operator alone (a test, say), else Other: a caller that
  // writes out EvaluateTestAs for that operator.
  eStep TestKind() const { return quickTest ? steps.front().kind : eStep::Other; }
  // The operator of a quick list that is one operator on two leaves assigned (a for's step), else Other.
  eStep AssignedKind() const {
    return quick && steps.size() == 2 && steps[0].kind < eStep::Operator && steps[1].kind == eStep::Assign
               ? steps[0].kind
               : eStep::Other;
  }
  // The pass of a for's step (AssignedKind K) and of a test (TestKind K) in two halves, for a caller that
  // makes every check of the quick way before it writes anything: Try computes the result and tells
  // whether the quick pass takes it, false when it would go any other way (now not the list's binding, a
  // node not re-armed, a value held elsewhere, an operand not a whole number, a listener to tell); Commit
  // then writes what the pass writes. The test reads the number at entry as value instead, for a step
  // whose write is still ahead.
  cVariables* Scope() const { return scope; }
  const cNumber* Target() const { return target; }
  template <eStep K>
  [[gnu::always_inline]] bool TryAssigned(cVariables::Binding now, cNumber& result) const {
    const Step& operation = steps.front();
    if (!(boundAt == now) || !direct || operation.node->done || !OwnNumber(*operation.node) ||
        scope->TellsListener(targetBatch))
      return false;
    return TryAssignedAside<K>(result);
  }
  template <eStep K>
  [[gnu::always_inline]] void CommitAssigned(cNumber result) {
    Step& operation = steps.front();
    operation.node->stepCursor = 0;
    operation.result = result;
    static_cast<cVTNumber*>(operation.node->value.Get())->SetNumber(result);
    root->done = true;
    *target = result;
    root->stepCursor = 0;
  }
  template <eStep K>
  [[gnu::always_inline]] bool TryTest(cVariables::Binding now, const cNumber* entry, cNumber value,
                                      cNumber& result) const {
    if (!(boundAt == now) || !direct || !OwnNumber(*root)) return false;
    return TryTestAside<K>(entry, value, result);
  }
  // The test's writes but its done flag, which the caller sets as the loop's step leaves it.
  [[gnu::always_inline]] void CommitTest(cNumber result) {
    steps.front().result = result;
    static_cast<cVTNumber*>(root->value.Get())->SetNumber(result);
    root->stepCursor = 0;
  }

  // The passes aside: those of a quick list without the writes to its nodes, for a loop's table that keeps
  // the state of the tree itself and writes it back before anything looks. The results stay in the steps
  // (SettleValues gives them to the nodes); an assignment reaches its variable. The caller has made sure
  // that the quick pass would take the list as it stands: BoundAside at the scope's binding, no listener
  // to tell; it keeps the nodes below the root re-armed, as every pass leaves them.
  // A quick list assigned has a pass aside.
  bool HasAsidePass() const { return aside != nullptr; }
  // Always true, so that a caller can end with the pass.
  [[gnu::always_inline]] bool EvaluateAside() { return aside(*this); }
  // Bound at now, rebinding where the binding has moved on, with every variable's entry at hand.
  bool BoundAside(cVariables::Binding now) {
    if (!(now == boundAt)) Bind(now);
    return direct;
  }
  // The results of the passes aside since the last call written to the nodes, as the quick pass writes
  // them.
  void SettleValues() {
    if (keptAside) WriteKeptValues();
  }
  // TryAssigned and TryTest aside: false where the quick pass would not take the number (not whole); the
  // commits keep the results in the steps, for SettleValues.
  template <eStep K>
  [[gnu::always_inline]] bool TryAssignedAside(cNumber& result) const {
    const Step& operation = steps.front();
    return TryOperation<K>(operation, *operation.operands[0].in, *operation.operands[1].in, result);
  }
  [[gnu::always_inline]] void CommitAssignedAside(cNumber result) {
    steps.front().result = result;
    keptAside = true;
    *target = result;
  }
  template <eStep K>
  [[gnu::always_inline]] bool TryTestAside(const cNumber* entry, cNumber value, cNumber& result) const {
    const Step& operation = steps.front();
    const cNumber* a = operation.operands[0].in;
    const cNumber* b = operation.operands[1].in;
    return TryOperation<K>(operation, a == entry ? value : *a, b == entry ? value : *b, result);
  }
  void CommitTestAside(cNumber result) {
    steps.front().result = result;
    keptAside = true;
  }
  // Whether the root's two operands, read as QuickRootOperands reads them, are equal, as a for's
  // EnterBody compares them.
  [[gnu::always_inline]] bool RootOperandsEqualAside() const {
    const cNumber& a = *steps.front().operands[0].in;
    const cNumber& b = *steps.front().operands[1].in;
    return cNumber::BothWhole(a, b) ? a.scaled == b.scaled : cNumber::Equal(a, b).scaled != 0;
  }

  // Evaluate and EvaluateTest written out where the caller knows the kind.
  template <eStep K>
  [[gnu::always_inline]] void EvaluateAssignedAs(cBatchRunContext& context) {
    EvaluateAssignedOperation<K>(*this, context);
  }
  template <eStep K>
  [[gnu::always_inline]] bool EvaluateTestAs(cBatchRunContext& context) {
    return TestOperation<K>(*this, context);
  }

  // What root->EvaluateWhole(context) does. A list of operators on literals, variables and earlier results,
  // alone or assigned, takes a quick pass, which goes the general way while its variables do not all lead
  // straight to their entries.
  [[gnu::always_inline]] void Evaluate(cBatchRunContext& context) { pass(*this, context); }
  // Evaluate for a loop's test, and whether the root then holds: done, with a number that is true.
  [[gnu::always_inline]] bool EvaluateTest(cBatchRunContext& context) { return testPass(*this, context); }
  // The numbers of the root's two operands as cBinOpNode::OperandNumber gives them (no value for one that
  // is none), read where they are; false when the root is no operator on two operands.
  bool RootOperands(cNumber& a, cNumber& b) {
    if (steps.back().kind >= eStep::Assign) return false;
    if (const cNumber *x, *y; QuickRootOperands(x, y)) {
      a = *x;
      b = *y;
      return true;
    }
    CurrentRootOperands(a, b);
    return true;
  }
  // Where the root's two operands are, for a quick test alone, which reads two leaves, while its variables
  // are bound; false, for RootOperands to read them, otherwise.
  [[gnu::always_inline]] bool QuickRootOperands(const cNumber*& a, const cNumber*& b) {
    if (!quickTest || !Bound()) return false;
    a = steps.front().operands[0].in;
    b = steps.front().operands[1].in;
    return true;
  }

 private:
  // Where an operand's number comes from. A literal leaf's number never changes (only a node that
  // evaluates writes its value); a variable is read through its scope at every pass.
  struct Operand {
    enum class eFrom : uint8_t { Literal, Variable, Result, Node };
    eFrom from = eFrom::Node;
    cNumber literal;
    const cVTVarBase* variable = nullptr;
    uint32_t result = 0;  // the index of an earlier operator step, whose result is a number
    const cNode* node = nullptr;
    // The number itself for a literal or a result: the literal here, the result in its step. The steps
    // never move once the list is made (a moved list keeps its storage).
    const cNumber* number = nullptr;
    // What the quick way reads: number, or a variable's entry while the binding holds.
    const cNumber* in = nullptr;
  };
  struct Step {
    cInnerNode* node;
    eStep kind;
    cBinOpNode::Operation apply;  // for an operator
    Operand operands[2];
    cNumber result;  // an operator's, while a pass runs
  };
  void Append(cInnerNode& node);
  // The result of an operator step of kind K from its operands' numbers: a pair of whole numbers in the
  // integer forms of cNumber, any other through the operation itself.
  template <eStep K>
  [[gnu::always_inline]] static cNumber ApplyAs(const Step& step, const cNumber& x, const cNumber& y) {
    if (cNumber::BothWhole(x, y)) {
      int32_t a = x.scaled, b = y.scaled;
      if constexpr (K == eStep::Add) return cNumber::WholeSum(a, b);
      if constexpr (K == eStep::Subtract) return cNumber::WholeDifference(a, b);
      if constexpr (K == eStep::Multiply) return cNumber::WholeProduct(a, b);
      if constexpr (K == eStep::Divide) {
        cNumber quotient;
        if (cNumber::WholeQuotient(a, b, quotient)) return quotient;
      }
      if constexpr (K == eStep::Less) return cNumber::Truth(a < b);
      if constexpr (K == eStep::LessOrEqual) return cNumber::Truth(a <= b);
      if constexpr (K == eStep::Greater) return cNumber::Truth(a > b);
      if constexpr (K == eStep::GreaterOrEqual) return cNumber::Truth(a >= b);
      if constexpr (K == eStep::Equal) return cNumber::Truth(a == b);
      if constexpr (K == eStep::NotEqual) return cNumber::Truth(a != b);
    }
    return step.apply(x, y);
  }
  // ApplyAs for the step's own kind.
  [[gnu::always_inline]] static cNumber Apply(const Step& step, const cNumber& x, const cNumber& y) {
    switch (step.kind) {
      case eStep::Add: return ApplyAs<eStep::Add>(step, x, y);
      case eStep::Subtract: return ApplyAs<eStep::Subtract>(step, x, y);
      case eStep::Multiply: return ApplyAs<eStep::Multiply>(step, x, y);
      case eStep::Divide: return ApplyAs<eStep::Divide>(step, x, y);
      case eStep::Less: return ApplyAs<eStep::Less>(step, x, y);
      case eStep::LessOrEqual: return ApplyAs<eStep::LessOrEqual>(step, x, y);
      case eStep::Greater: return ApplyAs<eStep::Greater>(step, x, y);
      case eStep::GreaterOrEqual: return ApplyAs<eStep::GreaterOrEqual>(step, x, y);
      case eStep::Equal: return ApplyAs<eStep::Equal>(step, x, y);
      case eStep::NotEqual: return ApplyAs<eStep::NotEqual>(step, x, y);
      default: return step.apply(x, y);
    }
  }
  // The node's value is a number that it alone holds: SetNumberValue writes it in place.
  static bool OwnNumber(const cNode& node) {
    return node.value && node.value.UseCount() == 1 && node.value->Kind() == eValueKind::Number;
  }
  // ApplyAs where its integer form gives the result; false for a pair that would take the operation.
  template <eStep K>
  [[gnu::always_inline]] static bool TryOperation(const Step& step, cNumber x, cNumber y, cNumber& result) {
    static_assert(K != eStep::Divide && K < eStep::Operator);
    if (!cNumber::BothWhole(x, y)) return false;
    result = ApplyAs<K>(step, x, y);
    return true;
  }
  // ApplyAs for a pair of whole numbers where their integer form gives the result; false, computing nothing,
  // otherwise.
  template <eStep K>
  [[gnu::always_inline]] static bool WholeAs(const Step& step, const cNumber& x, const cNumber& y, cNumber& result) {
    if constexpr (K == eStep::Divide)
      return cNumber::BothWhole(x, y) && cNumber::WholeQuotient(x.scaled, y.scaled, result);
    else
      return TryOperation<K>(step, x, y, result);
  }
  // An operator step of the quick way: its result, kept for the steps after it and given to its node.
  [[gnu::always_inline]] static cNumber Operate(Step& step) {
    return Keep(step, Apply(step, *step.operands[0].in, *step.operands[1].in));
  }
  template <eStep K>
  [[gnu::always_inline]] static cNumber OperateAs(Step& step) {
    return Keep(step, ApplyAs<K>(step, *step.operands[0].in, *step.operands[1].in));
  }
  [[gnu::always_inline]] static cNumber Keep(Step& step, cNumber result) {
    step.result = result;
    step.node->SetNumberValue(result);
    return result;
  }
  // The root's assignment of the quick way, its operand evaluated.
  [[gnu::always_inline]] void AssignRoot(cNumber value) {
    root->done = true;
    scope->AssignDirect(target, targetBatch, *targetVariable, value);
    root->stepCursor = 0;
  }
  // The operand's number; false when it is none.
  static bool Read(const Operand& operand, cNumber& number) {
    if (operand.number != nullptr) {
      number = *operand.number;
      return true;
    }
    if (operand.from == Operand::eFrom::Variable) {
      number = operand.variable->GetScope()->GetNumericValue(*operand.variable);
      return true;
    }
    auto value = AsNumber(operand.node->value.Get());
    if (value == nullptr) return false;
    number = NumberOf(*value);
    return true;
  }
  // The operand's number as its node holds it now, no value for none: an operator's result is read from
  // its node, which may have been evaluated some other way.
  static cNumber Current(const Operand& operand) {
    switch (operand.from) {
      case Operand::eFrom::Literal: return operand.literal;
      case Operand::eFrom::Variable: return operand.variable->GetScope()->GetNumericValue(*operand.variable);
      default: break;
    }
    auto value = AsNumber(operand.node->value.Get());
    return value != nullptr ? NumberOf(*value) : cNumber::None();
  }
  // RootOperands where the operands are read as the nodes hold them.
  [[gnu::noinline]] void CurrentRootOperands(cNumber& a, cNumber& b) const {
    a = Current(steps.back().operands[0]);
    b = Current(steps.back().operands[1]);
  }
  // Every variable's entry current, as the scope's binding stands now; false where some variable has none.
  [[gnu::always_inline]] bool Bound() {
    if (scope != nullptr) {
      cVariables::Binding now = scope->CurrentBinding();
      if (!(now == boundAt)) Bind(now);
    }
    return direct;
  }
  [[gnu::noinline]] void Bind(cVariables::Binding now);
  // The nodes below the root re-armed for a pass; false where the whole walk has taken the pass instead.
  bool StartPass(cBatchRunContext& context);
  // The quick passes: any list, and on their own the commonest statements, an operator on two leaves (a
  // test, say), such an operator's result assigned and two operators assigned.
  using Pass = void (*)(cFlatExpression& expression, cBatchRunContext& context);
  static void EvaluateQuick(cFlatExpression& expression, cBatchRunContext& context);
  // By the outer operator's kind K and the inner one's F.
  template <eStep K, eStep F>
  static void EvaluateTwoOperationsAssigned(cFlatExpression& expression, cBatchRunContext& context);
  template <eStep K>
  static void EvaluateOperation(cFlatExpression& expression, cBatchRunContext& context) {
    TestOperation<K>(expression, context);
  }
  // The passes of EvaluateTest: a quick test alone knows its result, any other list reads the root after
  // its own pass.
  using TestPass = bool (*)(cFlatExpression& expression, cBatchRunContext& context);
  template <eStep K>
  [[gnu::always_inline]] static bool TestOperation(cFlatExpression& expression, cBatchRunContext& context);
  static bool GeneralTest(cFlatExpression& expression, cBatchRunContext& context);
  // The test pass of a quick test alone.
  TestPass QuickTest() const;
  bool RootHolds() const {
    auto number = AsNumber(root->value.Get());
    return root->IsDone() && number != nullptr && NumberOf(*number).IsTrue();
  }
  template <eStep K>
  [[gnu::always_inline]] static void EvaluateAssignedOperation(cFlatExpression& expression,
                                                               cBatchRunContext& context);
  // The pass of a list of quick steps.
  Pass QuickPass() const;
  // The passes aside, by the shape as QuickPass chooses.
  using AsidePass = bool (*)(cFlatExpression& expression);
  AsidePass ChooseAsidePass() const;
  [[gnu::noinline]] static bool AsideQuick(cFlatExpression& expression);
  void WriteKeptValues();
  template <eStep K>
  static bool AsideOperationAssigned(cFlatExpression& expression);
  template <eStep K, eStep F>
  static bool AsideTwoOperationsAssigned(cFlatExpression& expression);
  [[gnu::noinline]] void EvaluateGeneral(cBatchRunContext& context);
  static void GeneralPass(cFlatExpression& expression, cBatchRunContext& context) {
    expression.EvaluateGeneral(context);
  }
  // The steps from first on as the nodes' own values say, after a step that the general loop cannot take.
  [[gnu::noinline]] void EvaluateFrom(size_t first, cBatchRunContext& context);

  cInnerNode* root;
  std::vector<Step> steps;  // children before their parent, the root last
  cVariables* scope = nullptr;  // the first variable's
  cVariables::Binding boundAt;  // none at first: its names count is never 0
  // Where the root assigns: its target, the target's entry while the binding holds and whether that is a
  // batch variable's.
  const cVTVarBase* targetVariable = nullptr;
  cNumber* target = nullptr;
  bool targetBatch = false;
  // The quick pass that the list's shape takes while its variables are bound, else the general loop's.
  Pass pass = &GeneralPass;
  TestPass testPass = &GeneralTest;
  AsidePass aside = nullptr;  // for a quick list assigned
  bool keptAside = false;     // a result is kept in the steps, not yet in its node
  bool quick = false;   // every step an operator on literals, variables and results, or the root's assignment
  bool quickTest = false;  // quick, and one operator alone
  bool direct = false;  // every variable, the target too, has its entry at boundAt
};

template <cFlatExpression::eStep K>
inline bool cFlatExpression::TestOperation(cFlatExpression& e, cBatchRunContext& context) {
  if (!e.Bound()) {
    e.EvaluateGeneral(context);
    return e.RootHolds();
  }
  // The root's value is now this number.
  bool holds = OperateAs<K>(e.steps.front()).IsTrue();
  e.root->done = true;
  e.root->stepCursor = 0;
  return holds;
}

template <cFlatExpression::eStep K>
inline void cFlatExpression::EvaluateAssignedOperation(cFlatExpression& e, cBatchRunContext& context) {
  if (!e.Bound()) return e.EvaluateGeneral(context);
  // StartPass for the one node below the root.
  Step& operation = e.steps.front();
  if (operation.node->done) return e.root->EvaluateWhole(context);
  operation.node->stepCursor = 0;
  e.AssignRoot(OperateAs<K>(operation));
}
