#include "batch/runcontext.h"

#include "batch/linetable.h"
#include "batch/subroutinenodes.h"
#include "core/tools/traceline.h"

#include <ostream>
#include <utility>

void cBatchRunContext::SettleTable() { unsettled->Settle(*this); }

bool cBatchRunContext::Check(const cNodePointer& mainTree) {
  Settle();
  known.Drop();
  root = mainTree;
  lastVisited = nullptr;
  if (!root) return false;
  root->SetDepth();
  for (auto& [name, subroutine] : subroutines) {
    subroutine->SetDepth();
    if (!subroutine->Check(*this)) return false;
  }
  if (!root->Check(*this)) return false;
  state = stateChecked;
  return true;
}

void cBatchRunContext::Reset() {
  Settle();
  known.Drop();
  state = stateStopped;
  current = root.Get();
  callStack.clear();
  subroutineStack.clear();
  for (auto& [name, subroutine] : subroutines)
    if (subroutine) subroutine->SetDoneRecursive(false);
  if (root) root->SetDoneRecursive(false);
  lastVisited = nullptr;
}

bool cBatchRunContext::RunAsked() {
  Settle();
  if (state != stateRunAllowed || current == nullptr) return false;
  bool offered = known.stage == KnownStep::eStage::run;
  known.Drop();
  if (offered && OfferHolds() && known.run(*known.table, *this, known.step)) {
    state = stateStopped;
    return true;
  }
  return RunWithoutOffer();
}

bool cBatchRunContext::RunWithoutOffer() {
  // A table's step that ended the program leaves no node.
  if (lineTables && current != nullptr) {
    if (cLineTable* table = cLineTable::At(current); table != nullptr && table->Run(*this)) {
      state = stateStopped;
      return true;
    }
  }
  return StepTree();
}

bool cBatchRunContext::StepTree() {
  // Nodes see themselves as current while they step, since Step names the next node in current.
  for (bool goOn = true; goOn && current != nullptr;) {
    switch (current->Kind()) {
      // The two commonest nodes, stepped as their Step would, without a virtual call.
      case eNodeKind::LineEnd:
        current->done = true;
        current = current->parent;
        goOn = false;
        break;
      case eNodeKind::Block: goOn = static_cast<cInnerNode*>(current)->StepChildren(*this, current); break;
      default: goOn = current->Step(*this, current);
    }
  }
  state = stateStopped;
  return current != nullptr;
}

int32_t cBatchRunContext::SearchAsked() {
  // The search from a call that a table has stepped into reads no state that a table keeps aside.
  if (known.stage != KnownStep::eStage::callSearch || state != stateStopped || !OfferHolds()) Settle();
  if (state != stateStopped) return SearchedInWrongState();
  if (known.stage != KnownStep::eStage::none) {
    if (known.stage != KnownStep::eStage::run && OfferHolds()) {
      if (known.stage == KnownStep::eStage::callSearch) {
        // A call stepped into: its search prepares the call and offers the run that starts it.
        known.Drop();
        if (int32_t line = known.table->PredictCall(*this); line >= 0) {
          state = stateRunAllowed;
          return line;
        }
        Settle();
        return SearchTree();
      }
      known.stage = KnownStep::eStage::run;
      lastVisited = known.lastVisited;
      state = stateRunAllowed;
      return known.line;
    }
    known.Drop();
  }
  if (lineTables && current != nullptr) {
    if (cLineTable* table = cLineTable::At(current)) {
      int32_t line = table->Predict(*this);
      if (line >= 0) {
        state = stateRunAllowed;
        return line;
      }
    }
  }
  return SearchTree();
}

int32_t cBatchRunContext::SearchTree() {
  cNode* n = current;
  int32_t visited = 0;
  size_t unwound = 0;
  auto searchedTooFar = [&visited](int32_t visits) {
    return (visited += visits) > maxSearchNodes;
  };
  // The shortcut being taken down: it starts at the first node of a way through nodes that search by the
  // tree alone and ends before the next node that does not.
  cInnerNode::SearchShortcut* recording = nullptr;
  int32_t recordingFrom = 0;
  auto endRecording = [this, &recording, &recordingFrom, &visited](cNode* to) {
    recording->to = to;
    recording->last = lastVisited;
    recording->visits = visited - recordingFrom;
    recording = nullptr;
  };
  for (;;) {
    while (n != nullptr) {
      auto inner = AsInner(n);
      if (inner == nullptr || inner->SearchesByState()) {
        // A plain leaf searches by the tree as well; a line end or a node that searches by state ends a way.
        if (recording != nullptr && (inner != nullptr || n->Kind() == eNodeKind::LineEnd)) endRecording(n);
      } else if (lastVisited != nullptr) {
        bool fromParent = lastVisited == n->parent;
        // Only where a way starts are shortcuts made; further on, a node's own are taken if it has them.
        cInnerNode::SearchShortcuts* shortcuts = nullptr;
        if (fromParent || lastVisited->parent == n) shortcuts = inner->Shortcuts(recording == nullptr);
        if (shortcuts != nullptr) {
          cInnerNode::SearchShortcut& shortcut = fromParent ? shortcuts->down : shortcuts->up;
          if (shortcut.visits >= 0 && (fromParent || shortcuts->upFrom == lastVisited)) {
            if (searchedTooFar(shortcut.visits)) return SearchedTooFar();
            lastVisited = shortcut.last;
            n = shortcut.to;
            continue;
          }
          if (recording == nullptr) {
            recording = &shortcut;
            recording->visits = -1;
            if (!fromParent) shortcuts->upFrom = lastVisited;
            recordingFrom = visited;
          }
        }
      }
      if (searchedTooFar(1)) return SearchedTooFar();
      if (auto lineEnd = AsLineEnd(n)) {
        lastVisited = n;
        state = stateRunAllowed;
        return lineEnd->lineNr;
      }
      if (inner != nullptr && inner->IsPlainExpression() && (lastVisited == nullptr || lastVisited->parent != n)) {
        // Walking through it would find no line end and come back here.
        if (searchedTooFar(inner->PlainSearchVisits() - 1)) return SearchedTooFar();
        lastVisited = n;
        n = n->parent;
        continue;
      }
      if (cNode* predicted = n->NextNode(*this)) {
        lastVisited = n;
        n = predicted;
        continue;
      }
      if (inner != nullptr && !inner->children.empty()) {
        auto& children = inner->children;
        size_t k = children.size();
        if (lastVisited != nullptr && lastVisited->parent == n) {
          auto i = static_cast<size_t>(lastVisited->indexInParent);
          if (i < children.size() && children[i].Get() == lastVisited) k = i;
        }
        // Coming down from the parent, the search is no child's return (a tree has no cycles).
        if (k == children.size() && !(lastVisited != nullptr && lastVisited == n->parent)) {
          k = 0;
          while (k < children.size() && children[k].Get() != lastVisited) ++k;
        }
        lastVisited = n;
        if (k == children.size())
          n = children.front().Get();
        else
          n = k + 1 < children.size() ? children[k + 1].Get() : inner->parent;
        continue;
      }
      lastVisited = n;
      n = n->parent;
    }
    if (recording != nullptr) endRecording(nullptr);
    if (unwound >= callStack.size() || AsSubroutine(lastVisited) == nullptr) break;
    ++unwound;
    const auto& entry = callStack[callStack.size() - unwound];
    n = entry.first;
    lastVisited = entry.second;
  }
  state = stateRunAllowed;
  return 0;
}

int32_t cBatchRunContext::SearchedInWrongState() {
  ReportError("GetNextLineNr called in wrong state");
  return 0;
}

int32_t cBatchRunContext::SearchedTooFar() {
  // Zero is the engine's normal end, so the failure must be told before it is returned.
  ReportError(wxString::Format("No next line found within %d nodes; the program stops", maxSearchNodes));
  return 0;
}

void cBatchRunContext::DumpState() const { DumpState(TraceStream()); }

void cBatchRunContext::DumpState(std::ostream& out) const {
  // Writing the kept state back changes nothing that the dump or any step could tell.
  const_cast<cBatchRunContext&>(*this).Settle();
  for (const auto& [name, subroutine] : subroutines) {
    out << "----" << name.utf8_string() << "----" << std::endl;
    if (subroutine)
      subroutine->Dump(out) << std::endl;
    else
      out << "NULL" << std::endl;
  }
  out << root << std::endl;
  out << "Subroutine stack:" << std::endl;
  for (const auto& entry : subroutineStack) {
    if (auto subroutine = AsSubroutine(entry.Get())) out << subroutine->name.utf8_string() << std::endl;
    out << entry << std::endl;
  }
}

void cBatchRunContext::SendEventAside(int32_t code, const wxString& text) {
  if (sendingEvent) {
    cBatchEvent event{code, text};
    eventListener->OnBatchEvent(event);
    return;
  }
  keptEvent.text = text;
  SendKeptEvent(code);
}

const wxString& cBatchRunContext::NoName() {
  static const wxString none;
  return none;
}

void cBatchRunContext::ReportError(const wxString& text) { SendEvent(cBatchEvent::error, text); }

void cBatchRunContext::ReportMessage(const wxString& text) { SendEvent(cBatchEvent::message, text); }

bool cBatchRunContext::AddSubroutine(const wxString& name, const cNodePointer& subroutine) {
  if (subroutines.count(name) > 0) return false;
  if (AsSubroutine(subroutine.Get()) == nullptr) {
    ReportError("Root of subroutine is not a SubroutineNode");
    return false;
  }
  subroutines.emplace(name, subroutine);
  return true;
}

bool cBatchRunContext::CheckSubroutineParameters(const wxString& name, size_t count) {
  auto it = subroutines.find(name);
  if (it == subroutines.end()) return false;
  auto subroutine = AsSubroutine(it->second.Get());
  if (subroutine == nullptr) return false;
  if (count == subroutine->parameters.size()) return true;
  ReportMessage("Parameter count for subroutine " + name + " does not match");
  return false;
}

cNode* cBatchRunContext::PushSubroutine(const wxString& name, cSubroutineNode*& target) {
  if (target == nullptr) {
    auto it = subroutines.find(name);
    if (it == subroutines.end()) {
      ReportError("Did not find subroutine " + name);
      return nullptr;
    }
    target = AsSubroutine(it->second.Get());
    // AddSubroutine registers nothing else.
    if (target == nullptr) return nullptr;
  }
  if (subroutineStack.size() >= maxCallDepth) {
    ReportError(
        wxString::Format("Subroutine calls nested deeper than %zu in %s; the program stops", maxCallDepth, name));
    return nullptr;
  }
  auto& spares = target->spareCopies;
  if (!spares.empty()) return TakeKeptCopy(spares, name);
  subroutineStack.push_back(cNodePointer(target->Clone()));
  if (subroutineStack.size() == 1) SendEvent(cBatchEvent::subroutineStarted, name);
  return subroutineStack.back().Get();
}

cNode* cBatchRunContext::FinishedWithoutCall() {
  ReportError("Subroutine finished called, but subroutine stack empty");
  return nullptr;
}

bool cBatchRunContext::DropPreparedSubroutine(const cNode* copy) {
  if (subroutineStack.empty() || subroutineStack.back().Get() != copy) return false;
  if (subroutineStack.size() == 1) SendEvent(cBatchEvent::subroutineFinished, NameOf(copy));
  PopSubroutineCopy();
  return true;
}
