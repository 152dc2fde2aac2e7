// The statements whose course depends on a numeric condition: if / else if / else, while, do-until, wait and,
// through cForNode, for. Each node is a small state machine; every test of its condition is a line of its own.
#pragma once
#include "batch/node.h"

#include <cstdint>
#include <map>
#include <memory>

class cLineTable;

class cCondNode : public cInnerNode {
  friend class cLineTable;

 public:
  static constexpr int32_t kindWhile = 0;
  static constexpr int32_t kindIf = 1;
  static constexpr int32_t kindDo = 2;
  static constexpr int32_t kindFor = 3;
  static constexpr int32_t kindWait = 4;

  static constexpr int32_t roleInit = 0;
  static constexpr int32_t roleStep = 1;
  static constexpr int32_t roleCondition = 2;
  static constexpr int32_t roleLineEnd = 3;
  static constexpr int32_t roleBody = 4;
  static constexpr int32_t roleFalseBranch = 5;

  static constexpr int32_t phaseInit = 0;
  static constexpr int32_t phaseStep = 1;
  static constexpr int32_t phaseEvaluate = 2;
  static constexpr int32_t phaseDecide = 3;
  static constexpr int32_t phaseBody = 4;
  static constexpr int32_t phaseFalseBranch = 5;
  static constexpr int32_t phaseDone = 6;

  explicit cCondNode(int32_t kind, int32_t minChildren = 3);
  ~cCondNode() override;

  wxString GetDescription() const override;
  // False, without a message, below minChildren children.
  bool Check(cBatchRunContext& context) override;
  void SetDone(bool flag) override;
  bool Step(cBatchRunContext& context, cNode*& next) override;
  cNode* NextNode(cBatchRunContext& context) override;
  cNode* Clone() const override;
  void Evaluate(cBatchRunContext&) override {}
  // Re-arms the initial assignment on the first pass; false on later passes.
  virtual bool InitOnce() { return false; }
  // Re-arms the step assignment.
  virtual void RearmStep() {}
  virtual void BuildRoleMap();

  static int32_t InitialPhase(int32_t kind);
  // The loop's line table, made at its first use after any tree last changed; null for a node that no table
  // can take. Not copied with the tree: a copy's table leads through its own nodes.
  cLineTable* LineTable() { return lineTableAt == TreeChanges() ? lineTable.get() : RebuildLineTable(); }
  bool HasFalseBranch() const { return RoleChild(roleFalseBranch) != nullptr; }
  cNodePointer GetFalseBranch() const;

  int32_t kind;
  std::map<int32_t, int32_t> roles;  // role to child index
  int32_t phase;
  int32_t minChildren;

 protected:
  // The child that plays the role; null when the role does not exist.
  cNode* RoleChild(int32_t role) const;
  // The cCondNode part of a copy.
  void CopyCondInto(cCondNode& copy) const;
  // Copies the role map into roleIndex; every BuildRoleMap ends with it.
  void IndexRoles();

 private:
  // With a context whose tables are on, a for-loop's table enters the body where it can.
  void EnterBody(cBatchRunContext* context = nullptr);
  void AfterRearm();
  bool ConditionHolds() const;

  // The role map as an array over the roles and phaseDone, -1 where the map has no entry, since the step
  // loop asks for a role's child at every step.
  int32_t roleIndex[phaseDone + 1] = {-1, -1, -1, -1, -1, -1, -1};
  // The children of roleIndex, taken at TreeChanges roleChildrenAt (0: not taken).
  mutable cNode* roleChildren[phaseDone + 1] = {};
  mutable uint64_t roleChildrenAt = 0;
  std::unique_ptr<cLineTable> lineTable;
  uint64_t lineTableAt = 0;  // TreeChanges when lineTable was made; 0: never
  cLineTable* RebuildLineTable();
};

class cForNode : public cCondNode {
 public:
  cForNode();

  void SetDone(bool flag) override;
  cNode* Clone() const override;
  bool InitOnce() override;
  void RearmStep() override;
  void BuildRoleMap() override;

  bool initDone = false;
};
