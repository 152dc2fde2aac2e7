// The syntax tree of a batch program and its step protocol: the interpreter keeps one current node and asks it
// for one step at a time; stepping a line end ends the run, so one run executes exactly one statement line.
#pragma once
#include "batch/nodepool.h"
#include "batch/values.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>
#include <wx/string.h>

class cBatchRunContext;
class cNode;

// The node types that the step loop and the line search must tell apart; every other inner node is Inner.
// Block is a node of exactly cInnerNode, known once it is checked, which the step loop steps without a
// virtual call; Cond is a condition node (cCondNode), which may hold a loop's line table.
enum class eNodeKind : uint8_t { Leaf, LineEnd, Inner, Block, BinOp, Subroutine, Cond };

// Shared ownership of a node through a count kept in the node itself, so that a node costs one allocation and
// an empty pointer none: a subroutine's copy for each call makes thousands of them. GUI thread only.
class cNodePointer {
 public:
  struct CloneTree {};

  cNodePointer() = default;
  // Becomes a holder of the node; the last holder deletes it.
  // Inline below, since every call of a subroutine takes and lets go of copies and their children.
  explicit cNodePointer(cNode* node);
  // A copy of every node of the other's tree, sharing the values; empty when the other is.
  cNodePointer(const cNodePointer& other, CloneTree);
  cNodePointer(const cNodePointer& other) : cNodePointer(other.object) {}
  cNodePointer(cNodePointer&& other) noexcept : object(other.object) { other.object = nullptr; }
  cNodePointer& operator=(const cNodePointer& other);
  cNodePointer& operator=(cNodePointer&& other) noexcept;
  // Always inline: out of line, every pop of a list of copies would call it for the empty pointer it leaves.
  [[gnu::always_inline]] ~cNodePointer() { Release(object); }

  void Reset(cNode* node) { *this = cNodePointer(node); }
  cNode* Get() const { return object; }
  cNode* operator->() const { return object; }
  cNode& operator*() const { return *object; }
  explicit operator bool() const { return object != nullptr; }
  bool IsEmpty() const { return object == nullptr; }
  // The number of pointers that hold the node, 0 for an empty one.
  int32_t UseCount() const;

 private:
  static void Release(cNode* node);
  // The last holder's deletion, out of line: rare next to the count's steps.
  static void Delete(cNode* node);

  cNode* object = nullptr;
};

class cNode {
 public:
  cNode();
  virtual ~cNode() = default;
  cNode(const cNode&) = delete;
  cNode& operator=(const cNode&) = delete;
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);

  virtual wxString GetDescription() const { return "Node"; }
  // Stepping this node ends the current run.
  virtual bool Yields() const { return false; }
  virtual bool Check(cBatchRunContext&) { return true; }
  // Read for every child at every step, so a plain member and not a virtual call; a leaf is always done, an
  // inner node or line end keeps it through SetDone.
  bool IsDone() const { return done; }
  virtual void SetDone(bool) {}
  virtual void SetDoneRecursive(bool flag) { SetDone(flag); }
  virtual void SetDepth();
  // Does this node's share of work and names the node to step next; false ends the run.
  virtual bool Step(cBatchRunContext& context, cNode*& next);
  // The node that runs after this one when that needs no evaluation; null leaves it to the line search.
  // A class whose answer depends on more than the tree sets searchByState in its constructor.
  virtual cNode* NextNode(cBatchRunContext&) { return parent; }
  // The line search's course through this node depends on its state (NextNode), not on the tree alone.
  bool SearchesByState() const { return searchByState; }
  // A line end lies at or below this node; asked at every test of a loop, so without a virtual call.
  inline bool ContainsYield() const;
  virtual cNode* Clone() const;
  virtual std::ostream& Dump(std::ostream& out) const;
  virtual std::ostream& DumpChildren(std::ostream& out) const { return out; }

  // The value when it is a text (cVTText), else null.
  const cVTText* GetTextValue() const;
  // Gives the node a number or a literal text as its value. A value that this node alone holds is overwritten
  // in place, so that an operator evaluated in a loop allocates nothing after its first pass; a value that is
  // shared is replaced, so that no other holder sees it change. Inline at every call: each operator that a
  // loop's pass evaluates sets one.
  [[gnu::always_inline]] void SetNumberValue(cNumber n) {
    if (value && value.UseCount() == 1 && value->Kind() == eValueKind::Number)
      static_cast<cVTNumber*>(value.Get())->SetNumber(n);
    else
      ReplaceNumberValue(n);
  }
  // The literal text value, emptied, to be filled by the caller.
  wxString& SetTextValue();
  eNodeKind Kind() const { return nodeKind; }
  // A cInnerNode or one derived from it.
  bool IsInner() const { return nodeKind >= eNodeKind::Inner; }

  int32_t depth = 0;
  cNode* parent = nullptr;  // not owned; null for a root
  cValuePointer value;
  // The position among the parent's children, so that the line search finds where it came from at once.
  int32_t indexInParent = -1;
  bool done = true;

 protected:
  bool searchByState = false;

  explicit cNode(eNodeKind kind);
  eNodeKind nodeKind = eNodeKind::Leaf;
  void ReplaceNumberValue(cNumber n);
  // The cNode part of a copy: depth, the plain parent pointer and the value, shared.
  void CopyNodeInto(cNode& copy) const;

 private:
  friend class cNodePointer;
  int32_t holders = 0;  // the cNodePointers that share this node
};

inline cNodePointer::cNodePointer(cNode* node) : object(node) {
  if (object != nullptr) ++object->holders;
}

inline cNodePointer& cNodePointer::operator=(const cNodePointer& other) {
  // Taken before the old one is let go, which also covers self-assignment.
  cNode* old = object;
  object = other.object;
  if (object != nullptr) ++object->holders;
  Release(old);
  return *this;
}

inline cNodePointer& cNodePointer::operator=(cNodePointer&& other) noexcept {
  if (this != &other) {
    cNode* old = object;
    object = other.object;
    other.object = nullptr;
    Release(old);
  }
  return *this;
}

inline int32_t cNodePointer::UseCount() const { return object != nullptr ? object->holders : 0; }

inline void cNodePointer::Release(cNode* node) {
  if (node != nullptr && --node->holders == 0) Delete(node);
}

class cInnerNode : public cNode {
  friend class cLineTable;
  friend class cFlatExpression;

 public:
  cInnerNode() : cNode(eNodeKind::Inner) { done = false; }
  ~cInnerNode() override { delete shortcuts; }

  wxString GetDescription() const override { return "Inner node"; }
  // Each child in order; false at the first that refuses.
  bool Check(cBatchRunContext& context) override;
  void SetDone(bool flag) override { done = flag; }
  void SetDoneRecursive(bool flag) override;
  void SetDepth() override;
  bool Step(cBatchRunContext& context, cNode*& next) override { return StepChildren(context, next); }
  // Step as an inner node steps: the first child not done is next, or, with all done, this node is evaluated
  // and hands back to its parent. Defined below, for the step loop to take without a call.
  inline bool StepChildren(cBatchRunContext& context, cNode*& next);
  cNode* NextNode(cBatchRunContext&) override { return nullptr; }
  bool SubtreeYields() const {
    if (containsYield < 0) FindYield();
    return containsYield == 1;
  }
  cNode* Clone() const override;
  std::ostream& DumpChildren(std::ostream& out) const override;
  virtual void Evaluate(cBatchRunContext&) { SetDone(true); }
  // The node steps only through cInnerNode::Step and its Evaluate always marks it done, touching nothing but
  // its own value and the variables: stepping it node by node or evaluating it whole does the same.
  virtual bool EvaluatesPlainly() const { return false; }
  // This node and everything below it evaluate plainly and hold no line end: the step loop evaluates such a
  // subtree in one call, and the line search passes over it without walking it.
  bool IsPlainExpression() const {
    if (plain < 0) CountPlainVisits();
    return plain == 1;
  }
  // Evaluates a plain subtree in the order stepping would (every child not done, depth first, then this
  // node) and re-arms the children, as the last step of this node would.
  void EvaluateWhole(cBatchRunContext& context);
  // The nodes that the line search would visit walking through this plain subtree, each return from a child
  // counted again.
  int32_t PlainSearchVisits() const { return plainVisits; }

  // Appends a shared copy and becomes its parent; an empty pointer is ignored.
  void AddChild(const cNodePointer& child);
  // The value of child i, null when it has none or there is no such child.
  cVTBase* ChildValue(size_t i) const {
    if (i >= children.size() || !children[i]) return nullptr;
    return children[i]->value.Get();
  }
  // Re-arms every child for the next pass.
  void RearmChildren();
  // The index of the first child that the step loop has not yet passed as done.
  size_t StepCursor() const { return stepCursor; }

  // Where the line search went the last time it entered this node from its parent (down) or from the child
  // upFrom (up): the node it reached first whose course depends on state (or the line end it found, or null
  // past the root), the node it came from there and the nodes it visited on the way. The way through nodes
  // that search by the tree alone is the same every time, so the next search takes the shortcut. Not copied
  // with the tree: a copy's way leads through its own nodes. Kept apart, since only the nodes where a way
  // starts need them and a subroutine copy's nodes must stay small.
  struct SearchShortcut {
    cNode* to = nullptr;
    cNode* last = nullptr;
    int32_t visits = -1;  // -1 while unknown
  };
  struct SearchShortcuts {
    SearchShortcut down;
    SearchShortcut up;
    const cNode* upFrom = nullptr;
    uint64_t at = 0;  // TreeChanges when taken: any change of any tree may change a way
    static void* operator new(std::size_t size) { return nodepool::AllocateNode(size); }
    static void operator delete(void* block, std::size_t size) { nodepool::FreeNode(block, size); }
  };
  // The node's shortcuts, current as of TreeChanges; null when it has none, and made when makeThem is set.
  SearchShortcuts* Shortcuts(bool makeThem) {
    if (shortcuts == nullptr) {
      if (!makeThem) return nullptr;
      shortcuts = new SearchShortcuts();
    } else if (shortcuts->at != treeChanges) {
      *shortcuts = SearchShortcuts();
    }
    shortcuts->at = treeChanges;
    return shortcuts;
  }
  // Grows with every child added anywhere.
  static uint64_t TreeChanges() { return treeChanges; }
  static void TreeChanged() { ++treeChanges; }

  std::vector<cNodePointer, nodepool::Allocator<cNodePointer>> children;

 protected:
  explicit cInnerNode(eNodeKind kind) : cNode(kind) { done = false; }
  // Whether a line end lies below, kept once asked: the condition nodes ask at every test, and a tree
  // changes only while it is built (AddChild forgets the answer up to the root).
  mutable int8_t containsYield = -1;
  // Whether the subtree is a plain expression, and its search visits: kept once asked and forgotten with
  // containsYield.
  mutable int8_t plain = -1;
  mutable int32_t plainVisits = 0;
  // Every child before this index was done when the step loop passed it: only re-arming all children
  // (RearmChildren, SetDoneRecursive) makes one of them run again, and that resets it.
  size_t stepCursor = 0;
  SearchShortcuts* shortcuts = nullptr;  // owned
  void CountPlainVisits() const;
  void FindYield() const;

 private:
  static inline uint64_t treeChanges = 1;

 protected:
  // The cInnerNode part of a copy: the node part, done, and a clone of every child.
  void CopyInnerInto(cInnerNode& copy) const;
};

inline cInnerNode* AsInner(cNode* node) {
  return node != nullptr && node->IsInner() ? static_cast<cInnerNode*>(node) : nullptr;
}

bool cNode::ContainsYield() const {
  return IsInner() ? static_cast<const cInnerNode*>(this)->SubtreeYields() : Yields();
}

// Out of the step loop's way: building the text is far dearer than the step.
[[gnu::cold]] [[gnu::noinline]] void ReportInnerStepError(cBatchRunContext& context, const wxString& before,
                                                          const cNode& node, const wxString& after);

// Only a line end yields, and no inner node is one: stepping an inner node never ends the run.
bool cInnerNode::StepChildren(cBatchRunContext& context, cNode*& next) {
  if (IsDone()) {
    next = parent;
    return true;
  }
  for (; stepCursor < children.size(); ++stepCursor) {
    cNode* child = children[stepCursor].Get();
    if (child == nullptr) {
      ReportInnerStepError(context, wxString(), *this, ": error in step: childnode null");
      next = nullptr;
      return true;
    }
    if (child->IsDone()) continue;
    auto inner = AsInner(child);
    // Stepped, a child hands back to its parent, which for a shared node may be another one.
    if (inner == nullptr || inner->parent != this || !inner->IsPlainExpression()) {
      next = child;
      return true;
    }
    inner->EvaluateWhole(context);
  }
  // A block's evaluation only marks it done.
  if (Kind() == eNodeKind::Block)
    done = true;
  else
    Evaluate(context);
  if (IsDone())
    RearmChildren();
  else
    ReportInnerStepError(context, "error in evaluation: ", *this, wxString());
  next = parent;
  return true;
}

class cLineEndNode : public cNode {
 public:
  explicit cLineEndNode(int32_t lineNr) : cNode(eNodeKind::LineEnd), lineNr(lineNr) { done = false; }

  wxString GetDescription() const override;
  bool Yields() const override { return true; }
  void SetDone(bool flag) override { done = flag; }
  bool Step(cBatchRunContext& context, cNode*& next) override;
  cNode* Clone() const override;

  int32_t lineNr;
};

inline const cLineEndNode* AsLineEnd(const cNode* node) {
  return node != nullptr && node->Kind() == eNodeKind::LineEnd ? static_cast<const cLineEndNode*>(node) : nullptr;
}

// "NULL" for an empty pointer, else the node's Dump.
std::ostream& operator<<(std::ostream& out, const cNodePointer& node);
