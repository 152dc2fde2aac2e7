// The program's main window: the 22-slot notebook with the pages of the data set, the devices and the batch
// programs, the results column, the control row with its five small notebooks, the menus and the status bar.
// It follows the bus, adding the pages that each device group and type needs and switching modes; it offers
// a crashed run's autosave file, starts the new one and runs the plug-ins from their menu.
#pragma once
#include <wx/frame.h>

#include <functional>
#include <memory>

#include "app/mainmenus.h"
#include "app/pluginhost.h"
#include "core/commandprocessor.h"

class cAppData;
class cDevices;
class cMainNotebook;
class cMainPageFactory;
class cProgramNotebook;
class cSatNotebook;
class cShellPrompts;
class cStatusPanel;
class cCommandInfoPanel;
class cOnlineValuesPanel2;
class cWinProgress;
class wxBookCtrlEvent;
class wxBoxSizer;
class wxNotebook;
class wxPanel;

class cMainFrame;

// A part that lives exactly as long as the main window, such as the HTTP server with its data provider.
class cMainFrameService {
 public:
  virtual ~cMainFrameService() = default;
};
using cMainFrameServiceMaker = std::function<std::unique_ptr<cMainFrameService>(cMainFrame&)>;

// What the main window is made with besides the data object and the devices; every part may be left empty.
struct cMainFrameParts {
  // The pages of other parts of the program; null: the program's own pages. Not owned.
  cMainPageFactory* pages = nullptr;
  // Made at the end of construction; empty: no plug-ins.
  cPluginHostMaker makePlugins;
  // Ends the process with this status, without the shutdown sequence.
  std::function<void(int status)> endProcess;
  // The HTTP server on 127.0.0.1, made first and deleted first; empty: none.
  cMainFrameServiceMaker makeHttpServer;
};

class cMainFrame : public wxFrame, public cCommandProcessor, public cPluginManagerEventListener {
 public:
  static constexpr int idRecordFile = mi_RecordFile;
  static constexpr int idMainNotebook = 1005;
  // Device group 0: the fluorometers, whose group brings the chart pages.
  static constexpr int kFluorometerGroup = 0;
  // Levels of a warning ("AddWarning") that the window does more with than list it: raise the warnings page,
  // or show the whole text in a box.
  static constexpr int kWarningRaisesPage = 2;
  static constexpr int kWarningShowsBox = 3;

  // None of the three is owned.
  cMainFrame(cAppData& appData, cDevices& devices, cShellPrompts& prompts, cMainFrameParts parts = {});
  ~cMainFrame() override;

  // The per-user application-data folder's "tovautosave.tov"; empty once StartAutosave found another instance.
  const wxString& AutosavePath() const { return autosavePath; }
  void SetAutosavePath(const wxString& path) { autosavePath = path; }

  // Offers the file a crashed run left behind, unless "/AUTOSTART" or another instance says otherwise.
  void OfferAutosaveRecovery();
  // Creates the new autosave file, or tells about the other instance; then resumes the record file.
  void StartAutosave();
  // Loads the plug-ins and gives each visible one a check item under "Accessories" > "Plugins"; once, after a
  // completed search.
  void BuildPluginMenu();

  // False also while the "Record File" item does not exist (before the single-channel mode).
  bool RecordFileChecked() const;
  wxString GetProcessorName() const override { return "MainFrame"; }
  // The first show of a window with no size of the user's grows it to show its pages whole.
  bool Show(bool show = true) override;

  void OnPlainCommand(cCommand* command) override;
  void OnCurrentChannelCommand(cCurrentChannelCommand* command) override;
  void OnDeviceCommand(cDeviceCommand* command) override;
  void OnWarningCommand(cWarningCommand* command) override;
  void OnPluginHalted(int menuId) override;
  // Shown modally over the main window; the plug-in's engine waits for the answer.
  void OnPluginInteraction(cBatchInteraction& interaction) override;

  // The view operations of the menus and the commands.
  void ShowResultsPanel(bool show);
  void ShowStatusPanel(bool show);
  void ShowWarningsPage(bool show);
  void ShowBatchPage(bool show);
  void ShowControlPage(bool show);
  void ShowSensorsPage(bool show);
  void ShowAlgaeAnalysisSettings();
  void ShowSystemSettings();
  void ShowPorometerPanel();
  // False sends the window to the tray (or, with no tray, iconizes it); true brings it back.
  void ShowMainWindow(bool show);

  // Stops the plug-ins and what the close handling tears down besides; for the close and the forced close.
  void TearDown();

  cMainNotebook& Notebook() const { return *notebook; }
  const cMainMenus& Menus() const { return menus; }
  cProgramNotebook& ProgramNotebook() const { return *programNotebook; }
  cSatNotebook& SatNotebook() const { return *satNotebook; }
  cStatusPanel& StatusPanel() const { return *statusPanel; }
  cCommandInfoPanel& WarningsPanel() const { return *warningsPanel; }
  wxPanel& ResultsColumn() const { return *resultsHolder; }
  wxPanel& ControlRow() const { return *controlRow; }
  wxNotebook& PorometerNotebook() const { return *porometerNotebook; }
  cMainPageFactory& Pages() const { return *pages; }
  // Null without plug-ins or once torn down.
  cPluginHost* Plugins() const { return plugins.get(); }

  // What the close handling, the tray and the settings file attach: each runs in place of the default.
  // Closing without a handler lets the window close.
  std::function<void(wxCloseEvent&)> closeHandler;
  // Puts the tray icon up; false when no tray is there.
  std::function<bool()> sendToTray;
  // Takes the tray icon down again.
  std::function<void()> takeFromTray;
  // File > "Save Settings".
  std::function<void()> saveSettings;
  // Whatever besides the plug-ins the close tears down (tray icon, remote listener, services).
  std::function<void()> onTearDown;

  // What later parts of the main window take over: the chart page's record list after a loaded autosave file.
  std::function<void()> onRecordsLoaded;

 private:
  void BuildWindows();
  void BuildControlRow();
  void BuildResultsColumn();
  void BuildPages();
  void BuildStatusCard();
  void BindMenus();

  // Shows the slot's page, making it through the page factory when the slot is still empty.
  void OpenPage(int slot, cDeviceCommand* device = nullptr);
  void KeepContentWhole();
  // As large as the pages need to show whole, as far as the screen the window is on has room.
  void GrowToWholePages();
  // Registers the page of an empty slot without showing it.
  void RegisterHiddenPage(int slot, cDeviceCommand* device);
  // Shows or hides a slot; shown, its page is selected.
  void ShowSlotPage(int slot, bool show);
  void SelectNextPage();
  void SetProgramTitle(const wxString& affix);

  bool OnNewGroup(const wxString& argument);
  bool OnNewVirtualGroup(const wxString& argument);
  void ShowGroupPages(bool real);
  void OnMode(const wxString& mode);
  void OpenSarnBusPage();
  void OnStressTest(const wxString& text);
  void EndForOutdatedFirmware();

  void OnClose(wxCloseEvent& event);
  void OnNotebookPageChanged(wxBookCtrlEvent& event);
  void OnPluginMenu(wxCommandEvent& event);

  // The rows of the plain commands, with the access of the window's own members.
  struct cPlainCommandTable;

  cAppData& appData;
  cDevices& devices;
  cShellPrompts& prompts;
  std::unique_ptr<cMainPageFactory> ownPages;
  cMainPageFactory* pages;
  std::function<void(int)> endProcess;
  cPluginHostMaker makePlugins;

  cMainMenus menus;
  wxPanel* content = nullptr;
  wxPanel* resultsHolder = nullptr;
  wxPanel* controlRow = nullptr;
  cStatusPanel* statusPanel = nullptr;
  cCommandInfoPanel* warningsPanel = nullptr;
  cMainNotebook* notebook = nullptr;
  cProgramNotebook* programNotebook = nullptr;
  cSatNotebook* satNotebook = nullptr;
  wxNotebook* porometerNotebook = nullptr;
  cOnlineValuesPanel2* onlineValues = nullptr;
  wxBoxSizer* contentSizer = nullptr;
  wxBoxSizer* middleSizer = nullptr;
  wxBoxSizer* controlRowSizer = nullptr;
  bool systemSettingsConfirmed = false;
  bool pluginMenuBuilt = false;
  // Until the first show, when the window has no size of the user's to keep.
  bool growToPages = false;
  wxString autosavePath;
  // The one progress window of every sender on the Progress channel, with this frame as its parent.
  std::unique_ptr<cWinProgress> progress;
  std::unique_ptr<cPluginHost> plugins;
  std::unique_ptr<cMainFrameService> httpServer;
};

// The collection's mode is "offline": no device is searched for or created.
bool DevicesOffline(const cDevices& devices);
// "Quorvantel-3.40", the main window's title without a file name.
wxString MainWindowTitle();
