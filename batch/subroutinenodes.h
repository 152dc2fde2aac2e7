// Subroutines: the root of a registered subroutine, copied for every call so that calls never share done
// flags or phases, and the call node, which prepares the copy during the line search and starts it.
#pragma once
#include "batch/node.h"
#include "batch/runcontext.h"
#include "batch/variables.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>
#include <wx/string.h>

class cLineTable;

class cSubroutineNode final : public cInnerNode {
 public:
  static constexpr int32_t idle = 0;
  static constexpr int32_t bound = 1;
  static constexpr int32_t running = 2;

  explicit cSubroutineNode(const wxString& name);
  ~cSubroutineNode() override;

  wxString GetDescription() const override { return "Subroutine: " + name; }
  void SetDone(bool flag) override;
  bool Step(cBatchRunContext& context, cNode*& next) override;
  cNode* Clone() const override;

  // Empty on success, otherwise the reason for the parser to report.
  wxString AddLocalVariable(const cValuePointer& variable);
  wxString AddParameter(const cValuePointer& variable);
  // A new local frame with every local at 0 and the parameters bound to the count numbers. Only the call
  // binds, in the file that defines both: inline there, in the call's start.
  [[gnu::always_inline]] inline void BindArguments(const cNumber* numbers, size_t count, cBatchRunContext& context);
  // BindArguments once its checks have passed, for a copy whose parameters all have their slots in the
  // frame that the list of names pushes (names: the tree whose list the copy's frames take).
  [[gnu::always_inline]] void BindBySlots(const cSubroutineNode& names, const cNumber* numbers, size_t count) {
    cNumber* frame = variables->PushLocalFrame(names.localNameList, names.localNameListId);
    for (size_t i = 0; i < count; ++i) frame[parameterSlots[i]] = numbers[i];
    callState = bound;
  }
  // This copy, idle, binds count numbers as BindBySlots does with its registered tree's list: it takes count
  // parameters, has a scope for them, and its slots are those of that list as it stands.
  bool BindsBySlots(size_t count) const {
    return callState == idle && variables != nullptr && registered != nullptr && parameterSlotsKnown &&
           parameterSlotsFor == registered->localNameListId && parameterSlotsFor != 0 && parameters.size() == count;
  }
  // The table of the block's lines, made at its first use after any tree last changed; null when no table
  // can take the block. Not copied with the tree: a copy's table leads through its own nodes, and a copy
  // kept for the next call keeps its table.
  cLineTable* LineTable() { return lineTableAt == TreeChanges() ? lineTable.get() : RebuildLineTable(); }

  wxString name;
  std::set<wxString> localNames;  // parameters and declared locals
  std::vector<cValuePointer> parameters;
  cVariables* variables = nullptr;  // not owned; null until a local or parameter is declared
  int32_t callState = idle;
  // The registered tree that this copy was made from; null for the registered one itself.
  cSubroutineNode* registered = nullptr;
  // On the registered tree: finished copies, in the state of a fresh copy except for the results their
  // operators last computed, which every pass computes again before reading them.
  std::vector<cNodePointer> spareCopies;

 private:
  // Filled on first use: PushLocalFrame takes the names as a list. Copies use the registered tree's list,
  // so that the frame of the last call recognises its names by the list's address.
  mutable std::vector<wxString> localNameList;
  mutable uint64_t localNameListId = 0;  // unique in the process, given when the list is filled
  // Where each parameter's value goes in a frame of the list with id parameterSlotsFor (0: not known), for
  // up to maxParameterSlots parameters that are all plain variables; the binding takes any others name by
  // name. Kept in the node and handed to each copy with the parameters, so that a fresh copy finds them.
  static constexpr size_t maxParameterSlots = 8;
  mutable uint32_t parameterSlots[maxParameterSlots] = {};
  mutable uint64_t parameterSlotsFor = 0;
  mutable bool parameterSlotsKnown = false;  // every parameter has its slot
  // The tree whose list of names every copy's frames take, the list filled.
  const cSubroutineNode& Names() const {
    const cSubroutineNode& names = registered != nullptr ? *registered : *this;
    if (names.localNameListId == 0) names.FillLocalNameList();
    return names;
  }
  // Once per list and copy, out of the calls' way.
  [[gnu::noinline]] void FillLocalNameList() const;
  [[gnu::noinline]] bool FindParameterSlots(const cSubroutineNode& names) const;
  std::unique_ptr<cLineTable> lineTable;
  uint64_t lineTableAt = 0;  // TreeChanges when lineTable was made; 0: never
  cLineTable* RebuildLineTable();
};

inline cSubroutineNode* AsSubroutine(cNode* node) {
  return node != nullptr && node->Kind() == eNodeKind::Subroutine ? static_cast<cSubroutineNode*>(node) : nullptr;
}
inline const cSubroutineNode* AsSubroutine(const cNode* node) { return AsSubroutine(const_cast<cNode*>(node)); }

class cGosubNode final : public cInnerNode {
 public:
  explicit cGosubNode(const wxString& name) : name(name) { searchByState = true; }

  wxString GetDescription() const override { return "Gosub " + name; }
  bool Check(cBatchRunContext& context) override;
  void SetDone(bool flag) override;
  bool Step(cBatchRunContext& context, cNode*& next) override;
  // The last part of Step, done, its arguments and line end done: binds and starts the prepared copy, or
  // skips the call when an argument has no number. Step's result and next node. Inline, so that the table
  // that starts a call takes its quick way without a call: the copy that NextNode prepared still innermost,
  // idle and binding by slots, the arguments few and none missing.
  bool Call(cBatchRunContext& context, cNode*& next) {
    cSubroutineNode* copy = QuickCopy(context);
    return copy != nullptr ? CallQuickly(context, *copy, next) : CallAsked(context, next);
  }
  // Binds and enters the innermost copy, which must be one of target (or named name while target is null):
  // the call's node and line end go on the call stack. The copy, null when there is none to start. Part of
  // Call, inline there.
  [[gnu::always_inline]] inline cNode* StartCopy(cBatchRunContext& context, const cNumber* numbers, size_t count);
  // Prepares the call once the gosub line has run: the search walks on into the fresh copy. Inline where
  // the subroutine is known and keeps a copy for the call, so that the table's search from the call takes
  // it without a call; Prepare otherwise.
  cNode* NextNode(cBatchRunContext& context) override {
    if (!done || called) return nullptr;
    if (target == nullptr || target->spareCopies.empty() ||
        context.subroutineStack.size() >= cBatchRunContext::maxCallDepth)
      return Prepare(context);
    context.TakeKeptCopy(target->spareCopies, name);
    subroutine = context.subroutineStack.back();
    return subroutine.Get();
  }
  cNode* Clone() const override;
  void Evaluate(cBatchRunContext&) override { done = true; }

  // The line of the gosub's own line end, -1 when it has none.
  int32_t GetLineNr() const;

  wxString name;
  bool called = false;
  cNodePointer subroutine;  // the copy prepared for the current call
  // The registered subroutine, found by name at the first call; shared by every copy of this node.
  cSubroutineNode* target = nullptr;

 private:
  // A call of at most this many arguments gathers their numbers on the stack.
  static constexpr size_t fewArguments = 8;
  // NextNode's way through the run context, for every call that the inline way does not take.
  [[gnu::noinline]] cNode* Prepare(cBatchRunContext& context);
  // Call's general way, with every check.
  [[gnu::noinline]] bool CallAsked(cBatchRunContext& context, cNode*& next);
  // The quick way's copy: the one that NextNode prepared, innermost, of target, binding by slots; null
  // where the call must take the general way. Asks nothing but state, so that the general way starts
  // from the beginning.
  [[gnu::always_inline]] cSubroutineNode* QuickCopy(const cBatchRunContext& context) {
    if (shapeAt != TreeChanges()) FindShape();
    cNode* prepared = subroutine.Get();
    const auto& stack = context.subroutineStack;
    if (!fewWhole || prepared == nullptr || stack.empty() || stack.back().Get() != prepared ||
        prepared->Kind() != eNodeKind::Subroutine)
      return nullptr;
    auto copy = static_cast<cSubroutineNode*>(prepared);
    if (target == nullptr || copy->registered != target || !copy->BindsBySlots(children.size() - 1)) return nullptr;
    return copy;
  }
  // Call's quick way: CallAsked where QuickCopy has found the copy.
  [[gnu::always_inline]] bool CallQuickly(cBatchRunContext& context, cSubroutineNode& copy, cNode*& next) {
    called = true;
    const size_t arguments = children.size() - 1;
    union Few {
      Few() {}
      cNumber numbers[fewArguments];
    } few;
    size_t count = 0;
    for (size_t i = 0; i < arguments; ++i)
      if (auto number = AsNumber(children[i]->value.Get())) few.numbers[count++] = NumberOf(*number);
    if (count != arguments) return SkipCall(context, next);
    copy.BindBySlots(*copy.registered, few.numbers, count);
    cNode* lineEnd = children.back().Get();
    context.callStack.emplace_back(context.current, lineEnd);
    context.current = &copy;
    next = &copy;
    // The stack owns the running copy; a copy holding the next one would make a chain that is freed recursively.
    cNodePointer released(std::move(subroutine));
    RearmCalled(argumentLeaves);
    return true;
  }
  // A started call re-armed for its next pass. Leaves stay done: with leaves alone before a line end, that
  // is re-arming the line end.
  void RearmCalled(bool leavesBeforeLineEnd) {
    if (leavesBeforeLineEnd) {
      stepCursor = 0;
      children.back()->done = false;
    } else {
      RearmChildren();
    }
  }
  // The call skipped, an argument without a number: the prepared copy taken back, the call re-armed on its
  // own line. Step's result, false.
  [[gnu::noinline]] bool SkipCall(cBatchRunContext& context, cNode*& next);
  // Finds the shape of the call's children as the tree stands: fewWhole, argumentLeaves.
  [[gnu::noinline]] void FindShape();
  // TreeChanges when the shape was found, 0 for never; no tree changes the children without counting.
  uint64_t shapeAt = 0;
  // At most fewArguments arguments and a last child, none missing; argumentLeaves: the arguments are all
  // leaves, which stay done, and the last child a line end.
  bool fewWhole = false;
  bool argumentLeaves = false;
};

// The run context's ways that need the subroutine's form, inline for the table that returns from a call.

inline const wxString& cBatchRunContext::NameOf(const cNode* copy) {
  auto subroutine = AsSubroutine(copy);
  return subroutine != nullptr ? subroutine->name : NoName();
}

inline void cBatchRunContext::PopSubroutineCopy() {
  if (subroutineStack.empty()) return;
  auto copy = AsSubroutine(subroutineStack.back().Get());
  // Only a copy that has ended (or never started) is like a fresh one: a running copy may hold the next.
  if (copy != nullptr && copy->callState == cSubroutineNode::idle && copy->registered != nullptr) {
    auto& spares = copy->registered->spareCopies;
    if (spares.size() < maxSpareCopies) spares.push_back(std::move(subroutineStack.back()));
  }
  subroutineStack.pop_back();
}

inline cNode* cBatchRunContext::SubroutineFinished() {
  if (callStack.empty()) return FinishedWithoutCall();
  current = callStack.back().first;
  if (subroutineStack.size() == 1) SendEvent(cBatchEvent::subroutineFinished, NameOf(subroutineStack.back().Get()));
  callStack.pop_back();
  PopSubroutineCopy();
  return current;
}
