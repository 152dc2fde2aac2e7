// Builds batch syntax trees in memory the way the parser's actions shape them, and drives them the way the
// engine does: Reset, GetNextLineNr, then Run/GetNextLineNr pairs, recording every line, event, interaction
// and command in one trace.
#pragma once
#include "batch/actionnode.h"
#include "batch/assignnodes.h"
#include "batch/batchclock.h"
#include "batch/commandnode.h"
#include "batch/condnode.h"
#include "batch/expressionnodes.h"
#include "batch/runcontext.h"
#include "batch/subroutinenodes.h"
#include "batch/switchnodes.h"
#include "batch/variables.h"

#include <cstdlib>
#include <ctime>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace batchtest {

using Nodes = std::vector<cNodePointer>;

inline std::string Text(const wxString& s) { return s.utf8_string(); }

class TreeBuilder {
 public:
  explicit TreeBuilder(cVariables& scope, cBatchRunContext& context) : scope(scope), context(context) {}

  cNodePointer Leaf(cVTBase* value) {
    cNodePointer leaf(new cNode());
    if (value != nullptr) leaf->value = cValuePointer(value);
    return leaf;
  }
  cNodePointer Empty() { return Leaf(nullptr); }
  cNodePointer Num(int32_t scaled, int32_t decimals = 0) { return Leaf(new cVTNumber(cNumber(scaled, decimals))); }
  cNodePointer NoValue() { return Leaf(new cVTNumber(cNumber::None())); }
  cNodePointer Time(const char* literal) { return Leaf(new cVTNumber(literal, true)); }
  cValuePointer VarValue(const char* name) {
    cValuePointer var(new cVTVar(name, &scope));
    scope.DeclareVariable(var);
    return var;
  }
  // A declared batch variable.
  cNodePointer Var(const char* name) { return Own(VarValue(name)); }
  cNodePointer StrVar(const char* name) {
    cValuePointer var(new cVTStringVar(name, &scope));
    scope.DeclareStringVariable(var);
    return Own(var);
  }
  cNodePointer Piece(const char* text) { return Leaf(new cVTText(wxString::FromUTF8(text), cVTText::kindLiteral)); }
  // A quoted text: a plain piece, or parts given as nodes.
  cNodePointer Str(const char* text) { return Str({Piece(text)}); }
  cNodePointer Str(const Nodes& parts) { return Inner(new cStringNode(), parts); }
  cNodePointer StrOp(const cNodePointer& a, const cNodePointer& b) { return Inner(new cStringOpNode(), {a, b}); }
  // Built as the parser does: folded when both operands are literals.
  cNodePointer Bin(int32_t op, const cNodePointer& a, const cNodePointer& b) {
    cBinOpNode node(op);
    if (cNodePointer folded = FoldBinaryOperation(node, a, b)) return folded;
    return Inner(new cBinOpNode(op), {a, b});
  }
  cNodePointer Un(int32_t op, const cNodePointer& a) {
    cUnOpNode node(op);
    if (cNodePointer folded = FoldUnaryOperation(node, a)) return folded;
    return Inner(new cUnOpNode(op), {a});
  }
  cNodePointer End(int32_t line) { return cNodePointer(new cLineEndNode(line)); }
  cNodePointer Container(const Nodes& children) { return Inner(new cInnerNode(), children); }
  // A statement line [statement, line end].
  cNodePointer Line(int32_t line, const cNodePointer& statement) { return Container({statement, End(line)}); }
  cNodePointer Block(const Nodes& lines) { return Container(lines); }
  cNodePointer Assign(const char* name, const cNodePointer& expression) {
    return Inner(new cAssignNode(VarValue(name)), {expression});
  }
  cNodePointer StrAssign(const char* name, const cNodePointer& expression) {
    cValuePointer var(new cVTStringVar(name, &scope));
    scope.DeclareStringVariable(var);
    return Inner(new cStringAssignNode(var), {expression});
  }
  cNodePointer If(const cNodePointer& condition, int32_t line, const cNodePointer& body,
                  const cNodePointer& elsePart = {}) {
    return Inner(new cCondNode(cCondNode::kindIf), {condition, End(line), Body(body), elsePart});
  }
  cNodePointer While(const cNodePointer& condition, int32_t line, const cNodePointer& body) {
    return Inner(new cCondNode(cCondNode::kindWhile), {condition, End(line), Body(body)});
  }
  // "do" ... "until condition": the until line carries the condition.
  cNodePointer DoUntil(const cNodePointer& body, const cNodePointer& condition, int32_t untilLine) {
    return Inner(new cCondNode(cCondNode::kindDo), {condition, End(untilLine), Body(body)});
  }
  cNodePointer Wait(const cNodePointer& condition, int32_t line) {
    return Inner(new cCondNode(cCondNode::kindWait), {Inner(new cUnOpNode('!'), {condition}), End(line), Empty()});
  }
  // for $name = from to|downto limit [step s]: start, step assignment, test, line end, body, unfolded.
  cNodePointer For(const char* name, const cNodePointer& from, const cNodePointer& limit, int32_t line,
                   const cNodePointer& body, const cNodePointer& step = {}, bool downto = false) {
    cValuePointer var = VarValue(name);
    auto node = new cForNode();
    cNodePointer result(node);
    node->AddChild(Inner(new cAssignNode(var), {from}));
    cNodePointer increment = Inner(new cBinOpNode(downto ? '-' : '+'), {Own(var->Clone()), step ? step : Num(1)});
    node->AddChild(Inner(new cAssignNode(var->Clone()), {increment}));
    node->AddChild(
        Inner(new cBinOpNode(downto ? batchop::greaterOrEqual : batchop::lessOrEqual), {Own(var->Clone()), limit}));
    node->AddChild(End(line));
    node->AddChild(Body(body));
    return result;
  }
  cNodePointer Gosub(const char* name, const Nodes& arguments, int32_t line) {
    Nodes children = arguments;
    children.push_back(End(line));
    return Inner(new cGosubNode(name), children);
  }
  cNodePointer Action(int32_t kind, const Nodes& operands = {}) { return Inner(new cActionNode(kind), operands); }
  cNodePointer Command(const char* nameSpace, const char* command, const Nodes& parameters) {
    return Inner(new cCommandNode(nameSpace, command), parameters);
  }
  struct Case {
    Nodes times;
    int32_t line;
    cNodePointer block;
  };
  cNodePointer FromToStep(const cNodePointer& t1, const cNodePointer& t2, const cNodePointer& s) {
    return Inner(new cFromToStepNode(), {t1, t2, s});
  }
  cNodePointer Switch(int32_t line, const std::vector<Case>& cases) {
    auto node = new cSwitchNode();
    cNodePointer result(node);
    node->AddChild(End(line));
    for (const auto& c : cases) {
      node->AddCase(Inner(new cCaseNode(), c.times));
      node->AddChild(End(c.line));
      node->AddChild(Body(c.block));
    }
    return result;
  }
  // Registers "name: params / local locals / body / return" with the run context.
  bool Sub(const char* name, std::initializer_list<const char*> params, std::initializer_list<const char*> locals,
           int32_t headLine, const cNodePointer& body) {
    auto node = new cSubroutineNode(name);
    cNodePointer result(node);
    node->AddChild(End(headLine));
    for (const char* p : params) node->AddParameter(cValuePointer(new cVTVar(p, &scope)));
    for (const char* l : locals) node->AddLocalVariable(cValuePointer(new cVTVar(l, &scope)));
    node->AddChild(body);
    return context.AddSubroutine(name, result);
  }

  cVariables& scope;
  cBatchRunContext& context;

 private:
  cNodePointer Own(const cValuePointer& value) {
    cNodePointer leaf(new cNode());
    leaf->value = value;
    return leaf;
  }
  cNodePointer Inner(cInnerNode* node, const Nodes& children) {
    cNodePointer result(node);
    for (const auto& child : children) node->AddChild(child);
    return result;
  }
  // An absent body position holds an empty node, as the parser leaves it.
  cNodePointer Body(const cNodePointer& body) { return body ? body : Empty(); }
};

// Records events and interactions into the trace; answers questions from scripted queues.
class RecordingListener : public cBatchEventListener {
 public:
  explicit RecordingListener(std::vector<std::string>& trace) : trace(trace) {}
  void OnBatchEvent(cBatchEvent& event) override {
    trace.push_back("[" + std::to_string(event.code) + ":" + Text(event.text) + "]");
  }
  void OnBatchInteraction(cBatchInteraction& interaction) override {
    std::string detail;
    using NumberRequest = cBatchInteractionSingleParameterNoReturn<cNumber>;
    if (auto n = dynamic_cast<NumberRequest*>(&interaction)) detail = ":" + Text(n->parameter.Format());
    if (auto ms = dynamic_cast<cBatchInteractionSingleParameterNoReturn<unsigned int>*>(&interaction))
      detail = ":" + std::to_string(ms->parameter);
    if (auto text = dynamic_cast<cBatchInteractionSingleParameterNoReturn<wxString>*>(&interaction))
      detail = ":" + Text(text->parameter);
    if (auto yn = dynamic_cast<cBatchInteractionSingleParameterOneReturn<wxString, int32_t>*>(&interaction)) {
      detail = ":" + Text(yn->parameter);
      if (!yesNo.empty()) {
        yn->answer = yesNo.front();
        yesNo.pop_front();
      }
    }
    if (auto input = dynamic_cast<cBatchInteractionInputVar*>(&interaction)) {
      detail = ":" + Text(input->lowerBound.Format()) + ".." + Text(input->upperBound.Format()) + " init " +
               Text(input->initialValue.Format()) + " " + Text(input->prompt);
      if (!numbers.empty()) {
        input->result = numbers.front();
        numbers.pop_front();
      }
    }
    trace.push_back("<" + std::to_string(interaction.kind) + detail + ">");
  }

  std::vector<std::string>& trace;
  std::deque<int32_t> yesNo;    // answers for kind 1
  std::deque<cNumber> numbers;  // results for kind 2
};

// Records each execution with its parameters as the handler would read them.
class RecordingHandler : public cBatchCommandHandler {
 public:
  explicit RecordingHandler(std::vector<std::string>& trace) : trace(trace) {}
  int32_t CheckCommand(const wxString&, const wxString&, cCommandNode&) override { return accepted; }
  void ExecuteCommand(const wxString& nameSpace, const wxString& command, cCommandNode& node) override {
    std::string entry = "{" + Text(nameSpace) + "." + Text(command);
    for (int32_t kind : node.GetParameterKinds()) entry += " k" + std::to_string(kind);
    for (const auto& p : node.EvaluateParameters()) {
      std::ostringstream out;
      p.Print(out);
      entry += " " + out.str();
    }
    trace.push_back(entry + "}");
  }
  std::vector<std::string>& trace;
};

// A fixed instant in place of the system clock; local time is the zone the test sets (UTC by default).
class FixedClock : public cBatchClock {
 public:
  explicit FixedClock(int64_t ms) : ms(ms) {}
  int64_t NowMs() const override { return ms; }
  int64_t ms;
};

// While it lives, local time is UTC (so that an instant of 1970-01-01 is its own time of day) and the clock is
// the batch clock; afterwards the batch clock is the system's again and TZ what it was.
class UtcBatchClock {
 public:
  explicit UtcBatchClock(const cBatchClock& clock) {
    if (const char* tz = std::getenv("TZ")) savedTz = tz;
    setenv("TZ", "UTC", 1);
    tzset();
    SetBatchClock(&clock);
  }
  ~UtcBatchClock() {
    SetBatchClock(nullptr);
    if (savedTz)
      setenv("TZ", savedTz->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  UtcBatchClock(const UtcBatchClock&) = delete;
  UtcBatchClock& operator=(const UtcBatchClock&) = delete;

 private:
  std::optional<std::string> savedTz;
};

// One program over the real cVariables, with the recording listener and handler.
class Driver {
 public:
  Driver() : listener(trace), handler(trace), build(scope, context) {
    context.eventListener = &listener;
    context.commandHandler = &handler;
  }

  // Checks, resets and runs up to maxRuns Run/GetNextLineNr pairs; the trace gets each predicted line.
  bool Start(const cNodePointer& root) {
    if (!context.Check(root)) return false;
    context.Reset();
    Predict();
    return true;
  }
  int32_t Predict() {
    line = context.GetNextLineNr();
    trace.push_back(std::to_string(line));
    return line;
  }
  // Run/GetNextLineNr pairs until the line search answers 0, a Run answers false, or maxRuns.
  int RunToEnd(int maxRuns = 1000) {
    int runs = 0;
    while (line != 0 && runs < maxRuns) {
      ++runs;
      if (!context.Run()) {
        trace.push_back("run false");
        break;
      }
      Predict();
    }
    return runs;
  }
  std::string Trace() const {
    std::string all;
    for (const auto& t : trace) all += (all.empty() ? "" : " ") + t;
    return all;
  }
  std::string Value(const char* name) { return Text(scope.GetNumericValue(cVTVar(name, &scope)).Format()); }

  std::vector<std::string> trace;
  cVariables scope;
  cBatchRunContext context;
  RecordingListener listener;
  RecordingHandler handler;
  TreeBuilder build;
  int32_t line = 0;
};

}  // namespace batchtest
