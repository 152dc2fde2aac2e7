/*
 * Runs the conditional statements as phase machines: each step looks up the child for the current
 * phase, names it as the next node and moves the phase on. Phase numbers double as role numbers,
 * so one lookup serves both. A pass goes from evaluating the condition through the decision to the
 * body and back, and cForNode puts its initial or step assignment in front. SetDone(false)
 * restarts a node at its initial phase.
 */
#include "batch/condnode.h"

#include "batch/expressionnodes.h"
#include "batch/linetable.h"
#include "batch/runcontext.h"
#include "batch/variables.h"

namespace {

// Out of the step loop's way: building the text is far dearer than the step.
[[gnu::cold]] [[gnu::noinline]] void ReportCondStepError(cBatchRunContext& context, const char* format, int32_t phase) {
  context.ReportError(wxString::Format(format, phase));
}

bool EvaluatedAtOnce(cCondNode& cond, cNode* child, cBatchRunContext& context) {
  // Stepping a leaf does nothing; a plain expression is evaluated as stepping it would, by the loop's
  // table where it has one. Either way the next step is this node's own again, which the caller then
  // takes at once.
  if (child->parent != &cond) return false;
  if (child->Kind() == eNodeKind::Leaf) return true;
  auto inner = AsInner(child);
  if (inner == nullptr || !inner->IsPlainExpression()) return false;
  if (inner->IsDone()) return true;
  cLineTable* table = context.lineTables ? cond.LineTable() : nullptr;
  if (cFlatExpression* flat = table != nullptr ? table->FlatFor(inner) : nullptr)
    flat->Evaluate(context);
  else
    inner->EvaluateWhole(context);
  return true;
}

}  // namespace

cCondNode::cCondNode(int32_t kind, int32_t minChildren)
    : cInnerNode(eNodeKind::Cond), kind(kind), phase(InitialPhase(kind)), minChildren(minChildren) {
  searchByState = true;
  cCondNode::BuildRoleMap();
}

// Defined here because the unique_ptr needs the complete cLineTable to delete it, and the header
// only declares that class.
cCondNode::~cCondNode() = default;

// The stamp is set even when Make gives null, so a node that no table can take is not tried again
// until a tree changes.
cLineTable* cCondNode::RebuildLineTable() {
  lineTable = cLineTable::Make(*this);
  lineTableAt = TreeChanges();
  return lineTable.get();
}

int32_t cCondNode::InitialPhase(int32_t kind) {
  if (kind == kindDo) return phaseBody;
  if (kind == kindFor) return phaseInit;
  return phaseEvaluate;
}

wxString cCondNode::GetDescription() const {
  static const char* const names[] = {"while", "if", "do", "for", "wait"};
  return wxString("cond ") + (kind >= 0 && kind <= kindWait ? names[kind] : "unknown");
}

void cCondNode::BuildRoleMap() {
  roles.emplace(roleCondition, 0);
  roles.emplace(roleLineEnd, 1);
  roles.emplace(roleBody, 2);
  roles.emplace(roleFalseBranch, 3);
  IndexRoles();
}

// Zeroing the stamp drops the cached children, which were chosen by the old map. Neither map has
// an entry for phaseDone, so Step finds no child in that phase and returns to the parent.
void cCondNode::IndexRoles() {
  roleChildrenAt = 0;
  for (int32_t role = 0; role <= phaseDone; ++role) {
    auto it = roles.find(role);
    roleIndex[role] = it == roles.end() ? -1 : it->second;
  }
}

// The cache holds bare pointers, so it is refilled whenever TreeChanges has moved. An index past
// the children, such as 3 in a while with three children, gives null.
cNode* cCondNode::RoleChild(int32_t role) const {
  if (role < 0 || role > phaseDone) return nullptr;
  if (roleChildrenAt != TreeChanges()) {
    for (int32_t r = 0; r <= phaseDone; ++r) {
      int32_t index = roleIndex[r];
      roleChildren[r] = index < 0 || static_cast<size_t>(index) >= children.size() ? nullptr : children[index].Get();
    }
    roleChildrenAt = TreeChanges();
  }
  return roleChildren[role];
}

cNodePointer cCondNode::GetFalseBranch() const {
  auto it = roles.find(roleFalseBranch);
  if (it == roles.end() || it->second < 0 || static_cast<size_t>(it->second) >= children.size()) return cNodePointer();
  return children[it->second];
}

// The constructor ran before there were children, so a do-loop with an empty body still stands at
// phaseBody; AfterRearm moves it on now that the body can be seen.
bool cCondNode::Check(cBatchRunContext& context) {
  if (children.size() < static_cast<size_t>(minChildren)) return false;
  AfterRearm();
  return cInnerNode::Check(context);
}

void cCondNode::SetDone(bool flag) {
  done = flag;
  phase = flag ? phaseDone : InitialPhase(kind);
  AfterRearm();
}

void cCondNode::AfterRearm() {
  // Only a freshly re-armed do-loop starts in the body phase; an empty body goes straight to the condition.
  if (phase != phaseBody) return;
  cNode* body = RoleChild(roleBody);
  if (body == nullptr || !body->ContainsYield()) EnterBody();
}

cNode* cCondNode::NextNode(cBatchRunContext&) {
  int32_t role = phase <= phaseEvaluate ? roleLineEnd : phase;
  cNode* child = RoleChild(role);
  return child != nullptr ? child : parent;
}

// A condition that is missing, not done or not a number counts as false, which ends a while but
// sends a do-loop round again.
bool cCondNode::ConditionHolds() const {
  cNode* condition = RoleChild(roleCondition);
  if (condition == nullptr || !condition->IsDone()) return false;
  auto number = AsNumber(condition->value.Get());
  return number != nullptr && NumberOf(*number).IsTrue();
}

void cCondNode::EnterBody(cBatchRunContext* context) {
  if (kind == kindFor && context != nullptr && context->lineTables) {
    cLineTable* table = LineTable();
    if (table != nullptr && table->EnterForBody()) return;
  }
  if (kind == kindIf) {
    SetDone(true);
  } else if (kind == kindFor) {
    // With the condition i <= 3, i at 1 differs from 3, so phaseInit leads to the step; at 3 the
    // operands are equal and the loop ends with i still 3.
    auto comparison = AsBinOp(RoleChild(roleCondition));
    if (comparison == nullptr) {
      SetDone(true);
    } else {
      cNumber same = cNumber::Equal(comparison->OperandNumber(0), comparison->OperandNumber(1));
      // The variable at the end value (or a value missing) makes this pass the last: no step follows.
      if (cNumber::Truncate(same).scaled != 0)
        SetDone(true);
      else
        phase = phaseInit;
    }
  } else {
    phase = phaseEvaluate;
  }
  if (cNode* body = RoleChild(roleBody)) body->SetDone(false);
}

bool cCondNode::Step(cBatchRunContext& context, cNode*& next) {
  // A child evaluated at once hands straight back: the loop takes this node's next step.
  for (;;) {
    cNode* child = RoleChild(phase);
    if (child == nullptr) {
      if (phase != phaseDone) ReportCondStepError(context, "Did not find child, cond: %d", phase);
      next = parent;
      SetDone(true);
      RearmChildren();
      return true;
    }
    next = child;
    switch (phase) {
      case phaseInit:
        // On the first pass the initial assignment runs and the step is skipped; later InitOnce
        // returns false and control falls through to the step.
        if (InitOnce()) {
          phase = phaseEvaluate;
          return true;
        }
        [[fallthrough]];
      case phaseStep:
        RearmStep();
        if (cNode* step = RoleChild(roleStep)) {
          next = step;
          phase = phaseEvaluate;
          // The phase is already moved on, so one call can go from the step through the condition
          // to the decision.
          if (EvaluatedAtOnce(*this, step, context)) continue;
          return true;
        }
        ReportCondStepError(context, "Did not find InitCond-Tree: %d", phase);
        next = parent;
        SetDone(true);
        return true;
      case phaseEvaluate:
        phase = phaseDecide;
        if (EvaluatedAtOnce(*this, child, context)) continue;
        return true;
      case phaseDecide: {
        bool holds = ConditionHolds();
        // A do-loop repeats until its condition holds, so the test is reversed: a while enters its
        // body on true, a do-loop on false.
        if (holds != (kind == kindDo)) {
          cNode* body = RoleChild(roleBody);
          if (body != nullptr && body->ContainsYield())
            phase = phaseBody;
          else
            EnterBody(&context);
        } else if (HasFalseBranch()) {
          phase = phaseFalseBranch;
        } else {
          SetDone(true);
        }
        // Must follow ConditionHolds, which accepts only a finished condition. Left done, the
        // condition would keep its old value at the next test.
        if (cNode* condition = RoleChild(roleCondition)) condition->SetDone(false);
        return true;
      }
      case phaseBody: EnterBody(&context); return true;
      case phaseFalseBranch:
        SetDone(true);
        child->SetDone(false);
        return true;
      default: return true;
    }
  }
}

cNode* cCondNode::Clone() const {
  auto copy = new cCondNode(kind, minChildren);
  CopyCondInto(*copy);
  return copy;
}

// The phase is copied too, so a copy of a half-run statement goes on from the same point.
// BuildRoleMap is virtual and gives a cForNode its own layout.
void cCondNode::CopyCondInto(cCondNode& copy) const {
  CopyInnerInto(copy);
  copy.kind = kind;
  copy.phase = phase;
  copy.minChildren = minChildren;
  copy.BuildRoleMap();
}

cForNode::cForNode() : cCondNode(kindFor, 5) { cForNode::BuildRoleMap(); }

// Finishing leaves initDone alone; only re-arming clears it, so the next run of the loop assigns
// its start value again.
void cForNode::SetDone(bool flag) {
  cCondNode::SetDone(flag);
  if (!flag) initDone = false;
}

// The base constructor has already filled in its shorter layout, and emplace does not overwrite:
// without the clear, roleCondition would stay at child 0 instead of 2.
void cForNode::BuildRoleMap() {
  roles.clear();
  for (int32_t role = roleInit; role <= roleFalseBranch; ++role) roles.emplace(role, role);
  IndexRoles();
}

bool cForNode::InitOnce() {
  if (initDone) return false;
  if (cNode* init = RoleChild(roleInit)) init->SetDone(false);
  initDone = true;
  return true;
}

void cForNode::RearmStep() {
  if (cNode* step = RoleChild(roleStep)) step->SetDone(false);
}

cNode* cForNode::Clone() const {
  auto copy = new cForNode();
  CopyCondInto(*copy);
  copy->initDone = initDone;
  return copy;
}
