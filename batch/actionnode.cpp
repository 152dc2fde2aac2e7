/*
 * Runs one built-in statement of a batch program. Evaluate marks the node done, lets HasChildCount
 * check the number of children, and then branches on the kind: output goes to the listener as an
 * event, input and timing as an interaction, while inc and dec step a variable directly. Requests
 * that expect an answer are filled in by the listener during the call, and the answer is read from
 * the same object right afterwards. The action table links each kind to its name, interaction code
 * and error text.
 */
#include "batch/actionnode.h"

#include "batch/expressionnodes.h"
#include "batch/runcontext.h"
#include "batch/variables.h"

#include <memory>

namespace {

struct ActionRow {
  int32_t kind;
  const char* name;
  int32_t interaction;  // -1 when the action raises none of its own
  const char* countError;
};

// One row per action: its name, the interaction it raises and its text for a wrong number of children.
const ActionRow actionTable[] = {
    // clang-format off
    {cActionNode::print,      "print",     -1,                             "error print node childsize not 1"},
    {cActionNode::comment,    "comment",   -1,                             "error comment node childsize not 1"},
    {cActionNode::log,        "log",       -1,                             "error log node childsize not 1"},
    {cActionNode::inputOk,    "input ok",  cBatchInteraction::inputOk,     "error intputok node childsize not 1"},
    {cActionNode::inputYesNo, "input yn",  cBatchInteraction::inputYesNo,  "error inputyn node childsize not 2"},
    {cActionNode::inputVar,   "input var", cBatchInteraction::inputVar,    "error intputok node childsize not 4 or 5, but "},
    {cActionNode::delay,      "delay",     cBatchInteraction::delay,       "error delay node childsize not 1"},
    {cActionNode::contDelay,  "contdelay", cBatchInteraction::contDelay,   "error contdelay node childsize not 1"},
    {cActionNode::at,         "at",        cBatchInteraction::at,          "error at node childsize not 1"},
    {cActionNode::end,        "end",       cBatchInteraction::end,         nullptr},
    {cActionNode::stop,       "stop",      cBatchInteraction::stop,        nullptr},
    {cActionNode::inc,        "inc",       -1,                             "error inc node childsize not 1"},
    {cActionNode::dec,        "dec",       -1,                             "error dec node childsize not 1"},
    // clang-format on
};

// Null for a kind without a row, 8 for example. Callers that pass on a kind not yet checked must
// test for it.
const ActionRow* FindAction(int32_t kind) {
  for (const auto& row : actionTable)
    if (row.kind == kind) return &row;
  return nullptr;
}

// Meant for the three output kinds; whatever is neither comment nor log counts as print.
int32_t EventCode(int32_t kind) {
  if (kind == cActionNode::comment) return cBatchEvent::comment;
  if (kind == cActionNode::log) return cBatchEvent::log;
  return cBatchEvent::print;
}

}  // namespace

wxString GetActionName(int32_t kind) {
  const ActionRow* row = FindAction(kind);
  return row != nullptr ? row->name : "unknown";
}

wxString cActionNode::GetDescription() const { return "action node: " + GetActionName(kind); }

cNode* cActionNode::Clone() const {
  // The kind has to go in through the constructor; CopyInnerInto takes over what the base class
  // holds.
  auto copy = new cActionNode(kind);
  CopyInnerInto(*copy);
  return copy;
}

// Evaluate and its helpers index children without further checks, so this must answer true before
// they run. A kind without a row falls under the default: with one child it passes and Evaluate
// does nothing, with another number it fails without a report.
bool cActionNode::HasChildCount(cBatchRunContext& context) const {
  size_t n = children.size();
  bool fits = true;
  switch (kind) {
    case end:
    case stop: return true;
    case inputYesNo: fits = n == 2; break;
    case inputVar: fits = n == 4 || n == 5; break;
    default: fits = n == 1; break;
  }
  if (fits) return true;
  const ActionRow* row = FindAction(kind);
  if (row == nullptr) return false;
  wxString text = row->countError;
  // The text for inputVar ends in "but ", so three children give "... not 4 or 5, but 3".
  if (kind == inputVar) text << static_cast<int>(n);
  context.ReportError(text);
  return false;
}

void cActionNode::Evaluate(cBatchRunContext& context) {
  // Set before the checks, so a statement that fails or has nothing to do still counts as done.
  SetDone(true);
  if (!HasChildCount(context)) return;
  cBatchEventListener* listener = context.eventListener;
  switch (kind) {
    case print:
    case comment:
    case log: Output(context); return;
    case inputOk: {
      // Without a listener, or when the child is not a string node, the statement ends silently.
      if (listener == nullptr || dynamic_cast<const cStringNode*>(children[0].Get()) == nullptr) return;
      cBatchInteractionSingleParameterNoReturn<wxString> request(cBatchInteraction::inputOk,
                                                                 GetNodeText(children[0].Get()));
      listener->OnBatchInteraction(request);
      return;
    }
    case inputYesNo: InputYesNo(context); return;
    case inputVar: InputVar(context); return;
    case delay:
    case contDelay:
    case at: {
      auto number = AsNumber(ChildValue(0));
      if (listener == nullptr || number == nullptr) return;
      // The row's interaction code is needed because the two numberings differ: at is 9 as an
      // action but 4 as an interaction. FindAction cannot be null here, as the three kinds of this
      // branch have rows.
      cBatchInteractionSingleParameterNoReturn<cNumber> request(FindAction(kind)->interaction, number->GetNumber());
      listener->OnBatchInteraction(request);
      return;
    }
    case end:
    case stop: {
      if (listener == nullptr) return;
      // No parameter to carry, so the base class serves; stop goes from 11 to 8 and end from 10 to
      // 9.
      cBatchInteraction request(FindAction(kind)->interaction);
      listener->OnBatchInteraction(request);
      return;
    }
    case inc:
    case dec: {
      auto var = AsNumericVariable(ChildValue(0));
      // The step goes through the variable's own scope instead of SetValue; the flag is true for
      // inc and false for dec.
      if (var != nullptr) var->GetScope()->StepValue(*var, kind == inc);
      return;
    }
    default: return;
  }
}

void cActionNode::Output(cBatchRunContext& context) {
  if (context.eventListener == nullptr || dynamic_cast<const cStringNode*>(children[0].Get()) == nullptr) return;
  cBatchEvent event{EventCode(kind), GetNodeText(children[0].Get())};
  context.eventListener->OnBatchEvent(event);
}

void cActionNode::InputYesNo(cBatchRunContext& context) {
  // Child 0 is the variable for the answer, child 1 the question.
  if (context.eventListener == nullptr || dynamic_cast<const cStringNode*>(children[1].Get()) == nullptr) return;
  cBatchInteractionSingleParameterOneReturn<wxString, int32_t> request(cBatchInteraction::inputYesNo,
                                                                       GetNodeText(children[1].Get()));
  context.eventListener->OnBatchInteraction(request);
  // The variable is looked up only after the question, so a child 0 that is no numeric variable
  // loses the answer but not the question. The answer starts at 0 and stays so if the listener
  // sets nothing.
  if (auto var = AsNumericVariable(ChildValue(0)))
    var->SetValue(cValuePointer(new cVTNumber(cNumber(request.answer, 0))));
}

void cActionNode::InputVar(cBatchRunContext& context) {
  // The children are the variable, the lower bound, the upper bound, the prompt and, as an
  // optional fifth, the initial value.
  auto lower = AsNumber(ChildValue(1));
  auto upper = AsNumber(ChildValue(2));
  if (lower == nullptr || upper == nullptr || dynamic_cast<const cStringNode*>(children[3].Get()) == nullptr) return;
  if (context.eventListener == nullptr) return;
  auto request = std::make_unique<cBatchInteractionInputVar>();
  request->lowerBound = lower->GetNumber();
  request->upperBound = upper->GetNumber();
  request->prompt = GetNodeText(children[3].Get());
  auto initial = children.size() == 5 ? AsNumber(ChildValue(4)) : nullptr;
  // With four children, or a fifth that is no number, the input starts at the lower bound: bounds
  // 2 and 8 alone offer 2.
  request->initialValue = initial != nullptr ? initial->GetNumber() : request->lowerBound;
  context.eventListener->OnBatchInteraction(*request);
  // The result is stored as the listener left it; the bounds are not applied again here.
  if (auto var = AsNumericVariable(ChildValue(0))) var->SetValue(cValuePointer(new cVTNumber(request->result)));
}
