#include "app/closehandling.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

#include "app/appdata.h"

namespace {

struct cExitState {
  bool unsavedDismissed = false;
  bool keepAutosave = false;
};

cExitState& ExitState() {
  static cExitState state;
  return state;
}

void Refuse(wxCloseEvent& event) {
  if (event.CanVeto()) event.Veto();
}

}  // namespace

bool cCloseBoxes::ConfirmTeachingExit(wxWindow* parent) {
  return wxMessageBox("Do you want to exit Quorvantel?\nAll unsaved data will be lost!", "Exit", wxOK | wxCANCEL,
                      parent) == wxOK;
}

cMainCloseHandling::cMainCloseHandling(wxTopLevelWindow& frame, cAppData& appData, bool teachingMode,
                                       cCloseHooks hooks)
    : frame(frame), appData(appData), teachingMode(teachingMode), hooks(std::move(hooks)) {}

void cMainCloseHandling::OnClose(wxCloseEvent& event) {
  if (teachingMode) {
    frame.Hide();
    return;
  }
  if (hooks.batchPagesAgree && !hooks.batchPagesAgree()) return Refuse(event);
  if (!appData.Data().AskSaveBeforeExit(&frame)) return Refuse(event);
  DismissUnsavedData();
  appData.KeepRecordingForNextStart();
  if (hooks.saveGeometry) hooks.saveGeometry();
  TearDownAndDestroy();
}

void cMainCloseHandling::ForceClose() { TearDownAndDestroy(); }

void cMainCloseHandling::TearDownAndDestroy() {
  if (hooks.deleteTrayIcon) hooks.deleteTrayIcon();
  frame.Hide();
  if (hooks.deletePluginManager) hooks.deletePluginManager();
  if (hooks.deleteRemoteListener) hooks.deleteRemoteListener();
  frame.Destroy();
}

void CloseTeachingWindow(wxTopLevelWindow& teaching, wxTopLevelWindow& mainWindow, cAppData& appData,
                         cCloseQuestions& questions, const std::function<void()>& saveGeometry, wxCloseEvent& event) {
  if (!questions.ConfirmTeachingExit(&teaching)) return Refuse(event);
  DismissUnsavedData();
  if (saveGeometry) saveGeometry();
  // The main window's own close does not run on this road; without this its record file would lose the
  // lines not yet written.
  appData.Data().StopRecordFile();
  teaching.Destroy();
  mainWindow.Destroy();
}

void DismissUnsavedData() { ExitState().unsavedDismissed = true; }

void FinishDataFiles(cData& data) {
  data.AppendToFiles();
  data.StopRecordFile();
  const cExitState& state = ExitState();
  if (state.keepAutosave || data.AutosavePath().empty()) return;
  if (!data.Entries().IsModified() || state.unsavedDismissed) data.DeleteAutosaveFile();
}

void EndForOutdatedFirmware(cData& data) {
  ExitState().keepAutosave = true;
  FinishDataFiles(data);
  if (wxTheApp && wxTheApp->GetMainLoop()) wxTheApp->GetMainLoop()->ScheduleExit(kOutdatedFirmwareStatus);
}

void ResetExitState() { ExitState() = {}; }
