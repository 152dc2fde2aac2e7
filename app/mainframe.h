// The main window as start-up needs it: a hidden top frame that can be shown, the sender of its commands, the
// path of the autosave file, the "Record File" item, the crash file's offer and the start of the new
// autosave file. Its pages, menus and command handling come with the main window itself.
#pragma once
#include <wx/frame.h>

#include <functional>
#include <memory>

#include "core/commandprocessor.h"

class cAppData;
class cDevices;
class cShellPrompts;
class cWinProgress;

class cMainFrame : public wxFrame, public cCommandProcessor {
 public:
  static constexpr int idRecordFile = 1063;

  // None of the three is owned.
  cMainFrame(cAppData& appData, cDevices& devices, cShellPrompts& prompts);
  ~cMainFrame() override;

  // The per-user application-data folder's "tovautosave.tov"; empty once StartAutosave found another instance.
  const wxString& AutosavePath() const { return autosavePath; }
  void SetAutosavePath(const wxString& path) { autosavePath = path; }

  // Offers the file a crashed run left behind, unless "/AUTOSTART" or another instance says otherwise.
  void OfferAutosaveRecovery();
  // Creates the new autosave file, or tells about the other instance; then resumes the record file.
  void StartAutosave();
  // The plug-in menu, built after a completed search.
  void BuildPluginMenu();

  bool RecordFileChecked() const;
  wxString GetProcessorName() const override { return "MainFrame"; }

  // What later parts of the main window take over: the chart page's record list after a loaded autosave
  // file, and the plug-in menu.
  std::function<void()> onRecordsLoaded;
  std::function<void()> onBuildPluginMenu;

 private:
  cAppData& appData;
  cDevices& devices;
  cShellPrompts& prompts;
  wxString autosavePath;
  // The one progress window of every sender on the Progress channel, with this frame as its parent.
  std::unique_ptr<cWinProgress> progress;
};

// The collection's mode is "offline": no device is searched for or created.
bool DevicesOffline(const cDevices& devices);
// The folder of the per-user application data, "Quorvantel-3" included.
wxString AppDataFolder();
