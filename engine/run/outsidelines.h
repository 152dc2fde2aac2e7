// Lines from outside clients (HTTP exec, the remote listener, IPC executes) run in a temporary engine that carries
// their source: it compiles them as one program, steps once per line and is gone again.
#pragma once
#include "net/linerunner.h"

class cEngineLineRunner : public cLineRunner {
 public:
  // Refused with the warning of a line that the source's check turned away; Failed with the first message or
  // run-time error of the program, else with the first warning or error that its commands posted.
  cLineOutcome Run(const wxArrayString& lines, eCommandLineSource source) override;
};

// The runner that the program's servers share.
cEngineLineRunner& EngineLineRunner();
