// Compiles batch source the way the engine does (build the object, Parse once, judge by errorLine, Reset,
// GetNextLineNr) and drives the program like the engine's timer, recording lines, events and commands.
#pragma once
#include "batch/batchparser.h"
#include "tests/batch/treebuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace batchtest {

// Answers CheckCommand from a fixed code and records what it was asked.
class FakeHandler : public RecordingHandler {
 public:
  using RecordingHandler::RecordingHandler;
  int32_t CheckCommand(const wxString& nameSpace, const wxString& command, cCommandNode& node) override {
    std::string entry = "check " + Text(nameSpace) + "." + Text(command);
    for (int32_t kind : node.GetParameterKinds()) entry += " k" + std::to_string(kind);
    checks.push_back(entry);
    return answer;
  }
  int32_t answer = accepted;
  std::vector<std::string> checks;
};

struct Compiled {
  std::unique_ptr<cBatchParser> program;
  int32_t result = -1;  // what Parse answered
  std::string stderrText;
  std::string stdoutText;
};

// Builds the program object over the source lines (each ended with a line end when asked) and parses once.
inline Compiled Compile(const std::string& source, cBatchCommandHandler* handler = nullptr,
                        cBatchEventListener* listener = nullptr) {
  Compiled c;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  c.program = std::make_unique<cBatchParser>(wxString::FromUTF8(source), handler, listener);
  c.result = c.program->Parse();
  c.stdoutText = testing::internal::GetCapturedStdout();
  c.stderrText = testing::internal::GetCapturedStderr();
  return c;
}

// The tree as the interpreter holds it: the root, then every subroutine in name order.
inline std::string Dump(const cBatchParser& program) {
  std::ostringstream out;
  out << program.runContext.root;
  for (const auto& [name, subroutine] : program.runContext.subroutines) out << subroutine;
  return out.str();
}

// The engine's side of a compiled program: Reset, then GetNextLineNr before every Run.
class SourceDriver {
 public:
  SourceDriver() : listener(trace), handler(trace) {}

  // False, with the error in the trace, when the compile fails.
  bool Start(const std::string& source) {
    compiled = Compile(source, &handler, &listener);
    cBatchParser& p = *compiled.program;
    if (p.errorLine != -1) {
      trace.push_back("error " + std::to_string(p.errorLine) + ": " + Text(p.errorText));
      return false;
    }
    p.Reset();
    Predict();
    return line != 0;
  }
  int32_t Predict() {
    line = compiled.program->runContext.GetNextLineNr();
    trace.push_back(std::to_string(line));
    return line;
  }
  void RunToEnd(int maxRuns = 1000) {
    for (int runs = 0; line != 0 && runs < maxRuns; ++runs) {
      if (!compiled.program->runContext.Run()) {
        trace.push_back("run false");
        break;
      }
      Predict();
    }
  }
  std::string Trace() const {
    std::string all;
    for (const auto& t : trace) all += (all.empty() ? "" : " ") + t;
    return all;
  }
  std::string Value(const char* name) {
    cVariables& scope = compiled.program->variables;
    return Text(scope.GetNumericValue(cVTVar(name, &scope)).Format());
  }

  std::vector<std::string> trace;
  RecordingListener listener;
  FakeHandler handler;
  Compiled compiled;
  int32_t line = 0;
};

}  // namespace batchtest
