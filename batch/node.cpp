#include "batch/node.h"

#include "batch/nodepool.h"
#include "batch/runcontext.h"

#include <typeinfo>

cNodePointer::cNodePointer(const cNodePointer& other, CloneTree) : cNodePointer(other ? other->Clone() : nullptr) {}

void cNodePointer::Delete(cNode* node) { delete node; }

namespace {

// Every node starts with this shared empty value, so that building or cloning a node that carries no value
// allocates no count of its own; it lives until the process ends, longer than any node.
const cValuePointer& SharedEmptyValue() {
  static const cValuePointer* empty = new cValuePointer();
  return *empty;
}

}  // namespace

void ReportInnerStepError(cBatchRunContext& context, const wxString& before, const cNode& node,
                          const wxString& after) {
  context.ReportError(before + node.GetDescription() + after);
}

cNode::cNode() : value(SharedEmptyValue()) {}

void* cNode::operator new(std::size_t size) { return nodepool::AllocateNode(size); }

void cNode::operator delete(void* block, std::size_t size) { nodepool::FreeNode(block, size); }

cNode::cNode(eNodeKind kind) : value(SharedEmptyValue()), nodeKind(kind) {}

void cNode::ReplaceNumberValue(cNumber n) { value = cValuePointer(new cVTNumber(n)); }

wxString& cNode::SetTextValue() {
  auto text = value && value.UseCount() == 1 && value->Kind() == eValueKind::Text ? static_cast<cVTText*>(value.Get())
                                                                                  : nullptr;
  if (text == nullptr || text->GetKind() != cVTText::kindLiteral) {
    text = new cVTText(wxString(), cVTText::kindLiteral);
    value = cValuePointer(text);
  }
  text->LiteralText().clear();
  return text->LiteralText();
}

void cNode::SetDepth() { depth = parent != nullptr ? parent->depth + 1 : 0; }

bool cNode::Step(cBatchRunContext&, cNode*& next) {
  next = parent;
  return !Yields();
}

cNode* cNode::Clone() const {
  auto copy = new cNode();
  CopyNodeInto(*copy);
  return copy;
}

void cNode::CopyNodeInto(cNode& copy) const {
  copy.depth = depth;
  copy.parent = parent;
  // Shared, not cloned: a running node never changes a value that another holds (SetNumberValue and
  // SetTextValue replace it instead), so a copy of a subroutine costs only its nodes.
  copy.value = value;
}

std::ostream& cNode::Dump(std::ostream& out) const {
  for (int32_t i = 0; i < depth; ++i) out << "  ";
  out << GetDescription().utf8_string() << " - ";
  if (value)
    value.Print(out);
  else
    out << "empty";
  out << std::endl;
  return DumpChildren(out);
}

const cVTText* cNode::GetTextValue() const { return AsText(value.Get()); }

bool cInnerNode::Check(cBatchRunContext& context) {
  if (nodeKind == eNodeKind::Inner && typeid(*this) == typeid(cInnerNode)) nodeKind = eNodeKind::Block;
  for (auto& child : children)
    if (!child->Check(context)) return false;
  return true;
}

void cInnerNode::SetDoneRecursive(bool flag) {
  SetDone(flag);
  stepCursor = 0;
  // A leaf is always done: nothing to re-arm.
  for (auto& child : children)
    if (child->Kind() != eNodeKind::Leaf) child->SetDoneRecursive(flag);
}

void cInnerNode::SetDepth() {
  cNode::SetDepth();
  for (auto& child : children) child->SetDepth();
}

void cInnerNode::EvaluateWhole(cBatchRunContext& context) {
  for (auto& child : children)
    if (!child->IsDone()) static_cast<cInnerNode*>(child.Get())->EvaluateWhole(context);
  Evaluate(context);
  // Below a plain node every child is a leaf, which stays done, or a plain node, whose SetDone sets only
  // the flag: re-armed without a call per child.
  stepCursor = 0;
  for (auto& child : children)
    if (child->Kind() != eNodeKind::Leaf) child->done = false;
}

void cInnerNode::CountPlainVisits() const {
  // A "no" is for good: adding children never makes a subtree plain. A "yes" holds only with every node
  // below known plain as well, which AddChild relies on to forget it up to the root.
  plain = 0;
  if (!EvaluatesPlainly()) return;
  int32_t visits = 1;
  for (const auto& child : children) {
    // A shared node whose parent is another would lead stepping and the line search there.
    if (!child || child->parent != this) return;
    if (auto inner = AsInner(child.Get())) {
      if (!inner->IsPlainExpression()) return;
      visits += inner->plainVisits + 1;
    } else if (child->Kind() == eNodeKind::Leaf) {
      visits += 2;
    } else {
      return;
    }
  }
  plain = 1;
  plainVisits = visits;
}

void cInnerNode::FindYield() const {
  bool found = Yields();
  for (const auto& child : children)
    if (child && child->ContainsYield()) found = true;
  containsYield = found ? 1 : 0;
}

cNode* cInnerNode::Clone() const {
  auto copy = new cInnerNode();
  copy->nodeKind = nodeKind;
  CopyInnerInto(*copy);
  return copy;
}

void cInnerNode::CopyInnerInto(cInnerNode& copy) const {
  CopyNodeInto(copy);
  copy.done = done;
  copy.children.reserve(children.size());
  // Appended as AddChild would, without forgetting answers up the tree: the copy is fresh and knows none.
  for (const auto& child : children) {
    if (!child) continue;
    cNode* clone = child->Clone();
    copy.children.emplace_back(clone);
    clone->parent = &copy;
    clone->indexInParent = static_cast<int32_t>(copy.children.size() - 1);
  }
  copy.containsYield = containsYield;
  // Asked of the original, so that the next copy of a subroutine has the answers at once.
  IsPlainExpression();
  copy.plain = plain;
  copy.plainVisits = plainVisits;
  copy.stepCursor = stepCursor;
}

std::ostream& cInnerNode::DumpChildren(std::ostream& out) const {
  for (const auto& child : children) out << child;
  return out;
}

void cInnerNode::AddChild(const cNodePointer& child) {
  if (!child) return;
  children.push_back(child);
  TreeChanged();
  child->parent = this;
  child->indexInParent = static_cast<int32_t>(children.size() - 1);
  // A known answer covers the whole subtree (ContainsYield asks every child), so above the first node that
  // does not know it, none does.
  for (cInnerNode* up = this; up != nullptr && (up->containsYield >= 0 || up->plain >= 0); up = AsInner(up->parent)) {
    up->containsYield = -1;
    up->plain = -1;
  }
}

void cInnerNode::RearmChildren() {
  stepCursor = 0;
  for (auto& child : children) {
    if (!child) continue;
    switch (child->Kind()) {
      case eNodeKind::Leaf: break;  // always done
      // Their SetDone sets only the flag.
      case eNodeKind::LineEnd:
      case eNodeKind::Block: child->done = false; break;
      default:
        // Below a plain expression every node's SetDone sets only the flag (see EvaluateWhole).
        if (static_cast<cInnerNode*>(child.Get())->plain == 1)
          child->done = false;
        else
          child->SetDone(false);
    }
  }
}

wxString cLineEndNode::GetDescription() const { return wxString::Format("Line end node (%d)", lineNr); }

bool cLineEndNode::Step(cBatchRunContext&, cNode*& next) {
  SetDone(true);
  next = parent;
  return !Yields();
}

cNode* cLineEndNode::Clone() const {
  auto copy = new cLineEndNode(lineNr);
  CopyNodeInto(*copy);
  copy->done = done;
  return copy;
}

std::ostream& operator<<(std::ostream& out, const cNodePointer& node) {
  if (!node) return out << "NULL";
  return node->Dump(out);
}
