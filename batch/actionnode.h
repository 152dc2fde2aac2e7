// The built-in statements: output (events), input, timing, stop and end (interactions the engine serves before
// it returns), and inc/dec. Nothing here waits: a hold is the engine's business after the step.
#pragma once
#include "batch/node.h"

#include <cstdint>
#include <wx/string.h>

class cActionNode : public cInnerNode {
 public:
  static constexpr int32_t print = 0;
  static constexpr int32_t comment = 1;
  static constexpr int32_t log = 2;
  static constexpr int32_t inputOk = 3;
  static constexpr int32_t inputYesNo = 4;
  static constexpr int32_t inputVar = 5;
  static constexpr int32_t delay = 6;
  static constexpr int32_t contDelay = 7;
  static constexpr int32_t at = 9;
  static constexpr int32_t end = 10;
  static constexpr int32_t stop = 11;
  static constexpr int32_t inc = 12;
  static constexpr int32_t dec = 13;

  explicit cActionNode(int32_t kind) : kind(kind) {}

  wxString GetDescription() const override;
  cNode* Clone() const override;
  void Evaluate(cBatchRunContext& context) override;

  int32_t kind;

 private:
  // Reports the action's own text and answers false when the child count does not fit.
  bool HasChildCount(cBatchRunContext& context) const;
  void Output(cBatchRunContext& context);
  void InputYesNo(cBatchRunContext& context);
  void InputVar(cBatchRunContext& context);
};

// The action's name, "unknown" for a code that names none.
wxString GetActionName(int32_t kind);
