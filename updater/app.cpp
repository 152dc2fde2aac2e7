#include "updater/app.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "core/tools/instancelock.h"
#include "core/tools/ipcsocketpath.h"
#include "core/tools/traceasserts.h"
#include "core/tools/traceline.h"
#include "updater/mainframe.h"
#include "updater/programtexts.h"
#include "updater/updateframe.h"

namespace fwupdate {

namespace {

constexpr const char* kMainProgramRuns = "Please do not start the firmware-update program while Quorvantel is running";
constexpr const char* kAnotherCopyRuns = "There is already an instance of TOV Firmware-Update running";
constexpr const char* kNoLockPlace =
    "TOV Firmware-Update cannot start: there is no place for its lock that other users cannot take or replace "
    "and whose file system keeps locks, and without it a second copy could write to the same devices; the trace "
    "names each place and why it was passed over.\n"
    "Make your home folder writable by no one but you (and your own group), or set TMPDIR to a folder of your "
    "own with mode 0700.";

void ShowStartUpProblem(const char* message) {
  wxMessageDialog(nullptr, message, kProblemCaption, wxOK | wxICON_ERROR).ShowModal();
}

// A program that listens but does not answer in time (hanging, or stopped) still holds its ports: it counts as
// running.
bool ServiceRuns(const char* service, const char* message) {
  const wxString path = IpcSocketPath(service);
  if (path.empty()) return false;
  const IpcProbeResult found = ProbeIpcService(path, kStartUpProbeBound);
  if (found == IpcProbeResult::nobody) return false;
  if (found == IpcProbeResult::noAnswer)
    WriteTraceLine(path.utf8_string() + " listens but did not answer in time: taken for a running program");
  ShowStartUpProblem(message);
  return true;
}

// The main program's presence lock is in the same places whatever runtime folder each program has (one
// started from the desktop, the other from a terminal without XDG_RUNTIME_DIR): its service may listen where
// this program does not look.
bool MainProgramHoldsItsLock() {
  if (!cUserInstanceLock::HeldByARun(kMainProgramPresenceLock)) return false;
  WriteTraceLine(std::string("the main program holds its lock ") + kMainProgramPresenceLock);
  ShowStartUpProblem(kMainProgramRuns);
  return true;
}

}  // namespace

bool AnotherProgramRuns() {
  wxLogNull quiet;
  return ServiceRuns(kMainProgramService, kMainProgramRuns) || MainProgramHoldsItsLock() ||
         ServiceRuns(kOwnService, kAnotherCopyRuns);
}

bool TakeInstanceLock(cInstanceLock& lock) {
  const cInstanceLockFile::eTake got = lock.Take();
  if (got == cInstanceLockFile::eTake::taken) return true;
  const char* why = got == cInstanceLockFile::eTake::nowhere ? kNoLockPlace : kAnotherCopyRuns;
  WriteTraceLine(why);
  ShowStartUpProblem(why);
  return false;
}

cApp::cApp() { TraceLibraryAssertions(); }

bool cApp::OnInit() {
  wxInitAllImageHandlers();
  if (AnotherProgramRuns() || !TakeInstanceLock(lock)) return false;
  SetAppName(kApplicationName);
  auto expert = new cMainFrame();
  expert->Hide();
  run.updateFrame = new cUpdateFrame(expert, &run);
  SetTopWindow(run.updateFrame);
  return true;
}

int cApp::OnExit() {
  if (run.updateFrame != nullptr) {
    run.updateFrame->Destroy();
    run.updateFrame = nullptr;
  }
  return 0;
}

}  // namespace fwupdate
