// Numeric and text expressions: operator nodes compute their value from their children's values after the
// children are done; constant numeric operations are folded into a literal while the program is parsed.
#pragma once
#include "batch/batchtokens.h"
#include "batch/node.h"

#include <cstdint>
#include <wx/string.h>

// Operator codes: the character itself, or the scanner's token number for the two-character operators.
namespace batchop {
inline constexpr int32_t orOp = batchtoken::OR;
inline constexpr int32_t andOp = batchtoken::AND;
inline constexpr int32_t notEqual = batchtoken::NE;
inline constexpr int32_t lessOrEqual = batchtoken::LE;
inline constexpr int32_t greaterOrEqual = batchtoken::GE;
inline constexpr int32_t equal = '=';
inline constexpr int32_t less = '<';
inline constexpr int32_t greater = '>';
inline constexpr int32_t add = '+';
inline constexpr int32_t subtract = '-';
inline constexpr int32_t multiply = '*';
inline constexpr int32_t divide = '/';
inline constexpr int32_t modulo = '%';
inline constexpr int32_t power = '^';
inline constexpr int32_t notOp = '!';
inline constexpr int32_t negate = '-';

// The scanner's name of the operator (the character itself, or "or", "and", "!=", "<=", ">="); a code that
// is no operator keeps its number.
wxString OperatorName(int32_t op);
}  // namespace batchop

class cBinOpNode : public cInnerNode {
 public:
  explicit cBinOpNode(int32_t op) : cInnerNode(eNodeKind::BinOp), op(op) {}

  wxString GetDescription() const override { return "Bin op (" + batchop::OperatorName(op) + ")"; }
  cNode* Clone() const override;
  void Evaluate(cBatchRunContext& context) override;
  bool EvaluatesPlainly() const override { return true; }

  // The number of operand i; no value when it has none or its value is no number.
  cNumber OperandNumber(size_t i) const;
  using Operation = cNumber (*)(cNumber, cNumber);
  // The operation that op selects; null for a code that selects none.
  Operation GetOperation() const;

  int32_t op;

 private:
  Operation apply = nullptr;  // op's operation, once looked up
};

inline const cBinOpNode* AsBinOp(const cNode* node) {
  return node != nullptr && node->Kind() == eNodeKind::BinOp ? static_cast<const cBinOpNode*>(node) : nullptr;
}

class cUnOpNode : public cInnerNode {
 public:
  explicit cUnOpNode(int32_t op) : op(op) {}

  wxString GetDescription() const override { return "Un op (" + batchop::OperatorName(op) + ")"; }
  cNode* Clone() const override;
  void Evaluate(cBatchRunContext& context) override;
  bool EvaluatesPlainly() const override { return true; }

  int32_t op;
};

// A quoted text assembled from text pieces, numeric variables and string variables.
class cStringNode : public cInnerNode {
 public:
  wxString GetDescription() const override { return "string node"; }
  cNode* Clone() const override;
  void Evaluate(cBatchRunContext& context) override;
  bool EvaluatesPlainly() const override { return true; }
};

// Two texts joined with "+".
class cStringOpNode : public cInnerNode {
 public:
  wxString GetDescription() const override { return "string op node"; }
  cNode* Clone() const override;
  void Evaluate(cBatchRunContext& context) override;
  bool EvaluatesPlainly() const override { return true; }
};

// A literal leaf with the result when both operands are literals (cVTNumber), else an empty pointer.
cNodePointer FoldBinaryOperation(const cBinOpNode& op, const cNodePointer& left, const cNodePointer& right);
cNodePointer FoldUnaryOperation(const cUnOpNode& op, const cNodePointer& operand);

// The text of the node's value when it is a text, else the empty text.
wxString GetNodeText(const cNode* node);
