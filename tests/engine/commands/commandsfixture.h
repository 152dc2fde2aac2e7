// The harness of the object-command tests: a real engine with the process's command table installed, a
// program compiled from one text, and a subscriber that records what the commands post.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "batch/batchparser.h"
#include "core/busfakes.h"
#include "core/channels.h"
#include "engine/commands/objectcommands.h"
#include "engine/run/batchengine.h"
#include "engine/run/globalvalues.h"
#include "tests/engine/run/enginefixture.h"

namespace commandtest {

class CommandsTest : public bustest::BusTest {
 protected:
  CommandsTest() {
    InstallObjectCommands();
    GlobalNumbers().clear();
    GlobalTexts().clear();
    AliasTable().Clear();
    int channels[kChannelCount];
    for (int i = 0; i < kChannelCount; ++i) channels[i] = i;
    posted.Subscribe(kChannelCount, channels, cc_None, false);
  }
  ~CommandsTest() override {
    posted.Unsubscribe();
    engine.reset();
    AliasTable().Clear();
    cBatchEngine::InstallObjectCommands(nullptr);
  }

  // A new engine with the program's lines, compiled; the recorder holds what the check said.
  cBatchEngine& NewEngine(const std::string& source, eCommandLineSource from = eCommandLineSource::Batch) {
    engine = std::make_unique<cBatchEngine>(true, from);
    engine->AddEventListener(&recorder);
    engine->SetSourceLines(enginetest::Lines(source));
    recorder.Take();
    return *engine;
  }
  // "" when the one-line program compiles, else the message of the check (without the line prefix the engine
  // adds, when the engine adds one).
  std::string CheckMessage(const std::string& statement, eCommandLineSource from = eCommandLineSource::Batch) {
    NewEngine(statement, from);
    return CompileMessage();
  }
  // The same for the engine as it is.
  std::string CompileMessage() {
    if (engine->Compile()) return "";
    for (const std::string& event : recorder.Take()) {
      const size_t colon = event.find(':');
      if (colon != std::string::npos) return event.substr(colon + 1);
    }
    return "(no message)";
  }
  // Compiles and steps the program line by line until it has run through; what was posted meanwhile. A step
  // of an engine that has stopped would compile and run the program again.
  std::vector<std::string> Run(const std::string& source, eCommandLineSource from = eCommandLineSource::Batch) {
    NewEngine(source, from);
    log.clear();
    const size_t lines = engine->GetSourceLines().size();
    for (size_t i = 0; i < lines + 1; ++i) {
      engine->Step();
      if (engine->GetState() == eEngineState::Idle) break;
    }
    return log;
  }
  // A number variable of the compiled program.
  std::string Var(const std::string& name) const {
    return engine->Program()->variables.GetStoredValue(wxString::FromUTF8(name)).Format().utf8_string();
  }

  std::vector<std::string> log;
  bustest::RecordingProcessor posted{"bus", log};
  enginetest::Recorder recorder;
  std::unique_ptr<cBatchEngine> engine;
};

}  // namespace commandtest
