// The time switch: on entry it reads the clock once, works out for each case how long it is until the next of
// its times (strictly after entry), asks the engine to wait that long and runs the block of the nearest case.
#pragma once
#include "batch/node.h"

#include <cstdint>
#include <vector>

class cSwitchNode : public cInnerNode {
 public:
  static constexpr int32_t phaseChoose = 0;
  static constexpr int32_t phaseWait = 1;
  static constexpr int32_t phaseRun = 2;
  static constexpr int32_t phaseFinish = 3;

  cSwitchNode() { searchByState = true; }

  wxString GetDescription() const override { return "Switch node"; }
  bool Check(cBatchRunContext& context) override;
  void SetDone(bool flag) override;
  void SetDoneRecursive(bool flag) override;
  void SetDepth() override;
  bool Step(cBatchRunContext& context, cNode*& next) override;
  cNode* NextNode(cBatchRunContext& context) override;
  cNode* Clone() const override;

  // The cases are no children: they have their own list, with the switch as their parent.
  void AddCase(const cNodePointer& caseNode);

  std::vector<cNodePointer> cases;
  int32_t selectedCase = 0;
  int32_t phase = phaseChoose;
  int32_t evaluationTime = -1;  // seconds of day at entry; -1 when not set

 private:
  // The index of the valid case with the smallest delay, earliest on ties; -1 when no case is valid.
  int32_t ChooseCase(cBatchRunContext& context) const;
  cNode* Child(int32_t i) const;
};

class cCaseNode : public cInnerNode {
 public:
  wxString GetDescription() const override { return "Case node"; }
  bool Check(cBatchRunContext& context) override;
  cNode* Clone() const override;
  void Evaluate(cBatchRunContext& context) override;

  int32_t delayMs = 0;
  // The last evaluation gave a delay: a case that failed is never chosen.
  bool valid = false;
};

// A stepped window "from T1 to T2 step S": its value is the next step point, in seconds of day.
class cFromToStepNode : public cInnerNode {
 public:
  wxString GetDescription() const override { return "FromToStepNode"; }
  bool Check(cBatchRunContext& context) override;
  cNode* Clone() const override;
  void Evaluate(cBatchRunContext& context) override;
};

// The time of day that a window gives for an entry at second e (0-86399) of the day.
int32_t FromToStepTime(int32_t e, int64_t t1, int64_t t2, int64_t step);
// Seconds from second e of the day until the next occurrence of time of day t strictly after it: 1 to 86400.
int32_t SecondsUntil(int32_t e, int64_t t);
