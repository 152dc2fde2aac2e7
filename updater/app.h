// The update program's application: the start-up checks, the two windows and the run between them.
#pragma once
#include <wx/app.h>

#include <chrono>

#include "updater/instancelock.h"
#include "updater/updaterun.h"

namespace fwupdate {

// Whether the main program (its service answers, or it holds its presence lock) or another copy of this one
// runs; the one found is told in a message box, and the program must not go on. Log output stays off while the probes fail, as they do when nothing runs.
// Each probe waits at most kStartUpProbeBound for its answer.
bool AnotherProgramRuns();
constexpr std::chrono::milliseconds kStartUpProbeBound{1500};
// Takes the program's own lock before any port opens; a lock held by another copy is told in the message box
// of a second copy, no place for the lock in one that says so, and the program must not go on.
bool TakeInstanceLock(cInstanceLock& lock);

class cApp : public wxApp {
 public:
  cApp();
  bool OnInit() override;
  int OnExit() override;

  cUpdateRun run;
  cInstanceLock lock;
};

}  // namespace fwupdate
