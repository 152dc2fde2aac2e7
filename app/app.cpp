#include "app/app.h"

#include <wx/config.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "app/appdata.h"
#include "app/appdatafolder.h"
#include "app/commandline.h"
#include "app/eventfilter.h"
#include "app/mainframe.h"
#include "app/networkdialog.h"
#include "app/networkroad.h"
#include "app/boxdiscovery.h"
#include "app/closehandling.h"
#include "app/searchframe.h"
#include "app/shellservices.h"
#include "app/teachingframe.h"
#include "comm/startupoptions.h"
#include "core/channels.h"
#include "core/commandnametable.h"
#include "core/commandrouter.h"
#include "core/commands.h"
#include "core/globaltimer.h"
#include "core/guitexts.h"
#include "core/outsidecommands.h"
#include "core/tools/devicelog.h"
#include "core/tools/instancelock.h"
#include "core/tools/ipcsocketpath.h"
#include "core/tools/traceasserts.h"
#include "core/tools/traceline.h"
#include "data/unfinishedsaves.h"
#include "devices/devices.h"
#include "engine/commands/objectcommands.h"
#include "engine/run/outsidelines.h"
#include "engine/windows/windowmanager.h"
#include "fit/regressionfactories.h"
#include "net/appdataprovider.h"
#include "net/httpserver/httpserver.h"
#include "net/internettransfer.h"
#include "net/remotelistener.h"

namespace {

// The file of the per-user instance lock in each of its places, and the one of the run's presence, which the
// update program asks for.
constexpr const char* kInstanceLockName = "Quorvantel-3.lock";
constexpr const char* kPresenceLockName = "Quorvantel-3.runs";
constexpr const char* kNoLockPlace =
    "Quorvantel cannot start: there is no place for its instance lock that other users cannot take or replace "
    "and whose file system keeps locks; the trace names each place and why it was passed over.\n"
    "Make your home folder writable by no one but you (and your own group), or set TMPDIR to a folder of your "
    "own with mode 0700.";

// The discovery and the network dialog as start-up meets them.
class cDialogAddressSource : public cNetworkAddressSource {
 public:
  wxString DetectBox() override { return DetectInterfaceBox(); }
  bool AskAddress(wxString& address) override {
    cNetworkConfigDialog dialog(address);
    if (dialog.ShowModal() != wxID_OK) return false;
    address = dialog.Address();
    return true;
  }
};

// The local HTTP server with the program's provider, for as long as the main window lives; exec lines run in
// temporary batch engines.
class cHttpService : public cMainFrameService {
 public:
  explicit cHttpService(cDevices& devices)
      : provider(&EngineLineRunner(), [&devices] { return DevicesOffline(devices); }, kSoftwareVersion), server(&provider) {}

 private:
  cQuorvantelHttpDataProvider provider;
  cHttpServer server;
};

// Another run of the user's holds the lock: this one goes on without autosave. A place whose lock cannot be
// had is passed over, never taken for another run. With nowhere to keep a lock that no other user can take or
// replace, the run cannot tell whether it is the only one, and does not start.
std::unique_ptr<cUserInstanceLock> TakeInstanceLock(bool& anotherRuns, bool& nowhere) {
  auto lock = std::make_unique<cUserInstanceLock>();
  const cInstanceLockFile::eTake got = lock->Take(kInstanceLockName);
  anotherRuns = got == cInstanceLockFile::eTake::heldByAnother;
  nowhere = got == cInstanceLockFile::eTake::nowhere;
  if (got == cInstanceLockFile::eTake::taken) return lock;
  return nullptr;
}

wxArrayString ArgumentsAfterProgram(const wxCmdLineArgsArray& argv, int argc) {
  wxArrayString args;
  for (int i = 1; i < argc; ++i) args.Add(argv[i]);
  return args;
}

}  // namespace

cApp::cApp() { TraceLibraryAssertions(); }
cApp::~cApp() = default;

bool cApp::OnInit() {
  // The global timer ticks every 10 ms, and after every tick the toolkit would send an idle event and an
  // update-interface event to every window of the tree; no window of the program handles them but those that
  // ask with their extra style.
  wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
  wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
  InitGuiTexts();
  SetAppName("Quorvantel-3");
  StartupOptions::defaultBaudRate = 19200;
  wxInitAllImageHandlers();
  const wxString appDataRefusal = AppDataFolderRefusal();
  presence = std::make_unique<cUserInstanceLock>();
  presence->Take(kPresenceLockName, cInstanceLockFile::eKind::shared);
  bool nowhere = false;
  checker = TakeInstanceLock(StartupOptions::otherInstanceRunning, nowhere);
  if (nowhere) {
    WriteTraceLine(kNoLockPlace);
    wxMessageBox(kNoLockPlace, "Quorvantel-3", wxOK | wxICON_ERROR, nullptr);
    return false;
  }
  GetCommandRouter();
  GetCommandNameTable();
  RegisterRegressionFactories();
  devices = std::make_unique<cDevices>();
  devices->SetUserNotifier(
      [](const wxString& caption, const wxString& text) { wxMessageBox(text, caption, wxOK, nullptr); });
  appData = std::make_unique<cAppData>(*devices);
  transfer = std::make_unique<cInternetTransfer>();
  // Only the run that holds the lock may take a hidden copy for one that a killed run left; a refused
  // application-data folder keeps no notes either.
  if (checker && appDataRefusal.empty()) KeepUnfinishedSaveNotes(std::string((AppDataFolder() + "/unfinished-saves").fn_str()));

  cStartupActions actions;
  actions.startDeviceLog = [] {
    StartDeviceLog();
  };
  actions.startRemoteListener = [](const wxString& account) { StartRemoteListener(account, &EngineLineRunner()); };
  const bool outsideSystemCommands = RemoteSystemCommandsAllowed(*wxConfigBase::Get());
  InstallOutsideCommandChecks(outsideSystemCommands);
  ObjectCommands().SetAllowOutsideSystemCommands(outsideSystemCommands);
  InstallObjectCommands();
  InstallBatchWindows();
  cStartupValues initial;
  initial.defaultBaudRate = StartupOptions::defaultBaudRate;
  cCommandLine line = ReadCommandLine(ArgumentsAfterProgram(argv, argc), actions, initial);
  ApplyStartupValues(line.options);
  if (line.locals.offline) line.locals.network = false;

  cMainFrameParts parts;
  parts.makeHttpServer = [this](cMainFrame&) { return std::make_unique<cHttpService>(*devices); };
  parts.makePlugins = MakePluginManagerHost;
  mainFrame = new cMainFrame(*appData, *devices, prompts, std::move(parts));
  services = std::make_unique<cShellServices>(*mainFrame, *appData, *devices);
  if (!appDataRefusal.empty()) {
    WriteTraceLine(appDataRefusal.utf8_string());
    // The whole text in a box: the status bar would cut it, and the user must learn what to mend.
    // The window's own warning comes back to it (echo), which shows the box and lists the warning.
    mainFrame->PostCommand(
        std::make_unique<cWarningCommand>("AddWarning", appDataRefusal, cMainFrame::kWarningShowsBox, false), false,
        true);
    mainFrame->SetAutosavePath(wxString());
  }
  if (outsideSystemCommands) {
    WriteTraceLine(RemoteSystemCommandsWarning(true).utf8_string());
    mainFrame->SendWarning(RemoteSystemCommandsWarning(true), 2);
  }
  if (line.locals.maximize) mainFrame->Maximize(true);
  const wxArrayInt ports = PortIndicesFromList(line.locals.portList);
  switch (ChooseStartRoad(line.locals)) {
    case cStartRoad::offline: StartOffline(line.locals.dataFile); break;
    case cStartRoad::network: {
      cDialogAddressSource source;
      RegisterNetworkHosts(NetworkAddressText(line.locals, source, *wxConfigBase::Get()));
      StartSearch(ports, line.locals.config);
      break;
    }
    case cStartRoad::search: StartSearch(ports, line.locals.config); break;
  }
  return true;
}

void cApp::StartOffline(const wxString& dataFile) {
  devices->GoOffline();
  ReleaseInstanceChecker();
  mainFrame->Show();
  SetTopWindow(mainFrame);
  if (!dataFile.empty() && wxFileName::FileExists(dataFile)) appData->Data().LoadFile(dataFile);
  if (!StartupOptions::autostartBatchFile.empty()) {
    mainFrame->PostCommand(
        std::make_unique<cCommand>(ch_Unknown, "BatchAutoStart " + StartupOptions::autostartBatchFile), false, false);
  }
}

void cApp::StartSearch(const wxArrayInt& ports, bool configMode) {
  cTovSearchFrame::cEnds ends;
  ends.releaseInstanceChecker = [this] {
    ReleaseInstanceChecker();
  };
  ends.makeTeachingWindow = [this](cMainFrame& main) -> wxFrame* { return new cTeachingMainFrame(main, *appData); };
  auto* search = new cTovSearchFrame(*mainFrame, *devices, prompts, ports, configMode, {}, ends);
  SetTopWindow(search);
}

int cApp::OnExit() {
  services.reset();
  transfer.reset();
  if (appData) FinishDataFiles(appData->Data());
  ReleaseInstanceChecker();
  appData.reset();
  devices.reset();
  return 0;
}

int cApp::FilterEvent(wxEvent& event) { return FilterShellEvent(event); }

void cApp::WakeUpIdle() {
  cGlobalTimerHelper* timer = cGlobalTimerHelper::Instance();
  if (timer && timer->TakeIdleWakeUp()) return;
  wxApp::WakeUpIdle();
}

void cApp::ReleaseInstanceChecker() { checker.reset(); }
