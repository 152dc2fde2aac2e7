/*
 * Computes the operator and text nodes of expressions from the values their children already hold.
 * Each Evaluate marks its node done first, then checks the operands and stores a result only if
 * they fit, so a failed evaluation does not leave the step loop waiting. The folding functions
 * serve the parser and pick operations through the same selection code as the nodes, so a folded
 * constant and a run-time result come from the same arithmetic.
 */
#include "batch/expressionnodes.h"

#include "batch/runcontext.h"
#include "batch/variables.h"

namespace {

// Null for a code that selects no operation.
cNumber (*BinaryFunction(int32_t op))(cNumber, cNumber) {
  // The minus code means subtraction here and negation in ApplyUnary; the node's class decides
  // which table is asked.
  switch (op) {
    case batchop::orOp: return cNumber::Or;
    case batchop::andOp: return cNumber::And;
    case batchop::equal: return cNumber::Equal;
    case batchop::notEqual: return cNumber::NotEqual;
    case batchop::less: return cNumber::Less;
    case batchop::greater: return cNumber::Greater;
    case batchop::lessOrEqual: return cNumber::LessOrEqual;
    case batchop::greaterOrEqual: return cNumber::GreaterOrEqual;
    case batchop::add: return cNumber::Add;
    case batchop::subtract: return cNumber::Subtract;
    case batchop::multiply: return cNumber::Multiply;
    case batchop::divide: return cNumber::Divide;
    case batchop::modulo: return cNumber::Modulo;
    case batchop::power: return cNumber::Power;
    default: return nullptr;
  }
}

// False for a code that selects no operation.
bool ApplyBinary(int32_t op, cNumber a, cNumber b, cNumber& result) {
  auto apply = BinaryFunction(op);
  if (apply == nullptr) return false;
  result = apply(a, b);
  return true;
}

bool ApplyUnary(int32_t op, cNumber a, cNumber& result) {
  switch (op) {
    case batchop::notOp: result = cNumber::Not(a); return true;
    case batchop::negate: result = cNumber::Negate(a); return true;
    default: return false;
  }
}

// A node without a value, or with a value of another kind, gives null and so prevents folding.
const cVTNumber* Literal(const cNodePointer& node) {
  bool literal = node && node->value && node->value->Kind() == eValueKind::Number;
  return literal ? static_cast<const cVTNumber*>(node->value.Get()) : nullptr;
}

cNodePointer LiteralLeaf(cNumber n) {
  cNodePointer leaf(new cNode());
  leaf->value = cValuePointer(new cVTNumber(n));
  return leaf;
}

}  // namespace

wxString batchop::OperatorName(int32_t op) {
  bool character = op >= 0 && op < batchtoken::firstNamed;
  // Relies on the token numbers from OR to GE holding nothing but operators; a token placed
  // between them would be named as one.
  bool twoCharacters = op >= orOp && op <= greaterOrEqual;
  return character || twoCharacters ? TokenName(op) : wxString::Format("%d", op);
}

// The looked-up operation goes along with op, which it must match, so the copy needs no lookup of
// its own.
cNode* cBinOpNode::Clone() const {
  auto copy = new cBinOpNode(op);
  CopyInnerInto(*copy);
  copy->apply = apply;
  return copy;
}

cBinOpNode::Operation cBinOpNode::GetOperation() const { return BinaryFunction(op); }

cNumber cBinOpNode::OperandNumber(size_t i) const {
  auto number = AsNumber(ChildValue(i));
  return number != nullptr ? NumberOf(*number) : cNumber::None();
}

// On an error the value is left as it was. The operation stays bound after the first successful
// lookup, so op has to be settled before that.
void cBinOpNode::Evaluate(cBatchRunContext& context) {
  done = true;
  if (children.size() != 2) {
    context.ReportError("error evaluating bin op node, childcount not 2");
    return;
  }
  auto left = AsNumber(ChildValue(0));
  auto right = AsNumber(ChildValue(1));
  if (left == nullptr || right == nullptr) {
    context.ReportError("error evaluating bin op node");
    return;
  }
  // Looked up once: the step loop evaluates the same operator again and again.
  if (apply == nullptr) apply = BinaryFunction(op);
  if (apply == nullptr) {
    context.ReportError("BinOpNode has unknown operation");
    return;
  }
  SetNumberValue(apply(NumberOf(*left), NumberOf(*right)));
}

cNode* cUnOpNode::Clone() const {
  auto copy = new cUnOpNode(op);
  CopyInnerInto(*copy);
  return copy;
}

void cUnOpNode::Evaluate(cBatchRunContext& context) {
  done = true;
  if (children.size() != 1) {
    context.ReportError("error evaluating un op node");
    return;
  }
  auto operand = AsNumber(ChildValue(0));
  // An operand that is no number ends the evaluation without a message and leaves the value
  // unchanged.
  if (operand == nullptr) return;
  cNumber result;
  if (!ApplyUnary(op, NumberOf(*operand), result)) {
    context.ReportError("UnOpNode has unknown operation");
    return;
  }
  SetNumberValue(result);
}

cNode* cStringNode::Clone() const {
  auto copy = new cStringNode();
  CopyInnerInto(*copy);
  return copy;
}

// Pieces are joined in child order, numbers in the form that Format gives them; a piece that is
// neither text nor number adds nothing.
void cStringNode::Evaluate(cBatchRunContext&) {
  done = true;
  wxString& text = SetTextValue();
  for (size_t i = 0; i < children.size(); ++i) {
    cVTBase* part = ChildValue(i);
    if (auto piece = AsText(part))
      text += piece->GetText();
    else if (auto number = AsNumber(part))
      text += number->GetNumber().Format();
  }
}

cNode* cStringOpNode::Clone() const {
  auto copy = new cStringOpNode();
  CopyInnerInto(*copy);
  return copy;
}

// Both operands must be texts: unlike in a cStringNode, a number is reported as an error and not
// formatted. The check comes before SetTextValue, so an error leaves the earlier value in place.
void cStringOpNode::Evaluate(cBatchRunContext& context) {
  done = true;
  if (children.size() != 2) {
    context.ReportError("error evaluating string op node, childcount not 2");
    return;
  }
  auto left = AsText(ChildValue(0));
  auto right = AsText(ChildValue(1));
  if (left == nullptr || right == nullptr) {
    context.ReportError("error evaluating string op node");
    return;
  }
  wxString& text = SetTextValue();
  text += left->GetText();
  text += right->GetText();
}

// The result is a literal leaf that can be folded again: in (2 + 3) * 4 the sum becomes 5, and the
// product then becomes 20. An unknown operator folds nothing and is reported only when the node is
// evaluated.
cNodePointer FoldBinaryOperation(const cBinOpNode& op, const cNodePointer& left, const cNodePointer& right) {
  auto a = Literal(left);
  auto b = Literal(right);
  cNumber result;
  if (a == nullptr || b == nullptr || !ApplyBinary(op.op, a->GetNumber(), b->GetNumber(), result))
    return cNodePointer();
  return LiteralLeaf(result);
}

cNodePointer FoldUnaryOperation(const cUnOpNode& op, const cNodePointer& operand) {
  auto a = Literal(operand);
  cNumber result;
  if (a == nullptr || !ApplyUnary(op.op, a->GetNumber(), result)) return cNodePointer();
  return LiteralLeaf(result);
}

// Evaluates nothing: a cStringNode gives the text of its last evaluation, so it must have been
// evaluated before its text is wanted.
wxString GetNodeText(const cNode* node) {
  if (node == nullptr) return wxString();
  auto text = AsText(node->value.Get());
  return text != nullptr ? text->GetText() : wxString();
}
