/*
 * Links the main window's record-file entry, the "RecordFile " command and the configuration to
 * the one data object. Menu, command and start-up each end in a call on data whose result is the
 * item's check state. The folder written at exit is the one read back at the next start.
 */
#include "app/appdata.h"

#include <wx/config.h>
#include <wx/filename.h>

#include "devices/devices.h"

namespace {
const char* const kRecordFolderKey = "RecordFileDirectory";
const wxString kRecordFileCommand = "RecordFile ";
}  // namespace

cAppData::cAppData(cDevices& devices, wxConfigBase* config, cGuiDataPrompts* prompts)
    : loadDevices(devices), config(config), data(prompts ? *prompts : ownPrompts, loadDevices, timer, config) {
  cDataPrompts& shown = prompts ? *prompts : ownPrompts;
  data.SetDevices(&devices);
  // The notifier holds a reference: ownPrompts is declared before data and so outlives it, but
  // prompts passed in must be kept alive by the caller.
  data.SetNotifier(
      [&shown](const wxString& caption, const wxString& text) { shown.ShowMessage(nullptr, caption, text); });
}

wxConfigBase& cAppData::Config() const { return config ? *config : *wxConfigBase::Get(); }

bool cAppData::OnRecordFileMenu(wxWindow* frame, bool checked) {
  if (!checked) {
    data.StopRecordFile();
    return false;
  }
  return data.SelectRecordFileDirectory(frame);
}

bool cAppData::OnRecordFileCommand(wxWindow* frame, const wxString& text) {
  wxString folder;
  if (!text.StartsWith(kRecordFileCommand, &folder)) return false;
  return data.StartRecordFile(frame, folder);
}

bool cAppData::ResumeRecording(wxWindow* frame) {
  wxString folder;
  if (!Config().Read(kRecordFolderKey, &folder)) return false;
  return data.StartRecordFile(frame, folder);
}

void cAppData::KeepRecordingForNextStart() {
  if (data.RecordPath().empty()) {
    Config().DeleteEntry(kRecordFolderKey);
    return;
  }
  // Only the folder is kept: "/home/u/rec/a.txt" is stored as "/home/u/rec".
  const wxString folder = wxFileName(data.RecordPath()).GetPath();
  data.StopRecordFile();
  Config().Write(kRecordFolderKey, folder);
}
