// A plain expression's nodes in the order in which EvaluateWhole evaluates them, each with what it computes,
// so that a loop's line table evaluates the subtree in one pass: an operator on two numbers and the
// assignment of a number without a virtual call or recursion, literals and variables read where they are,
// the results of operators handed on to their parents in place, any other node through its own Evaluate.
// The nodes end with the values, done flags and cursors that EvaluateWhole leaves.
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

  // What root->EvaluateWhole(context) does. The two commonest statements, a test of two leaves and a leaf
  // operator's result assigned, each have a function of their own, which saves only what it uses.
  void Evaluate(cBatchRunContext& context) {
    if (shape == eShape::Operation) return EvaluateOperation();
    if (shape == eShape::AssignedOperation) return EvaluateAssignedOperation(context);
    EvaluateGeneral(context);
  }
  // The numbers of the root's two operands as cBinOpNode::OperandNumber gives them (no value for one that
  // is none), read where they are; false when the root is no operator on two operands.
  bool RootOperands(cNumber& a, cNumber& b) const {
    const Step& top = steps.back();
    if (top.kind >= eStep::Assign) return false;
    a = Current(top.operands[0]);
    b = Current(top.operands[1]);
    return true;
  }

 private:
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
  };
  struct Step {
    cInnerNode* node;
    eStep kind;
    cBinOpNode::Operation apply;  // for an operator
    Operand operands[2];
    cNumber result;  // an operator's, while a pass runs
  };
  void Append(cInnerNode& node);
  // An operand that every pass reads at once: a literal or a variable.
  static bool Leaf(const Operand& operand) {
    return operand.from == Operand::eFrom::Literal || operand.from == Operand::eFrom::Variable;
  }
  static cNumber Direct(const Operand& operand) {
    return operand.from == Operand::eFrom::Literal
               ? operand.literal
               : operand.variable->GetScope()->GetNumericValue(*operand.variable);
  }
  // An operator step's result from its operands' numbers.
  [[gnu::always_inline]] static cNumber Apply(const Step& step, cNumber a, cNumber b) {
    switch (step.kind) {
      case eStep::Add: return cNumber::Add(a, b);
      case eStep::Subtract: return cNumber::Subtract(a, b);
      case eStep::Multiply: return cNumber::Multiply(a, b);
      case eStep::Divide: return cNumber::Divide(a, b);
      case eStep::Less: return cNumber::Less(a, b);
      case eStep::LessOrEqual: return cNumber::LessOrEqual(a, b);
      case eStep::Greater: return cNumber::Greater(a, b);
      case eStep::GreaterOrEqual: return cNumber::GreaterOrEqual(a, b);
      case eStep::Equal: return cNumber::Equal(a, b);
      case eStep::NotEqual: return cNumber::NotEqual(a, b);
      default: return step.apply(a, b);
    }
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
  [[gnu::noinline]] void EvaluateOperation();
  [[gnu::noinline]] void EvaluateAssignedOperation(cBatchRunContext& context);
  [[gnu::noinline]] void EvaluateGeneral(cBatchRunContext& context);
  // The steps from first on as the nodes' own values say, after a step that the quick way cannot take.
  [[gnu::noinline]] void EvaluateFrom(size_t first, cBatchRunContext& context);

  // The two statements that Evaluate takes apart: an operator on two leaves (a test, say), and one assigned.
  enum class eShape : uint8_t { General, Operation, AssignedOperation };

  cInnerNode* root;
  std::vector<Step> steps;  // children before their parent, the root last
  eShape shape = eShape::General;
};
