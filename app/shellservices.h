// What the shell attaches to the main window through its hooks: the local IPC service, the tray icon, the
// close handling and "Save Settings". It lives as long as the application and ends before the data object.
#pragma once
#include <memory>

#include "app/closehandling.h"
#include "app/ipcservice.h"
#include "app/trayicon.h"

class cAppData;
class cDevices;
class cMainFrame;

class cShellServices {
 public:
  // None is owned; the frame's hooks point here from now on, and the frame must not outlive this object
  // while it can still close.
  cShellServices(cMainFrame& frame, cAppData& appData, cDevices& devices);
  ~cShellServices();

  cIpcServer* Ipc() const { return ipc.get(); }
  cMainTray& Tray() { return tray; }

 private:
  std::unique_ptr<cIpcServer> ipc;
  cMainTray tray;
  cMainCloseHandling closing;
};
