#include "batch/subroutinenodes.h"

#include "batch/linetable.h"
#include "batch/runcontext.h"
#include "batch/variables.h"

#include <algorithm>
#include <atomic>

cSubroutineNode::cSubroutineNode(const wxString& name) : cInnerNode(eNodeKind::Subroutine), name(name) {}

cSubroutineNode::~cSubroutineNode() = default;

cLineTable* cSubroutineNode::RebuildLineTable() {
  lineTable = cLineTable::MakeForSubroutine(*this);
  lineTableAt = TreeChanges();
  return lineTable.get();
}

void cSubroutineNode::SetDone(bool flag) {
  done = flag;
  callState = flag ? running : idle;
}

bool cSubroutineNode::Step(cBatchRunContext& context, cNode*& next) {
  bool wasDone = done;
  cInnerNode::Step(context, next);
  if (next == nullptr) {
    // The block has finished: a copy's root has no parent.
    callState = idle;
    if (variables != nullptr) variables->PopLocalFrame();
    // Run to its end, every node below has been re-armed by its parent on the way (each node re-arms its
    // children when it is done), so only the root is left; any other end may leave nodes half-way.
    if (!wasDone && done)
      SetDone(false);
    else
      SetDoneRecursive(false);
    next = context.SubroutineFinished();
  } else if (callState == bound) {
    callState = running;
  }
  return true;
}

cNode* cSubroutineNode::Clone() const {
  auto copy = new cSubroutineNode(name);
  CopyInnerInto(*copy);
  copy->localNames = localNames;
  copy->variables = variables;
  copy->callState = callState;
  copy->parameters = parameters;
  copy->registered = registered != nullptr ? registered : const_cast<cSubroutineNode*>(this);
  // The copy's parameters are these: so are their slots, found here once for every copy to come.
  if (variables != nullptr) {
    const cSubroutineNode& names = Names();
    if (parameterSlotsFor != names.localNameListId) FindParameterSlots(names);
    std::copy(std::begin(parameterSlots), std::end(parameterSlots), std::begin(copy->parameterSlots));
    copy->parameterSlotsFor = parameterSlotsFor;
    copy->parameterSlotsKnown = parameterSlotsKnown;
  }
  return copy;
}

wxString cSubroutineNode::AddLocalVariable(const cValuePointer& variable) {
  if (callState != idle) return "Set local variables called in wrong state";
  auto var = dynamic_cast<const cVTVar*>(variable.Get());
  if (var == nullptr) return "Local variable is not a normal variable";
  if (variables == nullptr) variables = var->GetScope();
  if (localNames.count(var->GetBaseName()) > 0) return "Local variable already existed";
  localNames.insert(var->GetBaseName());
  localNameList.clear();
  localNameListId = 0;
  parameterSlotsFor = 0;
  return wxString();
}

wxString cSubroutineNode::AddParameter(const cValuePointer& variable) {
  wxString error = AddLocalVariable(variable);
  if (error.empty()) parameters.push_back(variable);
  return error;
}

void cSubroutineNode::FillLocalNameList() const {
  static std::atomic<uint64_t> lastListId{0};
  localNameList.assign(localNames.begin(), localNames.end());
  localNameListId = ++lastListId;
}

bool cSubroutineNode::FindParameterSlots(const cSubroutineNode& names) const {
  // Every parameter is one of the names, so its assignment reaches the new frame's entry of its name,
  // whichever scope the reference has.
  parameterSlotsFor = names.localNameListId;
  parameterSlotsKnown = parameters.size() <= maxParameterSlots;
  const auto& list = names.localNameList;
  for (size_t i = 0; i < parameters.size() && parameterSlotsKnown; ++i) {
    const cValuePointer& parameter = parameters[i];
    parameterSlotsKnown = parameter && parameter->Kind() == eValueKind::Var;
    if (!parameterSlotsKnown) break;
    const wxString& name = static_cast<const cVTVar*>(parameter.Get())->GetBaseName();
    auto at = std::find(list.begin(), list.end(), name);
    parameterSlotsKnown = at != list.end();
    if (parameterSlotsKnown) parameterSlots[i] = static_cast<uint32_t>(at - list.begin());
  }
  return parameterSlotsKnown;
}

void cSubroutineNode::BindArguments(const cNumber* numbers, size_t count, cBatchRunContext& context) {
  if (callState != idle) return;
  if (count != parameters.size()) {
    context.ReportError("error call parameter count wrong");
    return;
  }
  if (variables == nullptr) {
    callState = bound;
    return;
  }
  const cSubroutineNode& names = Names();
  if (parameterSlotsFor == names.localNameListId ? parameterSlotsKnown : FindParameterSlots(names)) {
    BindBySlots(names, numbers, count);
    return;
  }
  variables->PushLocalFrame(names.localNameList, names.localNameListId);
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (!parameters[i] || parameters[i]->Kind() != eValueKind::Var) return;
    auto var = static_cast<const cVTVar*>(parameters[i].Get());
    variables->SetNumericValue(*var, numbers[i]);
  }
  callState = bound;
}

bool cGosubNode::Check(cBatchRunContext& context) {
  if (children.empty()) {
    context.ReportError("Childcount of gosubnode 0");
    context.errorLine = GetLineNr();
    context.errorText = "Error in gosub " + name;
    return false;
  }
  if (!context.CheckSubroutineParameters(name, children.size() - 1)) {
    context.errorLine = GetLineNr();
    context.errorText = "Paramcount does not match for subroutine " + name;
    return false;
  }
  return cInnerNode::Check(context);
}

void cGosubNode::SetDone(bool flag) {
  called = false;
  done = flag;
}

cNode* cGosubNode::Prepare(cBatchRunContext& context) {
  cNode* copy = context.PushSubroutine(name, target);
  if (copy != nullptr) {
    subroutine = context.subroutineStack.back();
    return copy;
  }
  subroutine = cNodePointer();
  // A refused call (too deep) stays on its own line, whose next run then ends the program.
  return children.empty() ? nullptr : children.back().Get();
}

bool cGosubNode::Step(cBatchRunContext& context, cNode*& next) {
  if (done && called) {
    called = false;
    next = parent;
    return true;
  }
  size_t arguments = children.empty() ? 0 : children.size() - 1;
  for (size_t i = 0; i < arguments; ++i) {
    if (children[i] && children[i]->IsDone()) continue;
    if (!children[i]) context.ReportError("gosub - error in step: childnode null");
    next = children[i].Get();
    return true;
  }
  done = true;
  if (children.empty() || !children.back()) {
    context.ReportError("gosub - error in step: childnode null");
    next = nullptr;
    return true;
  }
  if (!children.back()->IsDone()) {
    next = children.back().Get();
    return true;
  }
  return Call(context, next);
}

cNode* cGosubNode::StartCopy(cBatchRunContext& context, const cNumber* numbers, size_t count) {
  auto& stack = context.subroutineStack;
  if (stack.empty()) return nullptr;
  auto copy = AsSubroutine(stack.back().Get());
  if (copy == nullptr) return nullptr;
  if ((target == nullptr || copy->registered != target) && copy->name != name) {
    context.ReportError("error starting subroutine");
    return nullptr;
  }
  copy->BindArguments(numbers, count, context);
  context.callStack.emplace_back(context.current, children.back().Get());
  context.current = copy;
  return copy;
}

namespace {

// Room for the numbers of a call with many arguments, kept for the next such call on the thread.
[[gnu::noinline]] cNumber* ManyNumbers(size_t count) {
  thread_local std::vector<cNumber> many;
  many.resize(count);
  return many.data();
}

}  // namespace

void cGosubNode::FindShape() {
  shapeAt = TreeChanges();
  const size_t arguments = children.empty() ? 0 : children.size() - 1;
  fewWhole = !children.empty() && arguments <= fewArguments;
  for (const auto& child : children) fewWhole = fewWhole && child;
  argumentLeaves = fewWhole && children.back()->Kind() == eNodeKind::LineEnd;
  for (size_t i = 0; i < arguments && argumentLeaves; ++i) argumentLeaves = children[i]->Kind() == eNodeKind::Leaf;
}

bool cGosubNode::SkipCall(cBatchRunContext& context, cNode*& next) {
  // A skipped call must not leave its copy behind, or the stack grows on every pass of a loop. The run
  // ends here, where the line search predicted the header line, and the next search resumes after the call.
  context.DropPreparedSubroutine(subroutine.Get());
  subroutine = cNodePointer();
  context.lastVisited = children.back().Get();
  next = this;
  RearmChildren();
  return false;
}

bool cGosubNode::CallAsked(cBatchRunContext& context, cNode*& next) {
  size_t arguments = children.size() - 1;
  called = true;
  // Bound and let go before the call starts: a call's few numbers on the stack, a long list in one list
  // that serves every call on the thread.
  // Left unset: only the numbers gathered are read.
  union Few {
    Few() {}
    cNumber numbers[fewArguments];
  } few;
  cNumber* numbers = few.numbers;
  if (arguments > fewArguments) numbers = ManyNumbers(arguments);
  size_t count = 0;
  bool leaves = true;
  for (size_t i = 0; i < arguments; ++i) {
    const cNode* child = children[i].Get();
    if (child == nullptr) {
      leaves = false;
      continue;
    }
    leaves = leaves && child->Kind() == eNodeKind::Leaf;
    if (auto number = AsNumber(child->value.Get())) numbers[count++] = NumberOf(*number);
  }
  if (!subroutine) {
    // The line search could not prepare the call (unknown name or too deep): it has reported why.
    next = nullptr;
  } else if (count == arguments) {
    next = StartCopy(context, numbers, count);
    // The stack owns the running copy; a copy holding the next one would make a chain that is freed recursively.
    cNodePointer released(std::move(subroutine));
  } else {
    return SkipCall(context, next);
  }
  RearmCalled(leaves && children.back() && children.back()->Kind() == eNodeKind::LineEnd);
  return true;
}

cNode* cGosubNode::Clone() const {
  auto copy = new cGosubNode(name);
  CopyInnerInto(*copy);
  copy->called = called;
  copy->target = target;
  return copy;
}

int32_t cGosubNode::GetLineNr() const {
  if (children.empty()) return -1;
  auto lineEnd = AsLineEnd(children.back().Get());
  return lineEnd != nullptr ? lineEnd->lineNr : -1;
}
