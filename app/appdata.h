// The process's data object with its window side: the boxes and dialogs, the device collection as the
// readers see it and the global timer. Also what the main window's "Record File" entry, its "RecordFile "
// command and the start and end of the program do with the record file. The main window's menus and the
// panels call the file operations here, so that their parent reaches the data object as a wxWindow*.
#pragma once
#include <wx/string.h>

#include "app/devicesforload.h"
#include "data/windata.h"
#include "ui/dataprompts_gui.h"

class cDevices;
class wxConfigBase;
class wxWindow;

class cAppData {
 public:
  // config null: the process's configuration object. prompts null: the window side's own.
  explicit cAppData(cDevices& devices, wxConfigBase* config = nullptr, cGuiDataPrompts* prompts = nullptr);

  cWinData& Data() { return data; }

  // "File" > "Load Data", "File" > "Save Data", the report's "Clear" and a download that joins the data set.
  bool Load(wxWindow* parent) { return data.LoadWithDialog(parent); }
  bool SaveAs(wxWindow* parent) { return data.SaveAs(parent); }
  bool Clear(wxWindow* parent) { return data.ClearWithQuestion(parent, false); }
  bool ArmMerge(wxWindow* parent) { return data.MergeMeasures(parent); }

  // The "Record File" check item after the user changed it; the state the item must show.
  bool OnRecordFileMenu(wxWindow* frame, bool checked);
  // A plain command to the main window; true when it is "RecordFile " + folder and recording runs, so that the
  // "Record File" item is to be checked.
  bool OnRecordFileCommand(wxWindow* frame, const wxString& text);
  // At start-up, once autosave runs: recording into the folder of the last run; true when the item is to be
  // checked.
  bool ResumeRecording(wxWindow* frame);
  // At exit: the folder of an active record file is kept for the next start, else the key is deleted.
  void KeepRecordingForNextStart();

  // The configuration the data object and the main window keep their keys in.
  wxConfigBase& Config() const;

 private:

  cGuiDataPrompts ownPrompts;
  cDevicesForLoad loadDevices;
  cDataTimer timer;
  wxConfigBase* config;
  cWinData data;
};
