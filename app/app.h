// The application object: the start-up sequence, the shutdown and the program-wide event filter.
#pragma once
#include <wx/app.h>

#include <memory>

#include "app/shellprompts.h"

class cAppData;
class cDevices;
class cInternetTransfer;
class cMainFrame;
class cShellServices;
class cUserInstanceLock;

class cApp : public wxApp {
 public:
  cApp();
  ~cApp() override;

  bool OnInit() override;
  int OnExit() override;
  int FilterEvent(wxEvent& event) override;
  // The toolkit wakes idle processing after every timer event; after a tick of the global timer that did no
  // work that wake-up is dropped, so that a program at rest does not walk its windows a hundred times a second.
  void WakeUpIdle() override;

  // Drops the per-user instance lock; once dropped, a later run of this user autosaves again.
  void ReleaseInstanceChecker();

 private:
  void StartOffline(const wxString& dataFile);
  void StartSearch(const wxArrayInt& ports, bool configMode);

  std::unique_ptr<cUserInstanceLock> checker;
  // Held for the whole run, offline too, beside any other run's: the update program asks for it, so that it
  // sees this run whatever runtime folder each of them has.
  std::unique_ptr<cUserInstanceLock> presence;
  std::unique_ptr<cDevices> devices;
  std::unique_ptr<cAppData> appData;
  cMessageBoxPrompts prompts;
  cMainFrame* mainFrame = nullptr;  // owned by the window library
  std::unique_ptr<cShellServices> services;
  std::unique_ptr<cInternetTransfer> transfer;
};

wxDECLARE_APP(cApp);
