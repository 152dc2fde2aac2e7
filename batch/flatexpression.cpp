#include "batch/flatexpression.h"

#include "batch/assignnodes.h"
#include "batch/values.h"
#include "batch/variables.h"

#include <typeinfo>

cFlatExpression::cFlatExpression(cInnerNode& root) : root(&root) { Append(root); }

void cFlatExpression::Append(cInnerNode& node) {
  for (const auto& child : node.children)
    if (child->Kind() != eNodeKind::Leaf) Append(static_cast<cInnerNode&>(*child));
  Step step{&node, eStep::Other, nullptr};
  // Only the exact classes: what they compute is written out below; the checks that their Evaluate makes
  // first (the number of children, a known operator, a variable as target) hold for good once passed here.
  if (typeid(node) == typeid(cBinOpNode) && node.children.size() == 2) {
    step.apply = static_cast<cBinOpNode&>(node).GetOperation();
    if (step.apply != nullptr) step.kind = eStep::Operator;
  } else if (typeid(node) == typeid(cAssignNode) && node.children.size() == 1 &&
             AsNumericVariable(node.value.Get()) != nullptr) {
    step.kind = eStep::Assign;
  }
  steps.push_back(step);
}

void cFlatExpression::Evaluate(cBatchRunContext& context) {
  // EvaluateWhole passes over a node that is done; the nodes below the root are re-armed after every pass,
  // so that only a subtree stepped some other way needs the walk.
  const size_t below = steps.size() - 1;
  for (size_t i = 0; i < below; ++i) {
    if (steps[i].node->done) {
      root->EvaluateWhole(context);
      return;
    }
  }
  for (const Step& step : steps) {
    cInnerNode& node = *step.node;
    switch (step.kind) {
      case eStep::Operator: {
        auto left = AsNumber(node.children[0]->value.Get());
        auto right = AsNumber(node.children[1]->value.Get());
        if (left == nullptr || right == nullptr) {
          node.Evaluate(context);  // reports the failure
          break;
        }
        node.done = true;
        node.SetNumberValue(step.apply(NumberOf(*left), NumberOf(*right)));
        break;
      }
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
    }
  }
  // EvaluateWhole re-arms each node's children after the node's evaluation, which reads only their values:
  // every node below the root ends re-armed, every cursor at the start.
  for (size_t i = 0; i < below; ++i) {
    steps[i].node->done = false;
    steps[i].node->stepCursor = 0;
  }
  root->stepCursor = 0;
}
