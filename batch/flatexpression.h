// A plain expression's nodes in the order in which EvaluateWhole evaluates them, each with what it computes,
// so that a loop's line table evaluates the subtree in one pass: an operator on two numbers and the
// assignment of a number without a virtual call or recursion, any other node through its own Evaluate.
// The nodes end with the values, done flags and cursors that EvaluateWhole leaves.
#pragma once
#include "batch/expressionnodes.h"
#include "batch/node.h"

#include <cstdint>
#include <vector>

class cBatchRunContext;

class cFlatExpression {
 public:
  // The subtree of root, which must be a plain expression.
  explicit cFlatExpression(cInnerNode& root);

  // What root->EvaluateWhole(context) does.
  void Evaluate(cBatchRunContext& context);

 private:
  enum class eStep : uint8_t { Operator, Assign, Other };
  struct Step {
    cInnerNode* node;
    eStep kind;
    cBinOpNode::Operation apply;  // for an operator
  };
  void Append(cInnerNode& node);

  cInnerNode* root;
  std::vector<Step> steps;  // children before their parent, the root last
};
