// Subroutines: the root of a registered subroutine, copied for every call so that calls never share done
// flags or phases, and the call node, which prepares the copy during the line search and starts it.
#pragma once
#include "batch/node.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>
#include <wx/string.h>

class cLineTable;
class cVariables;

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
  // skips the call when an argument has no number. Step's result and next node.
  bool Call(cBatchRunContext& context, cNode*& next);
  // Binds and enters the innermost copy, which must be one of target (or named name while target is null):
  // the call's node and line end go on the call stack. The copy, null when there is none to start. Part of
  // Call, inline there.
  [[gnu::always_inline]] inline cNode* StartCopy(cBatchRunContext& context, const cNumber* numbers, size_t count);
  // Prepares the call once the gosub line has run: the search walks on into the fresh copy.
  cNode* NextNode(cBatchRunContext& context) override;
  cNode* Clone() const override;
  void Evaluate(cBatchRunContext&) override { done = true; }

  // The line of the gosub's own line end, -1 when it has none.
  int32_t GetLineNr() const;

  wxString name;
  bool called = false;
  cNodePointer subroutine;  // the copy prepared for the current call
  // The registered subroutine, found by name at the first call; shared by every copy of this node.
  cSubroutineNode* target = nullptr;
};
