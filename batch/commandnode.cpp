/*
 * Sorts the parameters of an object command by kind and passes the command to the handler in the
 * run context. Kinds are worked out once, at the first request; EvaluateParameters later checks
 * each child's current value against the kind recorded at the same index, so the children must
 * keep their order in between.
 */
#include "batch/commandnode.h"

#include "batch/expressionnodes.h"
#include "batch/runcontext.h"

namespace {

// Operator nodes are filed by class because their value need not exist yet at parse time. The
// variable test precedes the number test, so a value that passes both is filed as a variable.
int32_t KindOf(const cNode* child) {
  if (dynamic_cast<const cStringNode*>(child) != nullptr) return cCommandNode::kindText;
  if (dynamic_cast<const cBinOpNode*>(child) != nullptr || dynamic_cast<const cUnOpNode*>(child) != nullptr)
    return cCommandNode::kindNumber;
  if (dynamic_cast<const cInnerNode*>(child) != nullptr || child == nullptr || !child->value)
    return cCommandNode::kindUnusable;
  const cVTBase* value = child->value.Get();
  if (dynamic_cast<const cVTVarBase*>(value) != nullptr) return cCommandNode::kindNumericVariable;
  if (dynamic_cast<const cVTNumberBase*>(value) != nullptr) return cCommandNode::kindNumber;
  if (dynamic_cast<const cVTStringVar*>(value) != nullptr) return cCommandNode::kindStringVariable;
  return cCommandNode::kindUnusable;
}

}  // namespace

cNode* cCommandNode::Clone() const {
  auto copy = new cCommandNode(namespaceName, commandName);
  CopyInnerInto(*copy);
  copy->kindsComputed = kindsComputed;
  copy->parameterKinds = parameterKinds;
  return copy;
}

// Appends without clearing, so callers test kindsComputed first: a second run would leave two
// children with four kinds, and EvaluateParameters would return nothing.
void cCommandNode::ClassifyParameters() {
  for (const auto& child : children) parameterKinds.push_back(KindOf(child.Get()));
  kindsComputed = true;
}

std::vector<int32_t> cCommandNode::GetParameterKinds() {
  if (!kindsComputed) ClassifyParameters();
  return parameterKinds;
}

// An empty result can mean no parameters or an unfit one; comparing with the child count tells the
// two apart.
std::vector<cValuePointer> cCommandNode::EvaluateParameters() {
  if (!kindsComputed) ClassifyParameters();
  std::vector<cValuePointer> parameters;
  if (parameterKinds.size() != children.size()) return parameters;
  for (size_t i = 0; i < children.size(); ++i) {
    const cNode* child = children[i].Get();
    const cValuePointer& value = child->value;
    bool fits = false;
    switch (parameterKinds[i]) {
      case kindText:
        if (dynamic_cast<const cStringNode*>(child) == nullptr) return {};
        parameters.emplace_back(new cVTText(GetNodeText(child), cVTText::kindIdentifier));
        continue;
      case kindStringVariable: fits = dynamic_cast<const cVTStringVar*>(value.Get()) != nullptr; break;
      case kindNumericVariable: fits = dynamic_cast<const cVTVarBase*>(value.Get()) != nullptr; break;
      case kindNumber: fits = dynamic_cast<const cVTNumberBase*>(value.Get()) != nullptr; break;
      default: break;
    }
    if (!fits) return {};
    parameters.push_back(value);
  }
  return parameters;
}

void cCommandNode::Evaluate(cBatchRunContext& context) {
  SetDone(true);
  if (context.commandHandler != nullptr) context.commandHandler->ExecuteCommand(namespaceName, commandName, *this);
}
