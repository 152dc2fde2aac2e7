/*
 * Runs a switch over clock times: the case whose time comes next is chosen, its delay announced
 * and its block run. Step reads the clock once, shares that time through the run context and sends
 * the run to each case not yet done. A case keeps the shortest delay among its children's times,
 * where a FromToStep node supplies the next time of a repeating window. Step then picks the
 * smallest delay and moves through its phases to the block. Cases are held in a list apart from
 * the children, so walks over the tree have to visit both.
 */
#include "batch/switchnodes.h"

#include "batch/batchclock.h"
#include "batch/batchevents.h"
#include "batch/runcontext.h"

#include <cmath>

namespace {

constexpr int64_t day = 86400;

// The remainder of a negative number is negative in C++, hence the second one: -3600 becomes
// 82800.
int64_t IntoDay(int64_t t) { return ((t % day) + day) % day; }

// The whole seconds of a number, rounded half away from zero.
int64_t WholeSeconds(cNumber n) { return std::llround(n.ToDouble()); }

}  // namespace

// Seconds from e, a second of the day, to the next time t, from 1 to 86400. A t equal to e counts
// as tomorrow's and gives 86400, not 0, so a case does not fire again within its own second. Over
// midnight, e = 86000 and t = 100 give 500.
int32_t SecondsUntil(int32_t e, int64_t t) {
  while (t < 0) t += day;
  return static_cast<int32_t>((t + day - 1 - e) % day + 1);
}

// The next time of day on the grid from, from + step and so on that is later than e and not past
// the end of the window; otherwise the window's start. With e = 36000, a window of 28800 to 64800
// and step 3000, 7200 seconds have elapsed, 1200 of them since the last grid point, so the result
// is 36000 + 3000 - 1200 = 37800.
int32_t FromToStepTime(int32_t e, int64_t t1, int64_t t2, int64_t step) {
  // Negative bounds are brought into the day before anything is compared.
  int64_t from = IntoDay(t1);
  int64_t to = IntoDay(t2);
  if (from == to) return static_cast<int32_t>(from);
  // The start belongs to the window and the end does not. With from above to the window spans
  // midnight, and only the gap between to and from is outside.
  bool inside = from < to ? (e >= from && e < to) : !(e >= to && e < from);
  if (!inside || step <= 0) return static_cast<int32_t>(from);
  int64_t elapsed = (e + day - from) % day;
  int64_t next = e + step - elapsed % step;
  // Only a window over midnight entered before midnight counts on past midnight.
  int64_t bound = (from > to && e >= from) ? to + day : to;
  if (next > bound) next = from;
  return static_cast<int32_t>(next % day);
}

cNode* cSwitchNode::Child(int32_t i) const {
  return i >= 0 && static_cast<size_t>(i) < children.size() ? children[i].Get() : nullptr;
}

bool cSwitchNode::Check(cBatchRunContext& context) {
  if (children.empty()) {
    context.ReportError("cSwitchNode has no children");
    return false;
  }
  // Child 0 comes first, then two children for each case: case i has 2 * i + 1, entered with the
  // wait, and 2 * i + 2, its block.
  if (children.size() != cases.size() * 2 + 1) {
    context.ReportError("cSwitchNode: Childcount size does not equal Casenodecountsize * 2");
    return false;
  }
  return cInnerNode::Check(context);
}

// Either flag sends the switch back to its first phase, so a pass cannot resume half-way.
void cSwitchNode::SetDone(bool flag) {
  done = flag;
  phase = phaseChoose;
}

void cSwitchNode::SetDoneRecursive(bool flag) {
  cInnerNode::SetDoneRecursive(flag);
  // A program started again must read the clock again, not wait from the time of the stopped pass.
  if (!flag) evaluationTime = -1;
  for (auto& c : cases)
    if (c) c->SetDoneRecursive(flag);
}

void cSwitchNode::SetDepth() {
  cInnerNode::SetDepth();
  for (auto& c : cases)
    if (c) c->SetDepth();
}

void cSwitchNode::AddCase(const cNodePointer& caseNode) {
  if (!caseNode) return;
  cases.push_back(caseNode);
  TreeChanged();
  caseNode->parent = this;
}

// Index of the valid case with the shortest delay, -1 when there is none. On a tie the earlier
// case wins, because only a smaller delay replaces the best.
int32_t cSwitchNode::ChooseCase(cBatchRunContext& context) const {
  int32_t best = -1;
  for (size_t i = 0; i < cases.size(); ++i) {
    auto c = dynamic_cast<const cCaseNode*>(cases[i].Get());
    if (c == nullptr) {
      context.ReportError(GetDescription() +
                          wxString::Format(": error in cSwitchNode::Step: childnode %d null", static_cast<int>(i)));
      continue;
    }
    if (!c->valid) continue;
    if (best < 0 || c->delayMs < static_cast<const cCaseNode*>(cases[best].Get())->delayMs)
      best = static_cast<int32_t>(i);
  }
  return best;
}

bool cSwitchNode::Step(cBatchRunContext& context, cNode*& next) {
  if (done) {
    next = parent;
    return true;
  }
  if (cases.empty()) {
    SetDone(true);
    next = Child(0);
    return true;
  }
  switch (phase) {
    case phaseChoose: {
      // Read once per pass: Step comes through here again after each case, and delays are
      // comparable only when measured from the same second.
      if (evaluationTime < 0) {
        cLocalTime now = BatchClock().Local(BatchClock().NowMs());
        evaluationTime = now.hour * 3600 + now.minute * 60 + now.second;
        context.TimeswitchCaseEvaluationTime = evaluationTime;
      }
      for (auto& c : cases) {
        if (c && c->IsDone()) continue;
        if (!c) context.ReportError(GetDescription() + ": error in cSwitchNode::Step: childnode null");
        next = c.Get();
        return true;
      }
      int32_t chosen = ChooseCase(context);
      // No case gave a time: the switch is left at once rather than running a block at a made-up time.
      if (chosen < 0) context.ReportError("Time switch: no case has a valid time; the switch is left");
      selectedCase = chosen < 0 ? 0 : chosen;
      phase = chosen < 0 ? phaseFinish : phaseWait;
      // Marks the children of the other cases done so that they do not run. With case 1 chosen,
      // children 3 and 4 stay open; with none chosen, all but child 0 are closed.
      for (int32_t i = 1; static_cast<size_t>(i) < children.size(); ++i) {
        bool runs = chosen >= 0 && (i == 2 * chosen + 1 || i == 2 * chosen + 2);
        children[i]->SetDone(!runs);
      }
      next = Child(0);
      return true;
    }
    case phaseWait: {
      phase = phaseRun;
      next = Child(2 * selectedCase + 1);
      auto c = dynamic_cast<const cCaseNode*>(cases[selectedCase].Get());
      if (context.eventListener != nullptr) {
        cBatchInteractionSingleParameterNoReturn<unsigned int> wait(
            cBatchInteraction::waitMs, c != nullptr ? static_cast<unsigned int>(c->delayMs) : 0u);
        context.eventListener->OnBatchInteraction(wait);
      }
      return true;
    }
    case phaseRun:
      phase = phaseFinish;
      next = Child(2 * selectedCase + 2);
      return true;
    default:
      // Re-arms the cases as well as the children and forgets the time, so that a later pass, as
      // in a loop, evaluates the cases against a fresh clock reading.
      SetDone(true);
      RearmChildren();
      for (auto& c : cases)
        if (c) c->SetDone(false);
      evaluationTime = -1;
      context.TimeswitchCaseEvaluationTime = -1;
      next = parent;
      return true;
  }
}

// Follows the phase without changing it. The chosen block is entered only if it contains a yield;
// otherwise the search goes on at the parent.
cNode* cSwitchNode::NextNode(cBatchRunContext&) {
  if (done) return parent;
  switch (phase) {
    case phaseChoose: return Child(0);
    case phaseWait: return Child(2 * selectedCase + 1);
    case phaseRun: {
      cNode* block = Child(2 * selectedCase + 2);
      return block != nullptr && block->ContainsYield() ? block : parent;
    }
    default: return parent;
  }
}

cNode* cSwitchNode::Clone() const {
  auto copy = new cSwitchNode();
  CopyInnerInto(*copy);
  copy->selectedCase = selectedCase;
  copy->phase = phase;
  // Each copy gets cases of its own, since their done flags, delays and parent belong to one
  // switch. AddCase sets the new parent.
  for (const auto& c : cases) copy->AddCase(cNodePointer(c, cNodePointer::CloneTree{}));
  copy->evaluationTime = -1;
  return copy;
}

bool cCaseNode::Check(cBatchRunContext& context) { return !children.empty() && cInnerNode::Check(context); }

cNode* cCaseNode::Clone() const {
  auto copy = new cCaseNode();
  CopyInnerInto(*copy);
  copy->delayMs = delayMs;
  copy->valid = valid;
  return copy;
}

void cCaseNode::Evaluate(cBatchRunContext& context) {
  // Done even when the evaluation fails below: Step keeps returning to a case until it is done. A
  // failed case stays invalid and ChooseCase passes over it.
  SetDone(true);
  valid = false;
  int32_t e = context.TimeswitchCaseEvaluationTime;
  if (e < 0) {
    context.ReportError("TimeswitchCaseEvaluationTime was not set");
    return;
  }
  if (children.empty()) {
    context.ReportError("CaseNode has no Children");
    return;
  }
  int32_t best = 0;
  for (size_t i = 0; i < children.size(); ++i) {
    auto number = AsNumber(ChildValue(i));
    if (number == nullptr) {
      context.ReportError("error evaluating bin CaseNode");
      return;
    }
    cNumber n = number->GetNumber();
    if (!n.HasValue()) {
      context.ReportError("time of CaseNode has no value");
      return;
    }
    int32_t d = SecondsUntil(e, WholeSeconds(n));
    if (i == 0 || d < best) best = d;
  }
  // At most 86400 seconds, so the 86400000 milliseconds fit in 32 bits.
  delayMs = best * 1000;
  SetNumberValue(cNumber(best, 0));
  valid = true;
}

bool cFromToStepNode::Check(cBatchRunContext& context) {
  if (children.size() == 3) return true;
  context.ReportError("Childcount of FromToStep node not 3");
  return false;
}

cNode* cFromToStepNode::Clone() const {
  auto copy = new cFromToStepNode();
  CopyInnerInto(*copy);
  return copy;
}

// The value is a time of day, not a delay; the case measures the delay to it as for a plain time.
void cFromToStepNode::Evaluate(cBatchRunContext& context) {
  SetDone(true);
  // A failed window must not leave the time of an earlier pass for its case to use.
  value = cValuePointer();
  int32_t e = context.TimeswitchCaseEvaluationTime;
  if (e < 0) {
    context.ReportError("TimeswitchCaseEvaluationTime was not set");
    return;
  }
  const cVTNumberBase* parts[3] = {AsNumber(ChildValue(0)), AsNumber(ChildValue(1)), AsNumber(ChildValue(2))};
  for (auto part : parts) {
    if (part == nullptr || !part->GetNumber().HasValue()) {
      context.ReportError("error evaluating FromToStepNode");
      return;
    }
  }
  int32_t r = FromToStepTime(e, WholeSeconds(parts[0]->GetNumber()), WholeSeconds(parts[1]->GetNumber()),
                             WholeSeconds(parts[2]->GetNumber()));
  SetNumberValue(cNumber(r, 0));
}
