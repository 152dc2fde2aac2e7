#include "batch/flatexpression.h"

#include "batch/assignnodes.h"
#include "batch/values.h"
#include "batch/variables.h"

#include <array>
#include <typeinfo>
#include <utility>

cFlatExpression::cFlatExpression(cInnerNode& root) : root(&root) {
  Append(root);
  quick = true;
  // A variable of another scope than the first's has no entry there: such a list never takes the quick way.
  bool variables = false;
  auto take = [&](const cVTVarBase* variable) {
    if (!variables) scope = variable->GetScope();
    variables = true;
  };
  // An assignment below the root would be its parent's operand as a node: only the root's takes the quick way.
  for (Step& step : steps) {
    bool assigns = step.kind == eStep::Assign;
    if (step.kind == eStep::Other) quick = false;
    for (size_t i = 0; i < (assigns ? 1u : 2u); ++i) {
      Operand& operand = step.operands[i];
      if (operand.from == Operand::eFrom::Literal) operand.number = &operand.literal;
      if (operand.from == Operand::eFrom::Result) operand.number = &steps[operand.result].result;
      if (operand.from == Operand::eFrom::Variable) take(operand.variable);
      if (operand.from == Operand::eFrom::Node) quick = false;
      operand.in = operand.number;
    }
  }
  if (steps.back().kind == eStep::Assign) {
    targetVariable = static_cast<const cVTVarBase*>(root.value.Get());
    take(targetVariable);
  }
  // Without variables every pass reads the same places.
  direct = !variables;
  if (quick) pass = QuickPass();
  quickTest = quick && steps.size() == 1 && steps.front().kind < eStep::Assign;
  if (quickTest) testPass = QuickTest();
  if (quick && scope != nullptr && steps.back().kind == eStep::Assign) aside = ChooseAsidePass();
}

cFlatExpression::AsidePass cFlatExpression::ChooseAsidePass() const {
  constexpr size_t written = static_cast<size_t>(eStep::Operator);
  static constexpr auto one = []<size_t... K>(std::index_sequence<K...>) {
    return std::array<AsidePass, written>{&AsideOperationAssigned<static_cast<eStep>(K)>...};
  }(std::make_index_sequence<written>());
  // Two operators by the inner (first) one's kind, then the outer one's.
  static constexpr auto two = []<size_t... F>(std::index_sequence<F...>) {
    auto outer = []<size_t First, size_t... K>(std::index_sequence<K...>) {
      return std::array<AsidePass, written>{
          &AsideTwoOperationsAssigned<static_cast<eStep>(K), static_cast<eStep>(First)>...};
    };
    return std::array<std::array<AsidePass, written>, written>{
        outer.template operator()<F>(std::make_index_sequence<written>())...};
  }(std::make_index_sequence<written>());
  auto first = static_cast<size_t>(steps.front().kind);
  if (steps.size() == 2 && first < written) return one[first];
  if (steps.size() == 3 && first < written && static_cast<size_t>(steps[1].kind) < written)
    return two[first][static_cast<size_t>(steps[1].kind)];
  return &AsideQuick;
}

bool cFlatExpression::AsideQuick(cFlatExpression& e) {
  Step* const last = &e.steps.back();
  for (Step* s = e.steps.data(); s != last; ++s) s->result = Apply(*s, *s->operands[0].in, *s->operands[1].in);
  e.keptAside = true;
  *e.target = *last->operands[0].in;
  return true;
}

template <cFlatExpression::eStep K>
bool cFlatExpression::AsideOperationAssigned(cFlatExpression& e) {
  // Any pair but one of whole numbers the general list's way, out of the way of the whole ones.
  Step& operation = e.steps.front();
  cNumber result;
  if (!WholeAs<K>(operation, *operation.operands[0].in, *operation.operands[1].in, result)) return AsideQuick(e);
  operation.result = result;
  e.keptAside = true;
  *e.target = result;
  return true;
}

template <cFlatExpression::eStep K, cFlatExpression::eStep F>
bool cFlatExpression::AsideTwoOperationsAssigned(cFlatExpression& e) {
  Step& first = e.steps[0];
  Step& second = e.steps[1];
  cNumber inner, outer;
  if (!WholeAs<F>(first, *first.operands[0].in, *first.operands[1].in, inner)) return AsideQuick(e);
  first.result = inner;
  if (!WholeAs<K>(second, *second.operands[0].in, *second.operands[1].in, outer)) return AsideQuick(e);
  second.result = outer;
  e.keptAside = true;
  *e.target = outer;
  return true;
}

void cFlatExpression::WriteKeptValues() {
  keptAside = false;
  for (Step& step : steps)
    if (step.kind < eStep::Assign) step.node->SetNumberValue(step.result);
}

cFlatExpression::TestPass cFlatExpression::QuickTest() const {
  constexpr size_t written = static_cast<size_t>(eStep::Operator);
  static constexpr auto tests = []<size_t... K>(std::index_sequence<K...>) {
    return std::array<TestPass, written>{&TestOperation<static_cast<eStep>(K)>...};
  }(std::make_index_sequence<written>());
  auto kind = static_cast<size_t>(steps.front().kind);
  return kind < written ? tests[kind] : &GeneralTest;
}

cFlatExpression::Pass cFlatExpression::QuickPass() const {
  // Each written operator's two passes, by its kind.
  constexpr size_t written = static_cast<size_t>(eStep::Operator);
  struct Passes {
    Pass operation, assigned;
    // Those of two operators by the outer one's kind, the last for an operator that is not written out.
    std::array<Pass, written + 1> twoAssigned;
  };
  static constexpr auto passes = []<size_t... F>(std::index_sequence<F...>) {
    auto outer = []<size_t First, size_t... K>(std::index_sequence<K...>) {
      return std::array<Pass, written + 1>{
          &EvaluateTwoOperationsAssigned<static_cast<eStep>(K), static_cast<eStep>(First)>...};
    };
    return std::array<Passes, written>{
        Passes{&EvaluateOperation<static_cast<eStep>(F)>, &EvaluateAssignedOperation<static_cast<eStep>(F)>,
               outer.template operator()<F>(std::make_index_sequence<written + 1>())}...};
  }(std::make_index_sequence<written>());
  auto first = static_cast<size_t>(steps.front().kind);
  if (first >= written) return &EvaluateQuick;
  // In both shapes the operator's operands are leaves.
  if (steps.size() == 1) return passes[first].operation;
  if (steps.size() == 2 && steps[1].kind == eStep::Assign) return passes[first].assigned;
  if (steps.size() == 3 && steps[1].kind < eStep::Assign && steps[2].kind == eStep::Assign)
    return passes[first].twoAssigned[static_cast<size_t>(steps[1].kind)];
  return &EvaluateQuick;
}

void cFlatExpression::Append(cInnerNode& node) {
  for (const auto& child : node.children)
    if (child->Kind() != eNodeKind::Leaf) Append(static_cast<cInnerNode&>(*child));
  Step step{&node, eStep::Other, nullptr, {}, cNumber()};
  // Only the exact classes: what they compute is written out below; the checks that their Evaluate makes
  // first (the number of children, a known operator, a variable as target) hold for good once passed here.
  if (typeid(node) == typeid(cBinOpNode) && node.children.size() == 2) {
    step.apply = static_cast<cBinOpNode&>(node).GetOperation();
    if (step.apply != nullptr) {
      static constexpr struct {
        int32_t op;
        eStep step;
      } written[] = {{batchop::add, eStep::Add},
                     {batchop::subtract, eStep::Subtract},
                     {batchop::multiply, eStep::Multiply},
                     {batchop::divide, eStep::Divide},
                     {batchop::less, eStep::Less},
                     {batchop::lessOrEqual, eStep::LessOrEqual},
                     {batchop::greater, eStep::Greater},
                     {batchop::greaterOrEqual, eStep::GreaterOrEqual},
                     {batchop::equal, eStep::Equal},
                     {batchop::notEqual, eStep::NotEqual}};
      step.kind = eStep::Operator;
      for (const auto& w : written)
        if (w.op == static_cast<cBinOpNode&>(node).op) step.kind = w.step;
    }
  } else if (typeid(node) == typeid(cAssignNode) && node.children.size() == 1 &&
             AsNumericVariable(node.value.Get()) != nullptr) {
    step.kind = eStep::Assign;
  }
  for (size_t i = 0; i < node.children.size() && i < 2; ++i) {
    const cNode* child = node.children[i].Get();
    Operand& operand = step.operands[i];
    operand.node = child;
    const cVTBase* value = child->value.Get();
    if (child->Kind() == eNodeKind::Leaf && value != nullptr && value->Kind() == eValueKind::Number) {
      operand.from = Operand::eFrom::Literal;
      operand.literal = static_cast<const cVTNumber*>(value)->StoredNumber();
    } else if (child->Kind() == eNodeKind::Leaf && AsNumericVariable(value) != nullptr) {
      operand.from = Operand::eFrom::Variable;
      operand.variable = AsNumericVariable(value);
    }
    for (size_t s = 0; s < steps.size(); ++s) {
      if (steps[s].node == child && steps[s].kind < eStep::Assign) {
        operand.from = Operand::eFrom::Result;
        operand.result = static_cast<uint32_t>(s);
      }
    }
  }
  steps.push_back(step);
}

void cFlatExpression::Bind(cVariables::Binding now) {
  boundAt = now;
  direct = true;
  bool batch = false;
  for (Step& step : steps) {
    for (Operand& operand : step.operands) {
      if (operand.from != Operand::eFrom::Variable) continue;
      operand.in = scope->DirectEntry(*operand.variable, batch);
      direct = direct && operand.in != nullptr;
    }
  }
  if (targetVariable != nullptr) {
    target = scope->DirectEntry(*targetVariable, targetBatch);
    direct = direct && target != nullptr;
  }
}

inline bool cFlatExpression::StartPass(cBatchRunContext& context) {
  // EvaluateWhole passes over a node that is done; the nodes below the root are re-armed after every pass,
  // so that only a subtree stepped some other way needs the walk. Every cursor ends at the start, and no
  // evaluation reads one.
  Step* const last = &steps.back();
  for (Step* s = steps.data(); s != last; ++s) {
    if (s->node->done) {
      root->EvaluateWhole(context);
      return false;
    }
    s->node->stepCursor = 0;
  }
  return true;
}

void cFlatExpression::EvaluateQuick(cFlatExpression& e, cBatchRunContext& context) {
  // As the general loop below, with every operand read where it is and nothing left to test on the way.
  if (!e.Bound()) return e.EvaluateGeneral(context);
  if (!e.StartPass(context)) return;
  Step* const last = &e.steps.back();
  for (Step* s = e.steps.data(); s != last; ++s) Operate(*s);
  if (last->kind == eStep::Assign) return e.AssignRoot(*last->operands[0].in);
  Operate(*last);
  e.root->done = true;
  e.root->stepCursor = 0;
}

template <cFlatExpression::eStep K, cFlatExpression::eStep F>
void cFlatExpression::EvaluateTwoOperationsAssigned(cFlatExpression& e, cBatchRunContext& context) {
  // EvaluateQuick written out for two operators below the assignment, the second the assignment's operand.
  if (!e.Bound()) return e.EvaluateGeneral(context);
  Step& first = e.steps[0];
  Step& second = e.steps[1];
  if (first.node->done || second.node->done) return e.root->EvaluateWhole(context);
  first.node->stepCursor = 0;
  second.node->stepCursor = 0;
  OperateAs<F>(first);
  e.AssignRoot(OperateAs<K>(second));
}

bool cFlatExpression::GeneralTest(cFlatExpression& e, cBatchRunContext& context) {
  e.pass(e, context);
  return e.RootHolds();
}

void cFlatExpression::EvaluateGeneral(cBatchRunContext& context) {
  if (!StartPass(context)) return;
  Step* const first = steps.data();
  Step* const last = first + steps.size() - 1;
  // The operators below the root would be marked done and re-armed again: their flags stay as they are.
  for (Step* s = first;; ++s) {
    cInnerNode& node = *s->node;
    cNumber a, b;
    if (s->kind == eStep::Other || !Read(s->operands[0], a))
      return EvaluateFrom(static_cast<size_t>(s - first), context);
    if (s->kind == eStep::Assign) {
      node.done = true;
      auto target = static_cast<const cVTVarBase*>(node.value.Get());
      target->GetScope()->SetNumericValue(*target, a);
    } else {
      if (!Read(s->operands[1], b)) return EvaluateFrom(static_cast<size_t>(s - first), context);
      s->result = Apply(*s, a, b);
      node.SetNumberValue(s->result);
    }
    if (s == last) break;
  }
  root->done = true;
  root->stepCursor = 0;
}

void cFlatExpression::EvaluateFrom(size_t first, cBatchRunContext& context) {
  for (size_t i = first; i < steps.size(); ++i) {
    const Step& step = steps[i];
    cInnerNode& node = *step.node;
    switch (step.kind) {
      case eStep::Assign: {
        auto number = AsNumber(node.children[0]->value.Get());
        if (number == nullptr) {
          node.Evaluate(context);  // reports the failure
          break;
        }
        node.done = true;
        auto target = static_cast<const cVTVarBase*>(node.value.Get());
        target->GetScope()->SetNumericValue(*target, NumberOf(*number));
        break;
      }
      case eStep::Other: node.Evaluate(context); break;
      default: {
        auto left = AsNumber(node.children[0]->value.Get());
        auto right = AsNumber(node.children[1]->value.Get());
        if (left == nullptr || right == nullptr) {
          node.Evaluate(context);  // reports the failure
          break;
        }
        node.done = true;
        node.SetNumberValue(step.apply(NumberOf(*left), NumberOf(*right)));
      }
    }
  }
  // EvaluateWhole re-arms each node's children after the node's evaluation, which reads only their values:
  // every node below the root ends re-armed, every cursor at the start.
  for (size_t i = 0; i + 1 < steps.size(); ++i) {
    steps[i].node->done = false;
    steps[i].node->stepCursor = 0;
  }
  root->stepCursor = 0;
}
