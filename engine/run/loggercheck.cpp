/*
 * Hands a compiler to a worker thread and brings its outcome back to the caller's callback as an
 * event of the application. Each worker shares a finished flag with its thread, and Start uses it
 * to clear away ended threads before it adds another.
 */
#include "engine/run/loggercheck.h"

#include <wx/app.h>

cLoggerOutcome CompileForLogger(cLoggerCompiler& compiler) {
  cLoggerOutcome outcome;
  outcome.result = compiler.Compile();
  outcome.errorLine = compiler.ErrorLine();
  outcome.errorText = compiler.ErrorText();
  outcome.instructions = compiler.InstructionCount();
  outcome.strings = compiler.StringCount();
  outcome.warnings = compiler.Warnings();
  return outcome;
}

cLoggerChecks::~cLoggerChecks() {
  // A std::thread destroyed while still joinable ends the process, so each one is joined, finished
  // or not.
  for (cWorker& worker : workers) worker.thread.join();
}

void cLoggerChecks::Start(std::unique_ptr<cLoggerCompiler> compiler, cDone done) {
  JoinFinished();
  // The application object of the window-free kind: this library links no windows.
  if (wxAppConsole::GetInstance() == nullptr) {
    done(CompileForLogger(*compiler));
    return;
  }
  auto finished = std::make_shared<std::atomic<bool>>(false);
  std::weak_ptr<int> owner = alive;
  std::thread thread([compiler = std::move(compiler), done = std::move(done), owner, finished]() mutable {
    const cLoggerOutcome outcome = CompileForLogger(*compiler);
    wxAppConsole::GetInstance()->CallAfter([owner, done, outcome] {
      if (!owner.expired()) done(outcome);
    });
    // Dropped once the outcome is on its way, here, where its compile ran.
    compiler.reset();
    // Set last, so that the join in JoinFinished has next to nothing to wait for.
    finished->store(true);
  });
  workers.push_back({std::move(thread), std::move(finished)});
}

void cLoggerChecks::JoinFinished() {
  for (auto it = workers.begin(); it != workers.end();) {
    if (!it->finished->load()) {
      ++it;
      continue;
    }
    it->thread.join();
    it = workers.erase(it);
  }
}
