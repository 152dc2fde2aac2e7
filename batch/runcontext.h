// The interpreter state of one parsed batch program: the main tree and the subroutines, the node that runs
// next, the call stacks and the links to the engine. Run executes one statement line; GetNextLineNr predicts
// the next line and permits that run.
#pragma once
#include "batch/batchevents.h"
#include "batch/node.h"
#include "core/tools/samebytes.h"

#include <cassert>
#include <cstdint>
#include <map>
#include <ostream>
#include <utility>
#include <vector>
#include <wx/string.h>

class cBatchCommandHandler;
class cLineTable;
class cSubroutineNode;

class cBatchRunContext {
 public:
  static constexpr int32_t stateNew = 0;
  static constexpr int32_t stateChecked = 1;
  static constexpr int32_t stateRunAllowed = 2;
  static constexpr int32_t stateStopped = 3;
  // One line search visits at most this many nodes.
  static constexpr int32_t maxSearchNodes = 100000;
  // Running subroutine copies beyond this depth end the run: a runaway recursion must not eat all memory.
  static constexpr size_t maxCallDepth = 10000;
  // Finished copies kept per subroutine for the next calls, enough for a loop and a shallow recursion.
  static constexpr size_t maxSpareCopies = 16;

  cBatchRunContext() = default;
  cBatchRunContext(const cBatchRunContext&) = delete;
  cBatchRunContext& operator=(const cBatchRunContext&) = delete;

  bool Check(const cNodePointer& mainTree);
  void Reset();
  // Inline, the way of a step that a line table has offered: a loop's runs and searches take it.
  bool Run() {
    if (TakesKnownRun()) {
      known.Drop();
      if (known.run(*known.table, *this, known.step)) {
        state = stateStopped;
        return true;
      }
      return RunWithoutOffer();
    }
    return RunAsked();
  }
  // The step loop from the current node on, for a table that has taken the first steps of a run.
  void StepOn() { StepTree(); }
  int32_t GetNextLineNr() {
    if (TakesKnownSearch()) {
      known.stage = KnownStep::eStage::run;
      lastVisited = known.lastVisited;
      state = stateRunAllowed;
      return known.line;
    }
    return SearchAsked();
  }
  // A line table whose steady passes have kept the tree's state aside writes it back (cLineTable::Settle):
  // whatever reads the tree but those passes asks first. The run context does so itself in every other
  // way through its steps, in DumpState, Reset and Check.
  void Settle() {
    if (unsettled != nullptr) SettleTable();
  }
  void DumpState() const;
  void DumpState(std::ostream& out) const;
  void ReportError(const wxString& text);
  void ReportMessage(const wxString& text);

  bool AddSubroutine(const wxString& name, const cNodePointer& subroutine);
  bool CheckSubroutineParameters(const wxString& name, size_t count);
  // A copy of the subroutine on the stack. The call keeps the registered tree in target, found by name
  // while it is null, so that its next calls need no search.
  // The copy, null when the call is refused; the stack holds it.
  cNode* PushSubroutine(const wxString& name, cSubroutineNode*& target);
  // Moves the last of a subroutine's kept copies onto the stack, with event 9 where the call is the
  // outermost; the copy. The stack must have room below maxCallDepth.
  cNode* TakeKeptCopy(std::vector<cNodePointer>& spares, const wxString& name) {
    subroutineStack.push_back(std::move(spares.back()));
    spares.pop_back();
    if (subroutineStack.size() == 1) SendEvent(cBatchEvent::subroutineStarted, name);
    return subroutineStack.back().Get();
  }
  // Inline in subroutinenodes.h, which its callers include: the return of every call takes it.
  inline cNode* SubroutineFinished();
  // Removes a copy that the line search prepared for a call that is then skipped, with its event 10 when it
  // was the outermost; false when the copy is not the innermost entry.
  bool DropPreparedSubroutine(const cNode* copy);

  int32_t state = stateNew;
  cNode* current = nullptr;      // not owned; null when the program has ended
  cNode* lastVisited = nullptr;  // not owned; where the last line search stopped
  cNodePointer root;
  int32_t errorLine = -1;
  wxString errorText;
  std::map<wxString, cNodePointer> subroutines;
  std::vector<std::pair<cNode*, cNode*>> callStack;  // (return node, resume node), not owned
  std::vector<cNodePointer> subroutineStack;         // innermost last
  cBatchEventListener* eventListener = nullptr;      // not owned
  cBatchCommandHandler* commandHandler = nullptr;    // not owned
  int32_t TimeswitchCaseEvaluationTime = -1;
  // The step that follows one that a line table has just taken, offered by the table: the line that the
  // search finds from there and, once that search has been answered, the run from there, both taken
  // without asking the tree again what the table has just written. Good for the one search and run that
  // follow, while no tree has changed and the current node is still the offered one; every other way
  // through Run, GetNextLineNr, Reset and Check lets it go. Nothing but this context steps the tree
  // between two runs.
  struct KnownStep {
    // What is offered: nothing, a search that finds line (where it stops: lastVisited), the search from a
    // call, which prepares it and offers the run, or, once the search has been answered, the run.
    enum class eStage : uint8_t { none, search, callSearch, run };
    eStage stage = eStage::none;
    cLineTable* table = nullptr;
    cNode* current = nullptr;      // never null while something is offered
    cNode* lastVisited = nullptr;  // where the search stops
    uint64_t at = 0;               // TreeChanges when offered
    int32_t line = 0;
    // The table's run of the step, with the table's own argument; null for a search that offers its run.
    using Runner = bool (*)(cLineTable& table, cBatchRunContext& context, uint32_t step);
    Runner run = nullptr;
    uint32_t step = 0;
    void Drop() { stage = eStage::none; }
  };
  KnownStep known;
  cLineTable* unsettled = nullptr;  // not owned; the table whose passes keep the tree's state aside

  // Loops whose tables know a step take it from there; off, every step walks the tree (the tests compare).
  // Read and set as a flag. Only a table offers a step, and turning the tables off lets the offer go, so
  // that an offer that holds needs no look at the flag.
  class cTablesSwitch {
   public:
    explicit cTablesSwitch(KnownStep& known) : known(known) {}
    cTablesSwitch& operator=(bool tables) {
      if (!tables) known.Drop();
      on = tables;
      return *this;
    }
    operator bool() const { return on; }

   private:
    KnownStep& known;
    bool on = true;
  };
  cTablesSwitch lineTables{known};

 private:
  // The offer holds for this run or search: nothing has changed since the table made it.
  bool OfferHolds() const { return known.current == current && known.at == cInnerNode::TreeChanges(); }
  // The stage tells the state as well: a search is offered only by a run, which ends stopped, and a run only
  // by a search, which allows it; Reset and Check let the offer go. A run is offered only by a search that
  // has found the current node the offered one (or by the table's search, which offers it from there), and
  // nothing moves the current node between a search and the run: only the tree is asked again.
  bool TakesKnownRun() const {
    if (known.stage != KnownStep::eStage::run || known.at != cInnerNode::TreeChanges()) return false;
    assert(known.current == current);
    return true;
  }
  bool TakesKnownSearch() const { return known.stage == KnownStep::eStage::search && OfferHolds(); }
  // Run and GetNextLineNr where the offer is not taken at once.
  [[gnu::noinline]] bool RunAsked();
  [[gnu::noinline]] bool RunWithoutOffer();
  [[gnu::noinline]] int32_t SearchAsked();
  [[gnu::noinline]] void SettleTable();
  // Inline, since every call sends two: the kept event's text keeps its storage for the next, and a
  // loop's calls send the same name again and again, which comparing costs less than copying.
  void SendEvent(int32_t code, const wxString& text) {
    if (eventListener == nullptr) return;
    const wxString& kept = keptEvent.text;
    if (sendingEvent || kept.length() != text.length() ||
        !SameBytes(kept.wc_str(), text.wc_str(), text.length() * sizeof(wchar_t))) {
      SendEventAside(code, text);
      return;
    }
    SendKeptEvent(code);
  }
  void SendKeptEvent(int32_t code) {
    sendingEvent = true;
    keptEvent.code = code;
    eventListener->OnBatchEvent(keptEvent);
    sendingEvent = false;
  }
  // SendEvent's rarer ways, out of the way of a loop's calls: an event while another is told gets one of
  // its own, and a text other than the last is kept first.
  [[gnu::noinline]] void SendEventAside(int32_t code, const wxString& text);
  // SubroutineFinished with no call to return to.
  [[gnu::cold]] [[gnu::noinline]] cNode* FinishedWithoutCall();
  // The name that event 10 carries for the copy: a reference, so that the event of every call copies no
  // name. Inline in subroutinenodes.h.
  static inline const wxString& NameOf(const cNode* copy);
  // An empty name, for a copy that is no subroutine.
  static const wxString& NoName();
  cBatchEvent keptEvent;
  bool sendingEvent = false;
  // Run and GetNextLineNr by walking the tree, apart from the tables' way so that it costs them nothing.
  [[gnu::noinline]] bool StepTree();
  [[gnu::noinline]] int32_t SearchTree();
  // Reports a search asked for before the last one's run, out of the search's way; 0, the line to return.
  [[gnu::cold]] [[gnu::noinline]] int32_t SearchedInWrongState();
  // Reports a line search that gave up, out of the search loop's way; 0, the line to return.
  [[gnu::cold]] [[gnu::noinline]] int32_t SearchedTooFar();
  // Takes back the innermost copy, re-armed and idle, so that the next call of its subroutine need not copy
  // the tree again; the copy leaves the stack either way. Inline in subroutinenodes.h.
  inline void PopSubroutineCopy();
};
