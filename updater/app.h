// The update program's application: the start-up checks, the two windows and the run between them.
#pragma once
#include <wx/app.h>

#include "updater/updaterun.h"

namespace fwupdate {

// Whether the main program or another copy of this one runs; the one found is told in a message box, and the
// program must not go on. Log output stays off while the probes fail, as they do when nothing runs.
bool AnotherProgramRuns();

class cApp : public wxApp {
 public:
  bool OnInit() override;
  int OnExit() override;

  cUpdateRun run;
};

}  // namespace fwupdate
