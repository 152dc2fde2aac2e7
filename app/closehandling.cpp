#include "app/closehandling.h"

#include <wx/msgdlg.h>
#include <wx/toplevel.h>

#include "app/appdata.h"

namespace {

bool& UnsavedDismissed() {
  static bool dismissed = false;
  return dismissed;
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
  // Hidden, the window waits for the device search (which holds it and shows it at its end) or for the tray
  // icon: no user asked for that close, which would take the window from under them. A close that cannot be
  // refused still ends it.
  if (!frame.IsShown() && event.CanVeto()) return Refuse(event);
  if (hooks.batchPagesAgree && !hooks.batchPagesAgree()) return Refuse(event);
  if (!appData.Data().AskSaveBeforeExit(&frame)) return Refuse(event);
  DismissUnsavedData();
  appData.KeepRecordingForNextStart();
  if (hooks.saveGeometry) hooks.saveGeometry();
  TearDownAndDestroy();
}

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

void DismissUnsavedData() { UnsavedDismissed() = true; }

void FinishDataFiles(cData& data) {
  data.AppendToFiles();
  data.StopRecordFile();
  if (data.AutosavePath().empty()) return;
  if (!data.Entries().IsModified() || UnsavedDismissed()) data.DeleteAutosaveFile();
}

void ResetExitState() { UnsavedDismissed() = false; }
