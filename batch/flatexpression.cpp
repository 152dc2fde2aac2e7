#include "batch/flatexpression.h"

#include "batch/assignnodes.h"
#include "batch/values.h"
#include "batch/variables.h"

#include <typeinfo>

cFlatExpression::cFlatExpression(cInnerNode& root) : root(&root) {
  Append(root);
  for (Step& step : steps) {
    for (Operand& operand : step.operands) {
      if (operand.from == Operand::eFrom::Literal) operand.number = &operand.literal;
      if (operand.from == Operand::eFrom::Result) operand.number = &steps[operand.result].result;
    }
  }
  auto leaves = [](const Step& step) {
    return step.kind < eStep::Assign && Leaf(step.operands[0]) && Leaf(step.operands[1]);
  };
  if (steps.size() == 1 && leaves(steps[0])) shape = eShape::Operation;
  if (steps.size() == 2 && leaves(steps[0]) && steps[1].kind == eStep::Assign &&
      steps[1].operands[0].from == Operand::eFrom::Result)
    shape = eShape::AssignedOperation;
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

void cFlatExpression::EvaluateOperation() {
  // Operands of both quick shapes are literals or variables, which every pass can read.
  Step& test = steps.front();
  test.result = Apply(test, Direct(test.operands[0]), Direct(test.operands[1]));
  root->SetNumberValue(test.result);
  root->done = true;
  root->stepCursor = 0;
}

void cFlatExpression::EvaluateAssignedOperation(cBatchRunContext& context) {
  Step& operation = steps.front();
  if (operation.node->done) {
    root->EvaluateWhole(context);
    return;
  }
  operation.node->stepCursor = 0;
  operation.result = Apply(operation, Direct(operation.operands[0]), Direct(operation.operands[1]));
  operation.node->SetNumberValue(operation.result);
  root->done = true;
  auto target = static_cast<const cVTVarBase*>(root->value.Get());
  target->GetScope()->SetNumericValue(*target, operation.result);
  root->stepCursor = 0;
}

void cFlatExpression::EvaluateGeneral(cBatchRunContext& context) {
  // EvaluateWhole passes over a node that is done; the nodes below the root are re-armed after every pass,
  // so that only a subtree stepped some other way needs the walk. Every cursor ends at the start, and no
  // evaluation reads one.
  Step* const first = steps.data();
  Step* const last = first + steps.size() - 1;
  for (Step* s = first; s != last; ++s) {
    if (s->node->done) {
      root->EvaluateWhole(context);
      return;
    }
    s->node->stepCursor = 0;
  }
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
