// Runs command lines that outside clients send (HTTP exec, the remote listener) as a one-shot batch program
// and says how it went. The batch engine implements it; the network services only hand lines over.
#pragma once
#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/commandlinesource.h"

struct cLineOutcome {
  enum class eVerdict { Ran, Failed, Refused };
  eVerdict verdict = eVerdict::Ran;
  // Failed: the engine's error text or the warning of a command that failed; Refused: the warning that the
  // source's check gave.
  wxString text;
};

class cLineRunner {
 public:
  virtual ~cLineRunner() = default;
  // Compiles the lines as one program under the source's checks and steps it once per line.
  virtual cLineOutcome Run(const wxArrayString& lines, eCommandLineSource source) = 0;
};
