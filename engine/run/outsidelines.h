// Lines from outside clients (HTTP exec, the remote listener) run in a temporary engine that carries their
// source: it compiles them as one program, steps once per line and is gone again.
#pragma once
#include "net/linerunner.h"

class cEngineLineRunner : public cLineRunner {
 public:
  // Failed with the first message or run-time error of the program; Refused with the warning of a line that
  // the source's check turned away.
  cLineOutcome Run(const wxArrayString& lines, eCommandLineSource source) override;
};

// The runner that the program's servers share.
cEngineLineRunner& EngineLineRunner();
