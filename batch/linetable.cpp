#include "batch/linetable.h"

#include "batch/runcontext.h"
#include "batch/values.h"
#include "batch/variables.h"

#include <type_traits>

namespace {

// A child that the step loop evaluates in one call when its parent steps it.
cInnerNode* PlainChild(cNode* child, const cNode& parent) {
  auto inner = AsInner(child);
  return inner != nullptr && inner->parent == &parent && inner->IsPlainExpression() ? inner : nullptr;
}

}  // namespace

std::unique_ptr<cLineTable> cLineTable::Make(cCondNode& loop) {
  bool isFor = loop.kind == cCondNode::kindFor;
  if (loop.kind != cCondNode::kindWhile && loop.kind != cCondNode::kindDo && !isFor) return nullptr;
  if (isFor && dynamic_cast<cForNode*>(&loop) == nullptr) return nullptr;
  if (loop.RoleChild(cCondNode::roleFalseBranch) != nullptr) return nullptr;
  std::unique_ptr<cLineTable> table(new cLineTable(&loop));
  table->isFor = isFor;
  table->isDo = loop.kind == cCondNode::kindDo;

  cNode* condition = loop.RoleChild(cCondNode::roleCondition);
  if (condition == nullptr || condition->parent != &loop) return nullptr;
  table->condition = condition;
  if (condition->Kind() != eNodeKind::Leaf) {
    table->conditionInner = PlainChild(condition, loop);
    if (table->conditionInner == nullptr) return nullptr;
    table->conditionExpression = std::make_unique<cFlatExpression>(*table->conditionInner);
  }
  if (isFor) {
    cNumber a, b;
    table->forOperands = table->conditionExpression != nullptr && AsBinOp(condition) != nullptr &&
                         table->conditionExpression->RootOperands(a, b);
    table->step = PlainChild(loop.RoleChild(cCondNode::roleStep), loop);
    if (table->step == nullptr) return nullptr;
    table->stepExpression = std::make_unique<cFlatExpression>(*table->step);
  }
  cNode* loopEnd = loop.RoleChild(cCondNode::roleLineEnd);
  if (loopEnd == nullptr || loopEnd->Kind() != eNodeKind::LineEnd || loopEnd->parent != &loop) return nullptr;
  table->loopEnd = static_cast<cLineEndNode*>(loopEnd);

  cNode* body = loop.RoleChild(cCondNode::roleBody);
  if (body == nullptr || body->Kind() != eNodeKind::Block || body->parent != &loop) return nullptr;
  // Without a line of its own the table still evaluates the test and enters a for's body for the walk.
  table->TakeBody(static_cast<cInnerNode&>(*body));
  if (table->lines.empty()) return nullptr;
  // A body of lines alone: every entry a line (mixed is set for any other), none missing.
  if (!table->mixed && table->linesAndCalls) {
    if (loop.kind == cCondNode::kindWhile) table->TakeRuns<cCondNode::kindWhile>();
    if (loop.kind == cCondNode::kindDo) table->TakeRuns<cCondNode::kindDo>();
    if (isFor) table->TakeRuns<cCondNode::kindFor>();
  } else if (table->linesAndCalls) {
    // Lines and calls: the test after the body's last entry, which is where a return lands.
    if (loop.kind == cCondNode::kindWhile) table->TakeCallTests<cCondNode::kindWhile>();
    if (loop.kind == cCondNode::kindDo) table->TakeCallTests<cCondNode::kindDo>();
    if (isFor) table->TakeCallTests<cCondNode::kindFor>();
  }
  return table;
}

std::unique_ptr<cLineTable> cLineTable::MakeForSubroutine(cSubroutineNode& subroutine) {
  const auto& children = subroutine.children;
  if (children.size() != 2) return nullptr;
  cNode* header = children[0].Get();
  cNode* body = children[1].Get();
  if (header == nullptr || header->Kind() != eNodeKind::LineEnd || header->parent != &subroutine) return nullptr;
  if (body == nullptr || body->Kind() != eNodeKind::Block || body->parent != &subroutine) return nullptr;
  std::unique_ptr<cLineTable> table(new cLineTable(nullptr));
  table->subroutine = &subroutine;
  table->header = static_cast<cLineEndNode*>(header);
  if (!table->TakeBody(static_cast<cInnerNode&>(*body))) return nullptr;
  // Every entry a line (mixed is set for any other).
  if (!table->mixed) {
    table->leaveRun = &LeaveSubroutineLines;
    table->lineCount = static_cast<uint32_t>(table->lines.size());
    const Line& first = table->lines.front();
    table->asideScope = first.statementCount == 1 ? first.statement->expression.Scope() : nullptr;
    table->asideLines = table->TakesLinesAside();
  }
  return table;
}

inline bool cLineTable::EntersSubroutine(const cBatchRunContext& context) const {
  // The header line has run and the block not begun: stepping the subroutine passes the header's line end
  // and enters the block, the block its first line.
  return context.current == subroutine && !subroutine->done && subroutine->stepCursor <= 1 && header->done &&
         !body->done && body->stepCursor == 0 && lines.front().node != nullptr;
}

bool cLineTable::TakeBody(cInnerNode& block) {
  body = &block;
  const auto& children = body->children;
  std::vector<size_t> firsts;  // each line's first statement, until the statements are all taken
  bool complete = true;
  for (size_t i = 0; i < children.size(); ++i) {
    cNode* node = children[i].Get();
    if (node == nullptr) {
      complete = false;
      break;
    }
    size_t first = statements.size();
    Line entry{nullptr, nullptr, nullptr, 0, 0};
    // Any other block (a call, an action, a nested loop) is the tree walk's: the table takes only the steps
    // between its own lines and the test, and the step into a call whose arguments are leaves.
    if (!TakeLine(*node, i, entry)) {
      statements.erase(statements.begin() + static_cast<std::ptrdiff_t>(first), statements.end());
      entry = Line{nullptr, nullptr, nullptr, 0, 0};
      mixed = true;
    }
    firsts.push_back(first);
    lines.push_back(entry);
    calls.push_back(entry.node == nullptr ? TakeCall(*node, i) : nullptr);
  }
  // The lines taken before a child that is none still serve a loop's table.
  for (size_t i = 0; i < lines.size(); ++i) lines[i].statement = statements.data() + firsts[i];
  if (!complete) return false;
  bool anyLine = false;
  linesAndCalls = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    anyLine = anyLine || lines[i].node != nullptr;
    linesAndCalls = linesAndCalls && (lines[i].node != nullptr || calls[i] != nullptr);
  }
  return anyLine;
}

cGosubNode* cLineTable::TakeCall(cNode& node, size_t index) const {
  auto call = dynamic_cast<cGosubNode*>(&node);
  if (call == nullptr || call->parent != body || static_cast<size_t>(call->indexInParent) != index) return nullptr;
  const auto& children = call->children;
  if (children.empty() || children.size() > cBatchRunContext::maxSearchNodes / 4) return nullptr;
  cNode* end = children.back().Get();
  if (end == nullptr || end->Kind() != eNodeKind::LineEnd || end->parent != call) return nullptr;
  for (size_t c = 0; c + 1 < children.size(); ++c)
    if (children[c].Get() == nullptr || children[c]->Kind() != eNodeKind::Leaf) return nullptr;
  return call;
}

bool cLineTable::CallReady(size_t index) const {
  cGosubNode* call = calls[index];
  if (call == nullptr || call->done || call->called || CallEnd(*call)->done) return false;
  const auto& children = call->children;
  for (size_t c = 0; c + 1 < children.size(); ++c)
    if (!children[c]->done) return false;
  return true;
}

void cLineTable::StepIntoCall(cBatchRunContext& context, size_t index) {
  // The call's Step passes its arguments, done, and, done itself, steps its line end, which hands back to it.
  cGosubNode* call = calls[index];
  call->done = true;
  CallEnd(*call)->done = true;
  context.current = call;
  // The search before this run stopped at the call's line end; the next one prepares the call.
  if (context.lastVisited == CallEnd(*call)) Announce(context, nullptr, nullptr, 0);
}

int32_t cLineTable::PredictCall(cBatchRunContext& context) {
  // The search from a call not yet called: its NextNode prepares the copy, and the search enters the copy,
  // which it has not come from, at its first child, the header line; a refused call leads to its own
  // line end. A copy has the registered tree's form.
  auto call = static_cast<cGosubNode*>(context.current);
  const cSubroutineNode* target = call->target;
  if (!call->done || call->called || target == nullptr || target->children.empty() ||
      target->children.front().Get() == nullptr || target->children.front()->Kind() != eNodeKind::LineEnd)
    return -1;
  cNode* next = call->NextNode(context);
  if (next == nullptr) return -1;  // not reached: a call that the table steps into has its line end
  bool prepared = next == call->subroutine.Get();
  if (prepared) next = static_cast<cInnerNode*>(next)->children.front().Get();
  context.lastVisited = next;
  auto end = static_cast<cLineEndNode*>(next);
  // Preparing may have copied the tree, so the offer counts the changes from here.
  if (prepared) {
    Announce(context, end, &StartCallKnown, 0);
    context.known.stage = cBatchRunContext::KnownStep::eStage::run;
  }
  return end->lineNr;
}

bool cLineTable::StartCall(cBatchRunContext& context) {
  // The search has left the call done, not called and its line end done: its Step is the call alone, which
  // names the next node in the context's current node, as in the step loop.
  auto call = static_cast<cGosubNode*>(context.current);
  if (!call->Call(context, context.current)) return true;
  auto copy = AsSubroutine(context.current);
  if (copy == nullptr) return false;  // not started: the walk's step loop ends the program there too
  // The fresh copy's Step steps its header line, which ends the run; the binding's first step makes it run.
  cNode* header = copy->children.empty() ? nullptr : copy->children.front().Get();
  if (!copy->done && copy->stepCursor == 0 && header != nullptr && header->Kind() == eNodeKind::LineEnd &&
      !header->done) {
    if (copy->callState == cSubroutineNode::bound) copy->callState = cSubroutineNode::running;
    header->done = true;
    context.current = header->parent;
    // The search from here walks into the block, over its first line's statements, when that is a line.
    // A copy's table made before the tree last changed is made anew: where it keeps state aside, that
    // state is written first.
    if (context.unsettled != nullptr && context.unsettled->madeAt != cInnerNode::TreeChanges()) context.Settle();
    cLineTable* table = copy->LineTable();
    if (table != nullptr && context.lastVisited == header && table->EntersSubroutine(context) &&
        table->lines.front().end != nullptr)
      table->Announce(context, table->lines.front().end, &EnterBlockKnown, 0);
    return true;
  }
  context.StepOn();
  return context.current != nullptr;
}

bool cLineTable::TakeLine(cNode& node, size_t index, Line& entry) {
  if (node.Kind() != eNodeKind::Block || node.parent != body) return false;
  auto line = static_cast<cInnerNode*>(&node);
  const auto& children = line->children;
  if (children.empty() || static_cast<size_t>(line->indexInParent) != index) return false;
  cNode* end = children.back().Get();
  if (end == nullptr || end->Kind() != eNodeKind::LineEnd || end->parent != line) return false;
  // A search through the line must stay far within its bound, which the table does not count.
  int64_t visits = 4;
  for (size_t c = 0; c + 1 < children.size(); ++c) {
    cNode* child = children[c].Get();
    if (child == nullptr) return false;
    if (child->Kind() == eNodeKind::Leaf) {
      visits += 2;
      continue;
    }
    cInnerNode* statement = PlainChild(child, *line);
    if (statement == nullptr) return false;
    visits += statement->PlainSearchVisits() + 2;
    statements.push_back({statement, cFlatExpression(*statement)});
    ++entry.statementCount;
  }
  if (visits > cBatchRunContext::maxSearchNodes / 2) return false;
  entry.node = line;
  entry.end = static_cast<cLineEndNode*>(end);
  entry.endIndex = static_cast<uint32_t>(children.size() - 1);
  return true;
}

int32_t cLineTable::Predict(cBatchRunContext& context) const {
  cNode* at = context.current;
  const cLineEndNode* target = nullptr;
  if (at == loop) {
    // The test held: the body's first line follows.
    if (loop->phase != cCondNode::phaseBody) return -1;
    target = lines.front().end;
  } else if (at == subroutine) {
    // From the header line the search walks on into the block, over the statements of its first line.
    if (context.lastVisited != header || !EntersSubroutine(context)) return -1;
    target = lines.front().end;
  } else {
    if (at->parent != body) return -1;
    auto j = static_cast<size_t>(at->indexInParent);
    if (j >= lines.size() || lines[j].node != at || context.lastVisited != lines[j].end) return -1;
    if (j + 1 < lines.size()) {
      target = lines[j + 1].end;
    } else {
      // Past the body's last line the loop names its own line end while its test is still ahead; a block
      // that is no loop's body ends, which the walk takes.
      if (loop == nullptr || loop->phase > cCondNode::phaseEvaluate) return -1;
      target = loopEnd;
    }
  }
  if (target == nullptr) {
    // Only the body's entries have none: a call searches by its state, and one not done yet is searched
    // through its arguments to its line end.
    cGosubNode* call = calls[at == loop ? 0 : static_cast<size_t>(at->indexInParent) + 1];
    if (call == nullptr || call->done) return -1;
    target = CallEnd(*call);
  }
  context.lastVisited = const_cast<cLineEndNode*>(target);
  return target->lineNr;
}

inline bool cLineTable::Ready(const Line& line) const {
  if (line.node == nullptr || line.node->done || line.node->stepCursor != 0 || line.end->done) return false;
  if (line.statementCount == 1) return !line.statement[0].node->done;
  for (uint32_t s = 0; s < line.statementCount; ++s)
    if (line.statement[s].node->done) return false;
  return true;
}

inline void cLineTable::RunLine(cBatchRunContext& context, size_t j, cBatchRunContext::KnownStep::Runner leave,
                                bool searched) {
  // Each statement is evaluated while its line is the current node, as the line steps it.
  const Line& line = lines[j];
  context.current = line.node;
  if (line.statementCount == 1)
    line.statement[0].expression.Evaluate(context);
  else
    for (uint32_t s = 0; s < line.statementCount; ++s) line.statement[s].expression.Evaluate(context);
  line.node->stepCursor = line.endIndex;
  line.end->done = true;
  // The search before this run stopped at the line's end, as the table's own searches do.
  if (searched || context.lastVisited == line.end) Offer(context, j + 1, leave, static_cast<uint32_t>(j));
}

bool cLineTable::EvaluateLine(cBatchRunContext& context, const Line& line) { return EvaluateLineInline(context, line); }

bool cLineTable::EvaluateStatements(cBatchRunContext& context, const Line& line) {
  for (uint32_t s = 0; s < line.statementCount; ++s) line.statement[s].expression.Evaluate(context);
  return true;
}

bool cLineTable::OfferAndEvaluateLine(cLineTable& table, cBatchRunContext& context, size_t j,
                                      cBatchRunContext::KnownStep::Runner leave) {
  table.Offer(context, j + 1, leave, static_cast<uint32_t>(j));
  return EvaluateLine(context, table.lines[j]);
}

inline void cLineTable::FinishLine(const Line& line) {
  line.node->done = true;
  RearmLine(line);
}

inline void cLineTable::RearmLine(const Line& line) {
  // RearmChildren for a line of plain statements, leaves and its end: every one's SetDone sets the flag.
  line.node->stepCursor = 0;
  if (line.statementCount == 1)
    line.statement[0].node->done = false;
  else
    for (uint32_t s = 0; s < line.statementCount; ++s) line.statement[s].node->done = false;
  line.end->done = false;
}

inline void cLineTable::FinishLines(const Line& last) {
  // RearmChildren for a body of lines, which are blocks: the last one's done flag, set as it finishes, is
  // cleared again with the others'.
  body->done = true;
  RearmLine(last);
  body->stepCursor = 0;
  for (const Line& line : lines) line.node->done = false;
}

inline void cLineTable::FinishBody(const Line& last) {
  if (!mixed) return FinishLines(last);
  body->done = true;
  FinishLine(last);
  RearmBody();
}

inline void cLineTable::RunTest(cBatchRunContext& context, const Line& last) {
  FinishBody(last);
  Test(context);
}


template <int32_t K, cFlatExpression::eStep T, cFlatExpression::eStep S>
inline void cLineTable::TestAs(cBatchRunContext& context, cBatchRunContext::KnownStep::Runner enter) {
  // K is the loop's kind where the caller knows it, else negative.
  const bool isDoLoop = K < 0 ? isDo : K == cCondNode::kindDo;
  // The loop's Step from here, with the current node where the step names it; only a for-loop's phase is
  // the first here.
  if ((K < 0 || K == cCondNode::kindFor) && loop->phase == cCondNode::phaseInit) {
    step->done = false;
    context.current = step;
    loop->phase = cCondNode::phaseEvaluate;
    if constexpr (S != eStep::Other)
      stepExpression->EvaluateAssignedAs<S>(context);
    else
      stepExpression->Evaluate(context);
  }
  context.current = condition;
  loop->phase = cCondNode::phaseDecide;
  bool holds;
  if (conditionInner == nullptr || conditionInner->done)
    holds = loop->ConditionHolds();
  else if constexpr (T != eStep::Other)
    holds = conditionExpression->EvaluateTestAs<T>(context);
  else
    holds = conditionExpression->EvaluateTest(context);
  context.current = loopEnd;
  if (holds != isDoLoop)
    loop->phase = cCondNode::phaseBody;
  else
    loop->SetDone(true);
  if (conditionInner != nullptr) conditionInner->done = false;
  loopEnd->done = true;
  context.current = loop;
  if (loop->phase == cCondNode::phaseBody) Offer(context, 0, enter, 0);
}

bool cLineTable::EnterForBody() { return EnterFor(); }

inline bool cLineTable::EnterFor() {
  if (!forOperands) return false;
  // EnterBody of a for-loop: the variable at the end value (or a value missing) makes this pass the last.
  // Equal gives 1, 0 or no value, each its own integer part.
  bool last;
  if (const cNumber * a, *b; conditionExpression->QuickRootOperands(a, b)) {
    // Equal's integer form written out: GCC leaves Equal itself out of line here.
    last = cNumber::BothWhole(*a, *b) ? a->scaled == b->scaled : cNumber::Equal(*a, *b).scaled != 0;
  } else {
    cNumber x, y;
    conditionExpression->RootOperands(x, y);
    last = cNumber::Equal(x, y).scaled != 0;
  }
  if (last)
    loop->SetDone(true);
  else
    loop->phase = cCondNode::phaseInit;
  // The body is a block, whose SetDone sets the flag.
  body->done = false;
  return true;
}

bool cLineTable::Return(cBatchRunContext& context, const Line& last) {
  if (subroutine == nullptr || subroutine->done || subroutine->stepCursor != 1 || subroutine->parent != nullptr)
    return false;
  FinishBody(last);
  return Returned(context);
}

inline bool cLineTable::Returned(cBatchRunContext& context) {
  // The subroutine's Step with the block done: its evaluation marks it done and running, it re-arms its
  // header line and block (a line end and a block, whose SetDone sets the flag), and, its parent none, the
  // block has finished: idle, the frame closed, not done again, and back to the caller.
  subroutine->stepCursor = 0;
  header->done = false;
  body->done = false;
  subroutine->callState = cSubroutineNode::idle;
  if (subroutine->variables != nullptr) subroutine->variables->PopLocalFrame();
  // Its SetDone(false), without the virtual call.
  subroutine->done = false;
  cNode* caller = context.SubroutineFinished();
  context.current = caller;
  if (cLineTable* table = caller != nullptr ? Owning(caller) : nullptr; table != nullptr && table->Resume(context))
    return true;
  context.StepOn();
  // A return that ends the program leaves no node to step: the run context's own step loop then finds
  // none and tells the run's end as it would.
  return context.current != nullptr;
}

inline bool cLineTable::Resume(cBatchRunContext& context) {
  cNode* at = context.current;
  auto j = static_cast<size_t>(at->indexInParent);
  if (at->parent != body || j >= calls.size() || calls[j] != at) return false;
  cGosubNode* call = calls[j];
  if (!call->done || !call->called || body->done || body->stepCursor != j) return false;
  // The call's Step, done and called, hands back to the body, which passes it, done, on to its next entry.
  if (j + 1 < lines.size()) {
    bool isLine = Ready(lines[j + 1]);
    if (!isLine && !CallReady(j + 1)) return false;
    call->called = false;
    body->stepCursor = j + 1;
    if (isLine)
      RunLine(context, j + 1);
    else
      StepIntoCall(context, j + 1);
    return true;
  }
  if (!TestFollows()) return false;
  call->called = false;
  // The body, done, re-arms its entries; the call's SetDone clears its call as well.
  body->done = true;
  RearmBody();
  Test(context);
  return true;
}

void cLineTable::RearmBody() {
  if (!linesAndCalls) {
    body->RearmChildren();
    return;
  }
  // A line's SetDone sets the flag; a call's also clears its call.
  body->stepCursor = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].node != nullptr) {
      lines[i].node->done = false;
    } else {
      calls[i]->called = false;
      calls[i]->done = false;
    }
  }
}

bool cLineTable::Run(cBatchRunContext& context) {
  cNode* at = context.current;
  if (at == loop) {
    // The test held in the last run: the loop enters its body, the body its first line.
    if (loop->phase != cCondNode::phaseBody || body->stepCursor != 0) return false;
    return Enter(context);
  }
  if (at == subroutine) return EntersSubroutine(context) && EnterBlock(context);
  if (at->parent != body) return false;
  auto j = static_cast<size_t>(at->indexInParent);
  if (j >= lines.size()) return false;
  const Line& line = lines[j];
  if (line.node != at || at->done || line.node->stepCursor != line.endIndex || !line.end->done || body->done ||
      body->stepCursor != j)
    return false;
  return Leave(context, j);
}

// The table's own last step left the state that the checks of Run look for.
bool cLineTable::EnterKnown(cLineTable& table, cBatchRunContext& context, uint32_t) { return table.Enter(context); }

bool cLineTable::EnterBlock(cBatchRunContext& context) {
  // Any other way through the block evaluates its nodes: the values kept aside since the last return first.
  if (!Ready(lines.front())) {
    context.Settle();
    return false;
  }
  // The subroutine's step, as it enters the block; its first step after the binding makes it run.
  subroutine->stepCursor = 1;
  if (subroutine->callState == cSubroutineNode::bound) subroutine->callState = cSubroutineNode::running;
  if (asideLines && EnterBlockAside(context)) return true;
  RunLine(context, 0);
  return true;
}

inline bool cLineTable::EnterBlockAside(cBatchRunContext& context) {
  // The passes aside go on through offers alone: the search before this run must have stopped at the line's
  // end. Every line but the first is as the last return left it, re-armed, and the block at its start.
  const Line& first = lines.front();
  if (context.lastVisited != first.end ||
      (!AsideHolds() && !(BindAside(asideScope->CurrentBinding()) && AsideHolds()))) {
    context.Settle();
    return false;
  }
  // Another table's state first: the context keeps one table's.
  if (context.unsettled != this) context.Settle();
  staleAt = 0;
  context.unsettled = this;
  context.current = first.node;
  if (lineCount == 1) return LastLineAside(context, 0);
  Announce(context, lines[1].end, &LeaveSubroutineAside, 0);
  return first.statement->expression.EvaluateAside();
}

bool cLineTable::LeaveSubroutineAside(cLineTable& table, cBatchRunContext& context, uint32_t step) {
  // Offered by the line step alone, aside: the state of every line is the one that EnterBlockAside found.
  // A settle since (which lets the binding go) has written the state of a line into the tree, so that the
  // rest of the call goes the tree's way, as does a moved binding.
  if (!table.AsideHolds()) return Settled<&LeaveSubroutineLines>(table, context, step);
  const size_t j = step + 1;
  if (j >= table.lineCount) return table.ReturnAside(context);
  const Line& line = table.lines[j];
  if (j + 1 >= table.lineCount) return table.LastLineAside(context, j);
  // The offer's table, run and tree are the ones of the offer just taken.
  table.staleAt = static_cast<int32_t>(j);
  context.current = line.node;
  Reoffer(context, line.node, table.lines[j + 1].end, static_cast<uint32_t>(j));
  return line.statement->expression.EvaluateAside();
}

bool cLineTable::LastLineAside(cBatchRunContext& context, size_t j) {
  const Line& line = lines[j];
  staleAt = static_cast<int32_t>(j);
  context.current = line.node;
  // Without a search out of the copy that the table knows, the walk's search settles first.
  if (const cLineEndNode* target = AfterReturn(context))
    Announce(context, target, &LeaveSubroutineAside, static_cast<uint32_t>(j));
  return line.statement->expression.EvaluateAside();
}

bool cLineTable::ReturnAside(cBatchRunContext& context) {
  if (subroutine->done || subroutine->stepCursor != 1 || subroutine->parent != nullptr)
    return Settled<&LeaveSubroutineLines>(*this, context, lineCount - 1);
  // The lines are as the block's end re-arms them: only the values stay aside, while the copy is kept for
  // the next call (idle, once the frame is closed, it goes back to its subroutine's spare copies while
  // there is room); a copy that is dropped has them written first, as the table goes with it.
  staleAt = -1;
  const cSubroutineNode* registered = subroutine->registered;
  if (registered == nullptr || registered->spareCopies.size() >= cBatchRunContext::maxSpareCopies) context.Settle();
  return Returned(context);
}

bool cLineTable::LeaveKnown(cLineTable& table, cBatchRunContext& context, uint32_t step) {
  return table.Leave(context, step);
}

bool cLineTable::LeaveSubroutineLines(cLineTable& table, cBatchRunContext& context, uint32_t step) {
  // Offered by the table's run of line j alone: the next line is as the copy's last pass left it, re-armed
  // as each line ends (a copy is taken back for the next call only once it has returned), and no step has
  // been taken since.
  // RunLine's writes with the statements evaluated last (StartLine).
  const size_t j = step;
  const size_t count = table.lines.size();
  if (j + 1 >= count) return table.Return(context, table.lines[j]);
  table.FinishLine(table.lines[j]);
  table.body->stepCursor = j + 1;
  const Line& line = table.lines[j + 1];
  table.StartLine(context, line);
  // Every line of the block has its end.
  if (j + 2 >= count) return OfferAndEvaluateLine(table, context, j + 1, &LeaveSubroutineLines);
  // Taken as the offer of the line before, whose table and run it offers again, with no tree changed since
  // the offer was found to hold.
  Reoffer(context, context.current, table.lines[j + 2].end, static_cast<uint32_t>(j + 1));
  return EvaluateLineInline(context, line);
}

inline bool cLineTable::Enter(cBatchRunContext& context) {
  bool isLine = Ready(lines.front());
  if (!isLine && !CallReady(0)) return false;
  context.current = body;
  if (isFor) {
    if (!EnterFor()) loop->EnterBody();
  } else {
    // EnterBody of a while or do loop; the body is a block, whose SetDone sets the flag.
    loop->phase = cCondNode::phaseEvaluate;
    body->done = false;
  }
  if (isLine)
    RunLine(context, 0);
  else
    StepIntoCall(context, 0);
  return true;
}

inline bool cLineTable::Leave(cBatchRunContext& context, size_t j) {
  const Line& line = lines[j];
  if (j + 1 < lines.size()) {
    const Line& next = lines[j + 1];
    if (Ready(next)) {
      FinishLine(line);
      body->stepCursor = j + 1;
      RunLine(context, j + 1);
      return true;
    }
    if (!CallReady(j + 1)) return false;
    FinishLine(line);
    body->stepCursor = j + 1;
    StepIntoCall(context, j + 1);
    return true;
  }
  if (loop == nullptr) return Return(context, line);
  if (!TestFollows()) return false;
  RunTest(context, line);
  return true;
}

inline const cLineEndNode* cLineTable::Following(const cBatchRunContext& context, size_t next) const {
  if (next < lines.size()) {
    if (lines[next].end != nullptr) [[likely]]
      return lines[next].end;
    cGosubNode* call = calls[next];
    return call == nullptr || call->done ? nullptr : CallEnd(*call);
  }
  if (subroutine != nullptr) return AfterReturn(context);
  if (loop == nullptr || loop->phase > cCondNode::phaseEvaluate) return nullptr;
  return loopEnd;
}

const cLineEndNode* cLineTable::AfterReturn(const cBatchRunContext& context) const {
  // Past the last line the search leaves the copy, which has no parent and whose nodes search by the tree
  // alone, and goes on from the call as the return leaves it: done and called, it hands on to the caller's
  // body, which goes on to its next entry. Known where that body is a table's.
  if (subroutine->parent != nullptr || context.callStack.empty()) return nullptr;
  auto [caller, resume] = context.callStack.back();
  cLineTable* table = Owning(caller);
  if (table == nullptr || caller->parent != table->body) return nullptr;
  auto k = static_cast<size_t>(caller->indexInParent);
  if (k >= table->calls.size() || table->calls[k] != caller) return nullptr;
  cGosubNode* call = table->calls[k];
  if (resume != CallEnd(*call) || !call->done || !call->called) return nullptr;
  // Past a subroutine's last call the search leaves that copy too, through a frame further out.
  if (k + 1 == table->lines.size() && table->subroutine != nullptr) return nullptr;
  return table->Following(context, k + 1);
}

inline void cLineTable::Offer(cBatchRunContext& context, size_t next, cBatchRunContext::KnownStep::Runner run,
                              uint32_t step) {
  // What Predict finds from here.
  if (const cLineEndNode* target = Following(context, next)) Announce(context, target, run, step);
}

template <typename Take>
void cLineTable::ByTestKind(eStep t, Take take) {
  switch (t) {
    case eStep::Less: return take(std::integral_constant<eStep, eStep::Less>());
    case eStep::LessOrEqual: return take(std::integral_constant<eStep, eStep::LessOrEqual>());
    case eStep::Greater: return take(std::integral_constant<eStep, eStep::Greater>());
    case eStep::GreaterOrEqual: return take(std::integral_constant<eStep, eStep::GreaterOrEqual>());
    case eStep::Equal: return take(std::integral_constant<eStep, eStep::Equal>());
    case eStep::NotEqual: return take(std::integral_constant<eStep, eStep::NotEqual>());
    default: return take(std::integral_constant<eStep, eStep::Other>());
  }
}

bool cLineTable::QuickTestShapes(eStep& t, eStep& s) const {
  // The shapes written out: the comparisons as a test, an addition or subtraction as a for's step.
  t = conditionExpression != nullptr ? conditionExpression->TestKind() : eStep::Other;
  s = isFor ? stepExpression->AssignedKind() : eStep::Other;
  if (s != eStep::Add && s != eStep::Subtract) s = eStep::Other;
  // The quick test reads one binding for both lists: that of the test's scope, which a for's step shares.
  return t != eStep::Other && conditionExpression->Scope() != nullptr &&
         (!isFor || stepExpression->Scope() == conditionExpression->Scope());
}

template <int32_t K>
void cLineTable::TakeCallTests() {
  eStep t, s;
  quickTests = QuickTestShapes(t, s);
  if (!quickTests || (K == cCondNode::kindFor && s == eStep::Other)) return;
  ByTestKind(t, [this, s](auto test) {
    if constexpr (test.value != eStep::Other) TakeCallTestsFor<K, test.value>(s);
  });
}

template <int32_t K, cFlatExpression::eStep T>
void cLineTable::TakeCallTestsFor(eStep s) {
  if constexpr (K != cCondNode::kindFor)
    testRun = &TestQuickly<K, T, eStep::Other>;
  else if (s == eStep::Add)
    testRun = &TestQuickly<K, T, eStep::Add>;
  else
    testRun = &TestQuickly<K, T, eStep::Subtract>;
}

template <int32_t K, cFlatExpression::eStep T, cFlatExpression::eStep S>
void cLineTable::TestQuickly(cLineTable& table, cBatchRunContext& context) {
  cNumber next, truth;
  if (!table.QuickTestGoesOn<K, T, S>(next, truth)) return table.TestAs<K, T, S>(context, table.enterRun);
  table.CommitQuickTest<K, T, S>(context, next, truth);
  table.Offer(context, 0, table.enterRun, 0);
}

template <int32_t K>
void cLineTable::TakeRuns() {
  eStep t, s;
  quickTests = QuickTestShapes(t, s);
  asideScope = conditionExpression != nullptr ? conditionExpression->Scope() : nullptr;
  asideLines = quickTests && (!isFor || (forOperands && s != eStep::Other));
  lineCount = static_cast<uint32_t>(lines.size());
  asideLines = asideLines && TakesLinesAside();
  ByTestKind(t, [this, s](auto test) { TakeRunsFor<K, test.value>(s); });
}

template <int32_t K, cFlatExpression::eStep T>
void cLineTable::TakeRunsFor(eStep s) {
  if (K == cCondNode::kindFor && s == eStep::Add) {
    enterRun = &EnterLines<K, T, eStep::Add>;
    leaveRun = &LeaveLines<K, T, eStep::Add>;
  } else if (K == cCondNode::kindFor && s == eStep::Subtract) {
    enterRun = &EnterLines<K, T, eStep::Subtract>;
    leaveRun = &LeaveLines<K, T, eStep::Subtract>;
  } else {
    enterRun = &EnterLines<K, T, eStep::Other>;
    leaveRun = &LeaveLines<K, T, eStep::Other>;
  }
}

template <int32_t K, cFlatExpression::eStep T, cFlatExpression::eStep S>
bool cLineTable::EnterLines(cLineTable& table, cBatchRunContext& context, uint32_t) {
  // Enter for a body of lines alone, offered by the table's test alone, which has just re-armed every line
  // (FinishLines): the first is ready, and the current node is its line's before anything reads it.
  if constexpr (K == cCondNode::kindFor) {
    if (!table.EnterFor()) table.loop->EnterBody();
  } else {
    table.loop->phase = cCondNode::phaseEvaluate;
    table.body->done = false;
  }
  table.RunLine(context, 0, &LeaveLines<K, T, S>, true);
  return true;
}

template <int32_t K, cFlatExpression::eStep T, cFlatExpression::eStep S>
bool cLineTable::LeaveLines(cLineTable& table, cBatchRunContext& context, uint32_t step) {
  // Leave for a body of lines alone. Each way on is a call of its own at the end, so that the checks of
  // the quick test, which call nothing, save no registers.
  const size_t j = step;
  if (j + 1 < table.lines.size()) return LeaveToLine<K, T, S>(table, context, j);
  if constexpr (T != eStep::Other && (K != cCondNode::kindFor || S != eStep::Other)) {
    cNumber next, truth;
    if (table.quickTests && table.QuickTestGoesOn<K, T, S>(next, truth))
      return QuickTest<K, T, S>(table, context, j, next, truth);
  }
  return LeaveToTest<K, T, S>(table, context, j);
}

template <int32_t K, cFlatExpression::eStep T, cFlatExpression::eStep S>
bool cLineTable::LeaveToLine(cLineTable& table, cBatchRunContext& context, size_t j) {
  // Offered by the table's run of line j alone: the next line is as the start or the last pass left it,
  // re-armed when it ended (by the table or the walk), and no step has been taken since.
  table.FinishLine(table.lines[j]);
  table.body->stepCursor = j + 1;
  table.RunLine(context, j + 1, &LeaveLines<K, T, S>, true);
  return true;
}

template <int32_t K, cFlatExpression::eStep T, cFlatExpression::eStep S>
bool cLineTable::LeaveToTest(cLineTable& table, cBatchRunContext& context, size_t j) {
  cCondNode* loop = table.loop;
  bool follows = loop->phase == cCondNode::phaseEvaluate;
  if constexpr (K == cCondNode::kindFor)
    follows = follows || (loop->phase == cCondNode::phaseInit && static_cast<cForNode&>(*loop).initDone);
  if (!follows) return false;
  table.FinishLines(table.lines[j]);
  table.TestAs<K, T, S>(context, &EnterLines<K, T, S>);
  return true;
}

template <int32_t K, cFlatExpression::eStep T, cFlatExpression::eStep S>
inline bool cLineTable::QuickTestGoesOn(cNumber& next, cNumber& truth) const {
  // Every check of the quick passes of a for's step and of the test, made before the first write.
  if (conditionInner->done) return false;
  const cFlatExpression& test = *conditionExpression;
  const cVariables::Binding now = test.Scope()->CurrentBinding();
  if constexpr (K == cCondNode::kindFor) {
    // The step is ahead on every pass after the first (TestFollows).
    if (loop->phase != cCondNode::phaseInit || !static_cast<cForNode&>(*loop).initDone) return false;
    const cFlatExpression& count = *stepExpression;
    return count.TryAssigned<S>(now, next) && test.TryTest<T>(now, count.Target(), next, truth) && truth.IsTrue();
  } else {
    return loop->phase == cCondNode::phaseEvaluate && test.TryTest<T>(now, nullptr, cNumber(), truth) &&
           truth.IsTrue() != (K == cCondNode::kindDo);
  }
}

template <int32_t K, cFlatExpression::eStep T, cFlatExpression::eStep S>
bool cLineTable::QuickTest(cLineTable& table, cBatchRunContext& context, size_t j, cNumber next, cNumber truth) {
  // The writes of RunTest where QuickTestGoesOn holds: those of the step, the test's value, re-armed, the
  // loop in its body and its line end done.
  table.FinishLines(table.lines[j]);
  table.CommitQuickTest<K, T, S>(context, next, truth);
  // The passes aside keep this table's state, which the context keeps for one table alone: another's first
  // (a subroutine's values).
  if (table.asideLines) context.Settle();
  table.Announce(context, table.lines.front().end, table.asideLines ? &EnterAside<K, T, S> : &EnterLines<K, T, S>, 0);
  return true;
}

template <int32_t K, cFlatExpression::eStep T, cFlatExpression::eStep S>
inline void cLineTable::CommitQuickTest(cBatchRunContext& context, cNumber next, cNumber truth) {
  if constexpr (K == cCondNode::kindFor) stepExpression->CommitAssigned<S>(next);
  conditionExpression->CommitTest(truth);
  conditionInner->done = false;
  loop->phase = cCondNode::phaseBody;
  loopEnd->done = true;
  context.current = loop;
}

// The passes aside. Between two settles the tree holds the state of the first step aside's start, which a
// test that held has written (QuickTest) or Settle: the flags and cursors that the steady passes do not
// change from pass to pass are as those passes leave them, so that Settle writes only those they change.

template <int32_t K, cFlatExpression::eStep T, cFlatExpression::eStep S>
bool cLineTable::EnterAside(cLineTable& table, cBatchRunContext& context, uint32_t) {
  if (!table.AsideHolds()) return BoundThen<&EnterAside<K, T, S>, &EnterLines<K, T, S>>(table, context, 0);
  // EnterFor's comparison: the last pass goes the tree's way.
  if constexpr (K == cCondNode::kindFor)
    if (table.conditionExpression->RootOperandsEqualAside()) return Settled<&EnterLines<K, T, S>>(table, context, 0);
  return table.RunAside<K, T, S>(context, 0);
}

template <int32_t K, cFlatExpression::eStep T, cFlatExpression::eStep S>
bool cLineTable::LeaveAside(cLineTable& table, cBatchRunContext& context, uint32_t step) {
  if (!table.AsideHolds()) return BoundThen<&LeaveAside<K, T, S>, &LeaveLines<K, T, S>>(table, context, step);
  return table.RunAside<K, T, S>(context, step + 1);
}

template <int32_t K, cFlatExpression::eStep T, cFlatExpression::eStep S>
bool cLineTable::TestAside(cLineTable& table, cBatchRunContext& context, uint32_t) {
  cNumber next, truth;
  // The step is the last line's, which the table knows.
  const uint32_t last = table.lineCount - 1;
  if (!table.AsideHolds()) return BoundThen<&TestAside<K, T, S>, &LeaveLines<K, T, S>>(table, context, last);
  if (!table.TestGoesOnAside<K, T, S>(next, truth)) return Settled<&LeaveLines<K, T, S>>(table, context, last);
  if constexpr (K == cCondNode::kindFor) table.stepExpression->CommitAssignedAside(next);
  table.conditionExpression->CommitTestAside(truth);
  table.KeepAside(context, -1, table.loop, table.lines.front().end, &EnterAside<K, T, S>, 0);
  return true;
}

template <cBatchRunContext::KnownStep::Runner then>
bool cLineTable::Settled(cLineTable& table, cBatchRunContext& context, uint32_t step) {
  context.Settle();
  table.asideBoundAt = {};
  return then(table, context, step);
}

template <int32_t K, cFlatExpression::eStep T, cFlatExpression::eStep S>
inline bool cLineTable::TestGoesOnAside(cNumber& next, cNumber& truth) const {
  const cFlatExpression& test = *conditionExpression;
  if constexpr (K == cCondNode::kindFor) {
    const cFlatExpression& count = *stepExpression;
    return count.TryAssignedAside<S>(next) && test.TryTestAside<T>(count.Target(), next, truth) && truth.IsTrue();
  } else {
    return test.TryTestAside<T>(nullptr, cNumber(), truth) && (K == cCondNode::kindDo) != truth.IsTrue();
  }
}

template <int32_t K, cFlatExpression::eStep T, cFlatExpression::eStep S>
inline bool cLineTable::RunAside(cBatchRunContext& context, size_t j) {
  // What the pass writes and what the run offers are apart: the offer is made first, and the pass ends
  // the run. The last line leads to the test.
  const Line& line = lines[j];
  if (j + 1 < lineCount)
    KeepAside(context, static_cast<int32_t>(j), line.node, lines[j + 1].end, &LeaveAside<K, T, S>,
              static_cast<uint32_t>(j));
  else
    KeepAside(context, static_cast<int32_t>(j), line.node, loopEnd, &TestAside<K, T, S>, static_cast<uint32_t>(j));
  return line.statement->expression.EvaluateAside();
}

template <cBatchRunContext::KnownStep::Runner again, cBatchRunContext::KnownStep::Runner then>
bool cLineTable::BoundThen(cLineTable& table, cBatchRunContext& context, uint32_t step) {
  if (table.BindAside(table.asideScope->CurrentBinding()) && table.AsideHolds()) return again(table, context, step);
  return Settled<then>(table, context, step);
}

bool cLineTable::TakesLinesAside() const {
  if (asideScope == nullptr) return false;
  for (const Line& line : lines)
    if (line.node == nullptr || line.statementCount != 1 || !line.statement->expression.HasAsidePass() ||
        line.statement->expression.Scope() != asideScope)
      return false;
  return true;
}

bool cLineTable::BindAside(cVariables::Binding now) {
  // The lists of one scope: a list bound at a binding has its entries for every later pass at it. A
  // subroutine's block has no test.
  bool bound = (conditionExpression == nullptr || conditionExpression->BoundAside(now)) &&
               (!isFor || stepExpression->BoundAside(now));
  for (const Line& line : lines) bound = bound && line.statement->expression.BoundAside(now);
  if (bound) asideBoundAt = now;
  return bound;
}

void cLineTable::Settle(cBatchRunContext& context) {
  context.unsettled = nullptr;
  asideBoundAt = {};
  for (const Line& line : lines) line.statement->expression.SettleValues();
  if (loop == nullptr) return SettleSubroutineLines();
  if (isFor) stepExpression->SettleValues();
  conditionExpression->SettleValues();
  // After the test: the body done and every line re-armed (FinishLines), the loop in its body. After line
  // at: the body entered and at its line, the lines before it done and re-armed (FinishLine), that line
  // run to its end, those after it as the test left them.
  const bool afterTest = staleAt < 0;
  const auto at = static_cast<size_t>(staleAt);
  body->done = afterTest;
  body->stepCursor = afterTest ? 0 : at;
  loop->phase = afterTest ? cCondNode::phaseBody : isFor ? cCondNode::phaseInit : cCondNode::phaseEvaluate;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    const bool ran = !afterTest && i == at;
    line.node->done = !afterTest && i < at;
    line.node->stepCursor = ran ? line.endIndex : 0;
    line.end->done = ran;
    line.statement->node->done = ran;
  }
}

void cLineTable::SettleSubroutineLines() {
  // After the return every line is re-armed as the block's end leaves it. After line at: the block at that
  // line, the lines before it done and re-armed, that line run to its end, those after it re-armed.
  if (staleAt < 0) return;
  const auto at = static_cast<size_t>(staleAt);
  body->stepCursor = at;
  for (size_t i = 0; i < at; ++i) lines[i].node->done = true;
  const Line& ran = lines[at];
  ran.node->stepCursor = ran.endIndex;
  ran.end->done = true;
  ran.statement->node->done = true;
}
