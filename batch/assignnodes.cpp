/*
 * Stores the value of an expression in a variable, once for numbers and once for text. The target
 * is kept in the node's own value, and Evaluate passes the only child's value to it. The child is
 * not evaluated here, so that must have happened before.
 */
#include "batch/assignnodes.h"

#include "batch/runcontext.h"

cAssignNode::cAssignNode(const cValuePointer& target) {
  // There is no run context yet to report to, so an unfit target shows only when Evaluate finds no
  // variable.
  if (dynamic_cast<const cVTVarBase*>(target.Get()) != nullptr) value = target;
}

cNode* cAssignNode::Clone() const {
  auto copy = new cAssignNode();
  CopyInnerInto(*copy);
  return copy;
}

void cAssignNode::Evaluate(cBatchRunContext& context) {
  done = true;
  if (children.size() != 1) {
    context.ReportError("Error childcount of assign node not 1");
    return;
  }
  auto target = AsNumericVariable(value.Get());
  if (target == nullptr) {
    context.ReportError("error evalutating assign node");
    return;
  }
  target->SetValue(children[0]->value);
}

cStringAssignNode::cStringAssignNode(const cValuePointer& target) {
  if (dynamic_cast<const cVTText*>(target.Get()) != nullptr) value = target;
}

cNode* cStringAssignNode::Clone() const {
  auto copy = new cStringAssignNode();
  // The target needs no argument here, because CopyInnerInto brings it along.
  CopyInnerInto(*copy);
  return copy;
}

void cStringAssignNode::Evaluate(cBatchRunContext& context) {
  done = true;
  if (children.size() != 1) {
    context.ReportError("Error childcount of string assign node not 1");
    return;
  }
  auto target = AsStringVariable(value.Get());
  if (target == nullptr) {
    context.ReportError("error evalutating string assign node");
    return;
  }
  target->SetValue(children[0]->value);
}
