#include "updater/app.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "core/tools/ipcsocketpath.h"
#include "updater/mainframe.h"
#include "updater/programtexts.h"
#include "updater/updateframe.h"

namespace fwupdate {

namespace {

bool ServiceRuns(const char* service, const char* message) {
  const wxString path = IpcSocketPath(service);
  if (path.empty() || !IpcServiceAnswers(path)) return false;
  wxMessageDialog(nullptr, message, kProblemCaption, wxOK | wxICON_ERROR).ShowModal();
  return true;
}

}  // namespace

bool AnotherProgramRuns() {
  wxLogNull quiet;
  return ServiceRuns(kMainProgramService, "Please do not start the firmware-update program while Quorvantel is running") ||
         ServiceRuns(kOwnService, "There is already an instance of TOV Firmware-Update running");
}

bool cApp::OnInit() {
  wxInitAllImageHandlers();
  if (AnotherProgramRuns()) return false;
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
