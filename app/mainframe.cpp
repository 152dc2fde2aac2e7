#include "app/mainframe.h"

#include <wx/filename.h>
#include <wx/menu.h>

#include "app/appdata.h"
#include "app/shellprompts.h"
#include "comm/startupoptions.h"
#include "core/tools/folders.h"
#include "data/winprogress.h"
#include "devices/devices.h"
#include "ui/progressdialog.h"

bool DevicesOffline(const cDevices& devices) {
  constexpr int offlineMode = 1;
  return devices.Mode() == offlineMode;
}

wxString AppDataFolder() { return GetAppDataFolder() + wxFileName::GetPathSeparator() + "Quorvantel-3"; }

cMainFrame::cMainFrame(cAppData& appData, cDevices& devices, cShellPrompts& prompts)
    : wxFrame(nullptr, wxID_ANY, "Quorvantel-3", wxDefaultPosition, wxSize(1000, 700)),
      appData(appData),
      devices(devices),
      prompts(prompts),
      autosavePath(AppDataFolder() + wxFileName::GetPathSeparator() + "tovautosave.tov"),
      progress(std::make_unique<cWinProgress>([this](const wxString& message, bool canAbort) {
        return MakeProgressDialog(this, message, canAbort);
      })) {
  auto* file = new wxMenu;
  file->AppendCheckItem(idRecordFile, "Record File");
  file->Append(wxID_EXIT, "E&xit");
  auto* bar = new wxMenuBar;
  bar->Append(file, "&File");
  SetMenuBar(bar);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_EXIT);
  Bind(
      wxEVT_MENU,
      [this](wxCommandEvent& e) {
        GetMenuBar()->Check(idRecordFile, this->appData.OnRecordFileMenu(this, e.IsChecked()));
      },
      idRecordFile);
}

cMainFrame::~cMainFrame() = default;

void cMainFrame::OfferAutosaveRecovery() {
  if (StartupOptions::suppressAutosavePrompt || StartupOptions::otherInstanceRunning) return;
  if (autosavePath.empty() || !wxFileName::FileExists(autosavePath)) return;
  cWinData& data = appData.Data();
  const bool offline = DevicesOffline(devices);
  if (offline) data.SetAutosavePath(autosavePath);
  if (!prompts.AskLoadAutosave()) return;
  if (!data.LoadFile(autosavePath)) {
    // Kept under another name, which the error names, so that the new autosave file does not replace it.
    data.KeepUnreadAutosaveFile(autosavePath);
    if (offline) data.SetAutosavePath(wxString());
    return;
  }
  // Loading queued the line of every record for the files; when the loaded file is itself the autosave
  // file, appending them would hold each record twice, so it is written anew from them.
  if (data.AutosavePath() == autosavePath) data.CreateAutosaveFile();
  if (onRecordsLoaded) onRecordsLoaded();
}

void cMainFrame::StartAutosave() {
  if (!StartupOptions::otherInstanceRunning) {
    appData.Data().EnableAutosave(autosavePath);
  } else {
    prompts.TellOtherInstance();
    autosavePath.clear();
  }
  if (appData.ResumeRecording(this)) GetMenuBar()->Check(idRecordFile, true);
}

void cMainFrame::BuildPluginMenu() {
  if (onBuildPluginMenu) onBuildPluginMenu();
}

bool cMainFrame::RecordFileChecked() const { return GetMenuBar()->IsChecked(idRecordFile); }
