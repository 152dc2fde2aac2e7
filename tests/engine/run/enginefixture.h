// The headless harness of the engine tests: a clock and a stopwatch set by hand, a listener that records every
// event as "code:text", owners that record what they are asked, and an engine whose "Test." object commands
// let a program enter the waits and fail a statement.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "batch/batchclock.h"
#include "batch/batchparser.h"
#include "core/busfakes.h"
#include "engine/run/batchengine.h"

namespace enginetest {

// NowMs as set; the local fields from the system's zone data for the instant, as TZ says.
class ManualClock : public cBatchClock {
 public:
  int64_t NowMs() const override { return now; }
  int64_t now = 1'700'000'000'000;
};

class Recorder : public cBatchEventListener {
 public:
  void OnBatchEvent(cBatchEvent& event) override {
    events.push_back(std::to_string(event.code) + (event.text.empty() ? "" : ":" + event.text.utf8_string()));
    if (onEvent) onEvent(event);
  }
  void OnBatchInteraction(cBatchInteraction&) override { events.push_back("interaction"); }
  // The events since the last call.
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(events);
    return taken;
  }
  std::vector<std::string> events;
  std::function<void(cBatchEvent&)> onEvent;
};

// Writes into the recorder's list, so that a test sees the owners' calls in order with the events.
class Owner : public cBatchEngineEventListener {
 public:
  explicit Owner(std::vector<std::string>& log) : log(log) {}
  void OnBatchHalted() override { log.push_back("halted"); }
  void OnBatchInteraction(cBatchInteraction& interaction) override {
    log.push_back("ask " + std::to_string(interaction.kind) + (timerOn && timerOn() ? " timer on" : " timer off"));
    if (interaction.kind == cBatchInteraction::inputYesNo)
      static_cast<cBatchInteractionSingleParameterOneReturn<wxString, int32_t>&>(interaction).answer = yesNo;
    if (interaction.kind == cBatchInteraction::inputVar)
      static_cast<cBatchInteractionInputVar&>(interaction).result = input;
  }
  std::vector<std::string>& log;
  std::function<bool()> timerOn;
  int32_t yesNo = 1;
  cNumber input{425, 2};
};

// Accepts the object commands "Test.WaitNumber" and "Test.WaitText" (wait for the global of the first
// parameter's text), "Test.Call" (the alias call set in alias, with the evaluated parameters) and
// "Test.WaitDriver", "Test.Error" (a run-time error with the text of the first parameter), and
// "Test.Fail", whose statement fails, and "Test.Hook" (calls hook, when set, in the statement); every other
// one goes to the engine's own check.
class TestEngine : public cBatchEngine {
 public:
  using cBatchEngine::cBatchEngine;
  int32_t CheckCommand(const wxString& nameSpace, const wxString& command, cCommandNode& node) override {
    if (nameSpace == "Test") return cBatchCommandHandler::accepted;
    return cBatchEngine::CheckCommand(nameSpace, command, node);
  }
  void ExecuteCommand(const wxString&, const wxString& command, cCommandNode& node) override {
    std::vector<cValuePointer> values = node.EvaluateParameters();
    if (command == "WaitNumber" || command == "WaitText") WaitForGlobal(ValueText(values), command == "WaitText");
    if (command == "Call") CallAlias(alias, values);
    if (command == "WaitDriver") WaitForDriver();
    // Cuts the statement off from the rest of the tree, so that running it fails.
    if (command == "Fail") node.parent = nullptr;
    if (command == "Error") Program()->runContext.ReportError(ValueText(values));
    if (command == "Hook" && hook) hook();
  }
  static wxString ValueText(const std::vector<cValuePointer>& values) {
    const cVTText* text = values.empty() ? nullptr : AsText(values[0].Get());
    return text != nullptr ? text->GetText() : wxString();
  }
  cAliasPointer alias;
  std::function<void()> hook;
};

// Source lines from one text, a line per "\n".
inline wxArrayString Lines(const std::string& text) {
  wxArrayString lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.Add(wxString::FromUTF8(text.substr(start, end - start)));
    start = end + 1;
  }
  return lines;
}

inline std::string StateName(eEngineState state) {
  static const char* const names[] = {"LoadFailed", "Paused", "Running", "Delaying", "Failed",
                                      "PausedInDelay", "Idle", "Waiting", "Halted"};
  return names[static_cast<int>(state)];
}

class EngineTest : public bustest::BusTest {
 protected:
  EngineTest() {
    SetBatchClock(&clock);
    cBatchEngine::SetStopwatchClock([this] { return stopwatchUs; });
    GlobalNumbers().clear();
    GlobalTexts().clear();
  }
  ~EngineTest() override {
    engine.reset();
    cBatchEngine::SetStopwatchClock(nullptr);
    SetBatchClock(nullptr);
  }
  // A new engine with the program, the recorder and the owner attached.
  TestEngine& NewEngine(const std::string& source, eCommandLineSource from = eCommandLineSource::Batch) {
    engine = std::make_unique<TestEngine>(true, from);
    engine->AddEventListener(&recorder);
    engine->AddEngineEventListener(&owner);
    owner.timerOn = [this] { return engine->IsEnabled(); };
    engine->SetSourceLines(Lines(source));
    recorder.Take();
    return *engine;
  }
  std::string State() const { return StateName(engine->GetState()); }
  // A number variable of the compiled program.
  std::string Var(const std::string& name) const {
    return engine->Program()->variables.GetStoredValue(wxString::FromUTF8(name)).Format().utf8_string();
  }
  void Tick(int times = 1) {
    for (int i = 0; i < times; ++i) engine->OnFastTick();
  }

  ManualClock clock;
  int64_t stopwatchUs = 0;
  Recorder recorder;
  Owner owner{recorder.events};
  std::unique_ptr<TestEngine> engine;
};

}  // namespace enginetest
