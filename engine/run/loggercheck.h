// The logger compile of the logger mode's check, away from the GUI thread: a pasted or generated program can
// take long to compile, and the window must go on answering meanwhile. The compiler is made over its own copy of
// the text on the GUI thread, compiles on a worker thread, and what it found comes back through the GUI
// thread's event queue.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>
#include <wx/string.h>

#include "engine/run/loggercompiler.h"

// What one logger compile found, as plain values that can change threads.
struct cLoggerOutcome {
  int result = 0;
  int errorLine = -1;
  wxString errorText;
  size_t instructions = 0;
  size_t strings = 0;
  std::vector<cLineWarning> warnings;
};

// Runs the compile and reads its results.
cLoggerOutcome CompileForLogger(cLoggerCompiler& compiler);

class cLoggerChecks {
 public:
  using cDone = std::function<void(const cLoggerOutcome& outcome)>;

  cLoggerChecks() = default;
  // Waits for the compiles still running; their outcomes are dropped.
  ~cLoggerChecks();
  cLoggerChecks(const cLoggerChecks&) = delete;
  cLoggerChecks& operator=(const cLoggerChecks&) = delete;

  // Compiles on a thread of its own; done is called on the GUI thread with the outcome, unless these checks are
  // gone by then. Without an application object to post to, compiles and calls done at once.
  void Start(std::unique_ptr<cLoggerCompiler> compiler, cDone done);

 private:
  struct cWorker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  void JoinFinished();

  std::vector<cWorker> workers;
  // Expires with these checks: an outcome posted earlier finds no one to tell.
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};
