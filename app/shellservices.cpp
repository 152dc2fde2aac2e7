#include "app/shellservices.h"

#include <wx/config.h>

#include "app/appdata.h"
#include "app/mainframe.h"
#include "app/mainpages.h"
#include "app/settingsfile.h"
#include "app/windowgeometry.h"
#include "comm/startupoptions.h"
#include "core/tools/ipcsocketpath.h"
#include "devices/devices.h"
#include "engine/run/outsidelines.h"
#include "net/remotelistener.h"
#include "ui/notebook.h"

namespace {

constexpr int kTeachingMode = 2;

// An execute's text runs in a temporary engine whose lines carry the source IPC, and says how it went as the
// outside lines of the servers do.
class cIpcBatch : public cOneShotBatch {
 public:
  void SetSourceLines(const wxArrayString& given) override { lines = given; }
  bool Step(wxString& failure) override {
    const cLineOutcome outcome = EngineLineRunner().Run(lines, eCommandLineSource::Ipc);
    failure = outcome.text;
    return outcome.verdict == cLineOutcome::eVerdict::Ran;
  }

 private:
  wxArrayString lines;
};

cIpcServiceHooks IpcHooks(cDevices& devices) {
  cIpcServiceHooks hooks;
  hooks.makeBatch = [] { return std::make_unique<cIpcBatch>(); };
  hooks.offline = [&devices] { return DevicesOffline(devices); };
  return hooks;
}

}  // namespace

cShellServices::cShellServices(cMainFrame& frame, cAppData& appData, cDevices& devices)
    : ipc(StartIpcService(IpcSocketPath("Quorvantel"), IpcHooks(devices))),
      tray([&frame] { frame.ShowMainWindow(true); }),
      closing(frame, appData, StartupOptions::appMode == kTeachingMode, {}) {
  cCloseHooks& hooks = closing.Hooks();
  hooks.batchPagesAgree = [&frame] { return frame.Pages().BatchPagesMayClose(frame.Notebook().SlotPage(ns_Batch)); };
  hooks.saveGeometry = [&frame, &appData] { StoreGeometry(frame, appData.Config(), wxString()); };
  hooks.deleteTrayIcon = [this] { tray.Delete(); };
  // The plug-ins, then what the window's teardown holds besides.
  hooks.deletePluginManager = [&frame] { frame.TearDown(); };
  hooks.deleteRemoteListener = [] { DeleteRemoteListener(); };
  frame.closeHandler = [this](wxCloseEvent& event) { closing.OnClose(event); };
  frame.sendToTray = [this] { return tray.SendToTray(); };
  frame.takeFromTray = [this] { tray.TakeFromTray(); };
  // "MainWin.ForceClose" tears down through the window's teardown alone. The IPC service stays until the
  // exit: the command may come from one of its own connections.
  frame.onTearDown = [this] { tray.Delete(); };
  frame.saveSettings = [&frame, &appData, &devices] {
    cSettingsFileDialogs dialogs(&frame);
    SaveSettings(dialogs, appData.Config(), devices.BuildVariableNameMap(), frame);
  };
}

// The frame is gone by now: its hooks are not touched.
cShellServices::~cShellServices() = default;
