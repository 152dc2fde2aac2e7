#include "updater/app.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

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
    "TOV Firmware-Update cannot start: there is no place for its lock that other users cannot take or replace, "
    "and without it a second copy could write to the same devices.\n"
    "Set XDG_RUNTIME_DIR to a folder of your own with mode 0700.";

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

}  // namespace

bool AnotherProgramRuns() {
  wxLogNull quiet;
  return ServiceRuns(kMainProgramService, kMainProgramRuns) || ServiceRuns(kOwnService, kAnotherCopyRuns);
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
