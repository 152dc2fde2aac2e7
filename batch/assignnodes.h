// Assignments: the node's value is its target variable, fixed at construction; its one child is the
// expression whose value the variable receives.
#pragma once
#include "batch/node.h"

class cAssignNode : public cInnerNode {
 public:
  // A target that is no numeric variable leaves the value empty.
  explicit cAssignNode(const cValuePointer& target);

  wxString GetDescription() const override { return "assign node"; }
  cNode* Clone() const override;
  void Evaluate(cBatchRunContext& context) override;
  bool EvaluatesPlainly() const override { return true; }

 private:
  // For Clone, which copies the target itself: no empty value made only to be replaced.
  cAssignNode() = default;
};

class cStringAssignNode : public cInnerNode {
 public:
  // A target that is no text leaves the value empty.
  explicit cStringAssignNode(const cValuePointer& target);

  wxString GetDescription() const override { return "string assign node"; }
  cNode* Clone() const override;
  void Evaluate(cBatchRunContext& context) override;
  bool EvaluatesPlainly() const override { return true; }

 private:
  cStringAssignNode() = default;
};
