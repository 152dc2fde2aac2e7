// A loop's lines as a flat table. For a while, do-until or for loop whose condition (and a for's step) is a
// plain expression and whose body is a block, the table knows the line that follows each line of plain
// statements and the writes to done flags, cursors and the phase that the tree walk would make on the way,
// so that the run context runs and predicts those lines and the loop's test without walking the tree; where
// the walk tests the loop itself (a body of other blocks only), it evaluates the test and enters a for's
// body through the table's lists. Into a call whose arguments are leaves it steps and searches as far as
// the call's line end, and the search from there into the prepared copy is the table's too; the call itself
// and its binding are the walk's. After a step of its own the table offers the context the next search and
// run (cBatchRunContext::known), which then skip the checks that step has made true. A subroutine's block of
// lines gets a table of the same kind, which also takes the return from its last line back to the
// caller's node; where the caller is an entry of another table's body, that table goes on from there, else
// the walk. The tree keeps its state exactly as the walk leaves it, but for the steady passes of a loop
// whose every line is one quick assignment: those write the variables alone and keep the rest aside until
// the run context has the table settle it, before anything else reads the tree. Every step that the table
// does not know (the first pass, the end of the loop, a step into or out of any other block of the body, a
// state it does not expect) is left to the walk.
#pragma once
#include "batch/condnode.h"
#include "batch/flatexpression.h"
#include "batch/node.h"
#include "batch/runcontext.h"
#include "batch/subroutinenodes.h"

#include <cstdint>
#include <memory>
#include <vector>

class cLineTable {
 public:
  // The loop's table; null for a loop that no table can take.
  static std::unique_ptr<cLineTable> Make(cCondNode& loop);
  // The table of a subroutine's block: it takes the step from the header line into the block's first line,
  // from one of its lines to the next and from the last line back to the caller; the walk steps on from
  // there and searches the way out. Null for a block that no table can take.
  static std::unique_ptr<cLineTable> MakeForSubroutine(cSubroutineNode& subroutine);

  // The table that may know the step from node: that of the node itself or of the loop or subroutine whose
  // body's line it is; null when there is none.
  static cLineTable* At(cNode* node) {
    if (node->Kind() == eNodeKind::Cond) return static_cast<cCondNode*>(node)->LineTable();
    if (node->Kind() == eNodeKind::Subroutine) return static_cast<cSubroutineNode*>(node)->LineTable();
    return node->Kind() == eNodeKind::Block ? Owning(node) : nullptr;
  }
  // The table of the loop or subroutine whose body's entry node may be; null when there is none.
  static cLineTable* Owning(cNode* node) {
    if (node->parent == nullptr) return nullptr;
    cNode* owner = node->parent->parent;
    if (owner == nullptr) return nullptr;
    if (owner->Kind() == eNodeKind::Cond) return static_cast<cCondNode*>(owner)->LineTable();
    if (owner->Kind() == eNodeKind::Subroutine) return static_cast<cSubroutineNode*>(owner)->LineTable();
    return nullptr;
  }

  // The list that evaluates the loop's condition or a for's step as EvaluateWhole would; null for any other
  // node.
  cFlatExpression* FlatFor(const cNode* node) const {
    if (node == conditionInner) return conditionExpression.get();
    if (node == step && step != nullptr) return stepExpression.get();
    return nullptr;
  }

  // A for-loop's EnterBody, with the comparison's operands read as the table reads them; false, changing
  // nothing, where the table cannot read them.
  bool EnterForBody();

  // The line search from the context's current node, as the tree walk would end it (the line, the node
  // where it stops); -1, changing nothing, where the table does not know the way.
  int32_t Predict(cBatchRunContext& context) const;
  // One run from the context's current node, as the step loop would make it; false, changing nothing,
  // where the table does not know the step. After a return from a subroutine the step loop has gone on
  // from the caller's node; false as well when that ended the program, with no node left to step.
  bool Run(cBatchRunContext& context);
  // The search from the call that this table has just stepped into, offered without a line; -1, changing
  // nothing, where the table does not know the search. Where it has prepared the call, it offers the run
  // that starts it.
  int32_t PredictCall(cBatchRunContext& context);
  // Writes the state that the steady passes kept aside into the tree (the done flags, cursors and phase
  // of the step that ran last, the values of the nodes), as the tree walk would have left it; the run
  // context asks before anything but those passes reads the tree.
  void Settle(cBatchRunContext& context);

 private:
  using eStep = cFlatExpression::eStep;
  struct Statement;
  // A line of plain statements; node and end are null for a block of the body that the walk steps.
  struct Line {
    cInnerNode* node;
    cLineEndNode* end;     // the line's last child
    Statement* statement;  // its first, in statements, which stay where they are once the table is made
    uint32_t endIndex;
    uint32_t statementCount;
  };

  explicit cLineTable(cCondNode* loop) : loop(loop), madeAt(cInnerNode::TreeChanges()) {}
  // Offers the runs written out for a loop of kind K whose body holds lines alone.
  template <int32_t K>
  void TakeRuns();
  template <int32_t K, eStep T>
  void TakeRunsFor(eStep s);
  // Takes the block's lines; false when none is a line of plain statements.
  bool TakeBody(cInnerNode& block);
  // Fills entry for the body's child at index when it is a line of plain statements.
  bool TakeLine(cNode& node, size_t index, Line& entry);
  // The body's child at index when it is a call whose arguments are leaves, else null.
  cGosubNode* TakeCall(cNode& node, size_t index) const;
  static cLineEndNode* CallEnd(const cGosubNode& call) {
    return static_cast<cLineEndNode*>(call.children.back().Get());
  }
  // The body's entry at index is a call as a fresh pass finds it: not begun.
  bool CallReady(size_t index) const;
  // The body steps into the call at index: it steps its arguments and its line end.
  void StepIntoCall(cBatchRunContext& context, size_t index);
  // The subroutine is where its header line left it, the block not begun.
  bool EntersSubroutine(const cBatchRunContext& context) const;
  // The line's statements and its end are re-armed and its cursor at the start, as a fresh pass finds them.
  [[gnu::always_inline]] bool Ready(const Line& line) const;
  // The run from a call that the search has prepared: the call's Step, done, and the copy's first step
  // over its header line; where the call does not enter the copy so, the walk goes on from there. False
  // when the run ends the program.
  bool StartCall(cBatchRunContext& context);
  // The steps that the table offers to the context (cBatchRunContext::known) after its own last step, with
  // the checks of Run that the step made true left out; false, changing nothing, where Run would be false.
  // Each apart, so that none pays for another's registers; step names the line that has just run.
  [[gnu::noinline]] static bool EnterKnown(cLineTable& table, cBatchRunContext& context, uint32_t step);
  [[gnu::noinline]] static bool LeaveKnown(cLineTable& table, cBatchRunContext& context, uint32_t step);
  // LeaveKnown for a subroutine's block of lines alone, which need not test the next line first.
  [[gnu::noinline]] static bool LeaveSubroutineLines(cLineTable& table, cBatchRunContext& context, uint32_t step);
  // The steady passes of a subroutine's block whose every line is one quick assignment (aside), as those of
  // a loop: from EnterBlock on, the lines write the variables alone and keep the rest aside, for Settle;
  // where a line would go any other way, the state is settled and the run is LeaveSubroutineLines'. The
  // return from the last line finds the lines re-armed already and keeps only the nodes' values aside
  // while the copy is kept for the next call.
  [[gnu::noinline]] static bool LeaveSubroutineAside(cLineTable& table, cBatchRunContext& context, uint32_t step);
  // EnterBlock's first line aside, where the search before stopped at its end; false, changing nothing, where
  // the passes aside cannot take it.
  [[gnu::always_inline]] bool EnterBlockAside(cBatchRunContext& context);
  // The line j aside, the last of the block: its offer searches out of the subroutine.
  [[gnu::noinline]] bool LastLineAside(cBatchRunContext& context, size_t j);
  // The return from the last line aside; Return where the subroutine is not where the passes left it.
  [[gnu::noinline]] bool ReturnAside(cBatchRunContext& context);
  // The same two for a loop whose body holds lines alone, written out for its kind (cCondNode::kindWhile,
  // kindDo or kindFor), the operator of its test (T) and of a for's step (S), Other where the list is not
  // of the shape that the expression writes out: the steady passes of such a loop take no test of a shape
  // it cannot have, and evaluate the test and the step without a call.
  template <int32_t K, eStep T, eStep S>
  [[gnu::noinline]] static bool EnterLines(cLineTable& table, cBatchRunContext& context, uint32_t step);
  template <int32_t K, eStep T, eStep S>
  [[gnu::noinline]] static bool LeaveLines(cLineTable& table, cBatchRunContext& context, uint32_t step);
  // Its two ways: to the next line and, from the last, to the test.
  template <int32_t K, eStep T, eStep S>
  [[gnu::noinline]] static bool LeaveToLine(cLineTable& table, cBatchRunContext& context, size_t j);
  template <int32_t K, eStep T, eStep S>
  [[gnu::noinline]] static bool LeaveToTest(cLineTable& table, cBatchRunContext& context, size_t j);
  // The test of such a loop from its last line, j, where the test (and a for's step) take the quick way
  // and the loop goes on into its body: whether they do, with the step's next number and the test's
  // value, and the test then.
  template <int32_t K, eStep T, eStep S>
  [[gnu::always_inline]] bool QuickTestGoesOn(cNumber& next, cNumber& truth) const;
  template <int32_t K, eStep T, eStep S>
  [[gnu::noinline]] static bool QuickTest(cLineTable& table, cBatchRunContext& context, size_t j, cNumber next,
                                          cNumber truth);
  // The steady passes of such a loop once a quick test has held, where every line is one quick assignment
  // (aside): EnterLines and LeaveLines that write into the tree nothing but the variables and keep what
  // the walk would write aside, for Settle. Where a pass would go any other way than the quick one, the
  // state is settled and the pass is the one of EnterLines or LeaveLines.
  template <int32_t K, eStep T, eStep S>
  [[gnu::noinline]] static bool EnterAside(cLineTable& table, cBatchRunContext& context, uint32_t step);
  template <int32_t K, eStep T, eStep S>
  [[gnu::noinline]] static bool LeaveAside(cLineTable& table, cBatchRunContext& context, uint32_t step);
  // LeaveAside from the last line, through the test.
  template <int32_t K, eStep T, eStep S>
  [[gnu::noinline]] static bool TestAside(cLineTable& table, cBatchRunContext& context, uint32_t step);
  // The run then (EnterLines or LeaveLines) once the state is settled, out of the way of the passes aside.
  template <cBatchRunContext::KnownStep::Runner then>
  [[gnu::noinline]] static bool Settled(cLineTable& table, cBatchRunContext& context, uint32_t step);
  // QuickTestGoesOn for the passes aside, which keep the nodes' state themselves.
  template <int32_t K, eStep T, eStep S>
  [[gnu::always_inline]] bool TestGoesOnAside(cNumber& next, cNumber& truth) const;
  // The line j's statement aside, offering the run that leaves it; true, the pass's own answer, so that
  // the run ends with the pass.
  template <int32_t K, eStep T, eStep S>
  [[gnu::always_inline]] bool RunAside(cBatchRunContext& context, size_t j);
  // Every list of the table bound at the scope's binding, with no listener to tell: the passes aside may
  // go on. The binding that they all have is kept until the state is settled or a pass goes the other
  // way, which may bind them anew.
  [[gnu::always_inline]] bool AsideHolds() const {
    return asideScope->CurrentBinding() == asideBoundAt && !asideScope->TellsListener(true);
  }
  bool BindAside(cVariables::Binding now);
  // Where AsideHolds does not: the run again once every list is bound at the binding now, else then,
  // settled. Out of the way of the passes aside, which call nothing else.
  template <cBatchRunContext::KnownStep::Runner again, cBatchRunContext::KnownStep::Runner then>
  [[gnu::noinline]] static bool BoundThen(cLineTable& table, cBatchRunContext& context, uint32_t step);
  // The step aside has left the state of point at (-1: the test held, else the line that has run), at
  // node, from where the search finds target, and offers run with step after it. The offer is this
  // table's, made while the tree has not changed.
  [[gnu::always_inline]] void KeepAside(cBatchRunContext& context, int32_t at, cNode* node, const cLineEndNode* target,
                                        cBatchRunContext::KnownStep::Runner run, uint32_t step) {
    staleAt = at;
    context.unsettled = this;
    context.current = node;
    context.known.run = run;
    Reoffer(context, node, target, step);
  }
  // The offer of a search from node that finds target, made in the table and tree of the offer just taken
  // (Announce wrote those): only what names the step is written.
  [[gnu::always_inline]] static void Reoffer(cBatchRunContext& context, cNode* node, const cLineEndNode* target,
                                             uint32_t step) {
    auto& known = context.known;
    known.stage = cBatchRunContext::KnownStep::eStage::search;
    known.current = node;
    known.lastVisited = const_cast<cLineEndNode*>(target);
    known.line = target->lineNr;
    known.step = step;
  }
  static bool EnterBlockKnown(cLineTable& table, cBatchRunContext& context, uint32_t) {
    return table.EnterBlock(context);
  }
  static bool StartCallKnown(cLineTable& table, cBatchRunContext& context, uint32_t) {
    return table.StartCall(context);
  }
  // Evaluates the line's statements and steps its line end; the run ends there, offering leave as the
  // run that follows where the search before this run stopped at the line's end, which searched tells
  // for a run that the table offered.
  [[gnu::always_inline]] void RunLine(cBatchRunContext& context, size_t j, cBatchRunContext::KnownStep::Runner leave,
                                      bool searched);
  void RunLine(cBatchRunContext& context, size_t j) { RunLine(context, j, leaveRun, false); }
  // RunLine for a run that the table offered, with the same writes in another order: the statements are
  // evaluated last, once the line's end and the offer are written, so that the run keeps fewer registers
  // across the evaluation. No statement reads the line's cursor, its end or the offer, and one that
  // changes a tree or the current node lets the offer go as before. Its three parts: the line's writes
  // (StartLine), then the offer of the next run, then the evaluation, whose result is true.
  [[gnu::always_inline]] void StartLine(cBatchRunContext& context, const Line& line) {
    context.current = line.node;
    line.node->stepCursor = line.endIndex;
    line.end->done = true;
  }
  [[gnu::noinline]] static bool EvaluateLine(cBatchRunContext& context, const Line& line);
  [[gnu::always_inline]] static bool EvaluateLineInline(cBatchRunContext& context, const Line& line) {
    if (line.statementCount != 1) return EvaluateStatements(context, line);
    line.statement[0].expression.Evaluate(context);
    return true;
  }
  // The last line's offer, which searches out of the subroutine, and its evaluation.
  [[gnu::noinline]] static bool OfferAndEvaluateLine(cLineTable& table, cBatchRunContext& context, size_t j,
                                                     cBatchRunContext::KnownStep::Runner leave);
  // The statements of a line of more than one, in order, out of the way of the lines of one.
  [[gnu::noinline]] static bool EvaluateStatements(cBatchRunContext& context, const Line& line);
  // EnterForBody, inline.
  [[gnu::always_inline]] bool EnterFor();
  // From a subroutine's header line, run, into the block's first line; false, changing nothing, where that
  // line is not as a fresh pass finds it.
  [[gnu::noinline]] bool EnterBlock(cBatchRunContext& context);
  // From the loop, whose test held, into the body's first entry.
  [[gnu::always_inline]] bool Enter(cBatchRunContext& context);
  // From the body's entry j, a line that has run, to the next entry, the test or the return.
  [[gnu::always_inline]] bool Leave(cBatchRunContext& context, size_t j);
  // Offers the context the step run with step, whose search finds the line end of the body's entry next
  // (the loop's line end past the last), when Predict would find one.
  [[gnu::always_inline]] void Offer(cBatchRunContext& context, size_t next, cBatchRunContext::KnownStep::Runner run,
                                    uint32_t step);
  // The offer itself, of a search that finds target (null: the search from a call, which prepares it and
  // offers the run).
  void Announce(cBatchRunContext& context, const cLineEndNode* target, cBatchRunContext::KnownStep::Runner run,
                uint32_t step) {
    auto& known = context.known;
    known.stage = target != nullptr ? cBatchRunContext::KnownStep::eStage::search
                                    : cBatchRunContext::KnownStep::eStage::callSearch;
    known.table = this;
    known.current = context.current;
    known.lastVisited = const_cast<cLineEndNode*>(target);
    known.at = cInnerNode::TreeChanges();
    known.line = target != nullptr ? target->lineNr : 0;
    known.run = run;
    known.step = step;
  }
  // The line end that the search finds from the body's entry next on, the loop's past the last; null
  // where the table does not know it.
  [[gnu::always_inline]] const cLineEndNode* Following(const cBatchRunContext& context, size_t next) const;
  // Past a subroutine block's last line: the search out of the copy to the caller's next line.
  const cLineEndNode* AfterReturn(const cBatchRunContext& context) const;
  // The line, done, re-arms its children: the first step of the next run.
  void FinishLine(const Line& line);
  // The re-arming alone.
  [[gnu::always_inline]] void RearmLine(const Line& line);
  // The body's RearmChildren, for a body of lines and calls without the walk's.
  void RearmBody();
  // The last line and then the body, done, re-arm their children.
  [[gnu::always_inline]] void FinishBody(const Line& last);
  // From the last line's end through the test of the condition and the loop's line end.
  [[gnu::always_inline]] void RunTest(cBatchRunContext& context, const Line& last);
  // From the body, done and re-armed, through the test, offering enter as the run into the body.
  template <int32_t K, eStep T = eStep::Other, eStep S = eStep::Other>
  [[gnu::always_inline]] void TestAs(cBatchRunContext& context, cBatchRunContext::KnownStep::Runner enter);
  void Test(cBatchRunContext& context) { testRun(*this, context); }
  // Test's ways: the general one, and for a body of lines and calls the quick test first where the loop's
  // test (and a for's step) have the shapes written out (TakeCallTests).
  using TestRunner = void (*)(cLineTable& table, cBatchRunContext& context);
  static void TestGenerally(cLineTable& table, cBatchRunContext& context) { table.TestAs<-1>(context, table.enterRun); }
  template <int32_t K, eStep T, eStep S>
  [[gnu::noinline]] static void TestQuickly(cLineTable& table, cBatchRunContext& context);
  template <int32_t K>
  void TakeCallTests();
  template <int32_t K, eStep T>
  void TakeCallTestsFor(eStep s);
  // The quick test's writes where QuickTestGoesOn holds, the body done and re-armed: those of the step,
  // the test's value, re-armed, the loop in its body and its line end done, the loop the current node.
  template <int32_t K, eStep T, eStep S>
  [[gnu::always_inline]] void CommitQuickTest(cBatchRunContext& context, cNumber next, cNumber truth);
  // The test's shapes that the quick test takes, and whether it may: t the test's operator, s a for's step's;
  // false where it may not.
  bool QuickTestShapes(eStep& t, eStep& s) const;
  // Calls take with the test's operator t as a constant (std::integral_constant), Other for any operator
  // not written out.
  template <typename Take>
  static void ByTestKind(eStep t, Take take);
  // RunTest for a body of lines alone.
  [[gnu::always_inline]] void FinishLines(const Line& last);
  // The loop's test is what its Step takes next once the body is done: the step of a for-loop is ahead.
  bool TestFollows() const {
    return loop != nullptr &&
           (loop->phase == cCondNode::phaseEvaluate ||
            (isFor && loop->phase == cCondNode::phaseInit && static_cast<cForNode&>(*loop).initDone));
  }
  // From the return of a call that is the body's entry and the context's current node on, as the step loop
  // goes on from there; false, changing nothing, where the table does not know the step. Part of Return,
  // inline there.
  [[gnu::always_inline]] bool Resume(cBatchRunContext& context);
  // From the last line's end out of the subroutine's block, its end and the return to the caller, where the
  // step loop goes on; false, changing nothing, where the subroutine is not where its last line leaves it,
  // and false when the return leaves no node to step.
  bool Return(cBatchRunContext& context, const Line& last);
  // The subroutine's Step once the block is done and re-armed: the frame closed and back to the caller.
  [[gnu::always_inline]] bool Returned(cBatchRunContext& context);
  // Every line of the block one quick assignment of one scope, whose passes aside the block may take.
  bool TakesLinesAside() const;
  // Settle's writes of a subroutine's block of lines, the values written.
  void SettleSubroutineLines();

  struct Statement {
    cInnerNode* node;
    cFlatExpression expression;
  };

  cCondNode* loop;                        // null for a block that is no loop's body
  uint64_t madeAt;                        // TreeChanges when made: a table older than that is made anew
  cSubroutineNode* subroutine = nullptr;  // the block's, for a subroutine's table
  cLineEndNode* header = nullptr;         // the subroutine's header line
  cNode* condition = nullptr;
  cInnerNode* conditionInner = nullptr;  // null when the condition is a leaf
  std::unique_ptr<cFlatExpression> conditionExpression;
  cInnerNode* step = nullptr;  // a for's step assignment
  std::unique_ptr<cFlatExpression> stepExpression;
  cLineEndNode* loopEnd = nullptr;
  cInnerNode* body = nullptr;
  bool isFor = false;
  bool forOperands = false;  // a for's test is an operator whose operands the table reads
  bool isDo = false;
  bool mixed = false;          // the body holds blocks of the walk's
  bool linesAndCalls = false;  // every entry of the body is a line or a call of the table's
  // The runs that the table offers after a step of its own into the body and out of one of its lines:
  // those written out for its kind where the body holds lines alone.
  cBatchRunContext::KnownStep::Runner enterRun = &EnterKnown;
  cBatchRunContext::KnownStep::Runner leaveRun = &LeaveKnown;
  bool quickTests = false;  // QuickTest may take the test: its operator is written out, its scope known
  TestRunner testRun = &TestGenerally;
  // The passes aside: whether they may be taken (every line one quick assignment) and, while the run
  // context names this table unsettled, the point that they have reached (KeepAside); the lists keep their
  // results themselves.
  // For a subroutine's block, staleAt is the line that has run, or negative once it has returned, when
  // only the nodes' values are kept aside.
  bool asideLines = false;
  int32_t staleAt = -1;
  uint32_t lineCount = 0;
  cVariables* asideScope = nullptr;  // every list's
  cVariables::Binding asideBoundAt;  // none while not known
  std::vector<Line> lines;
  // For each entry of lines, the call that the table steps into, else null: apart from the lines, which
  // the steady passes read, since calls are stepped into far less often.
  std::vector<cGosubNode*> calls;
  std::vector<Statement> statements;  // the plain statements of every line, in order
};
