// The expert window of the update program: the devices found with their details, the time-stamped message
// log and the firmware versions that the program carries. Hidden while the update runs, when it refuses a
// close request; it also serves the program's own IPC service, through which a second copy sees the first.
#pragma once
#include <wx/frame.h>
#include <wx/notebook.h>

#include <memory>

#include "core/tools/privateipcserver.h"

namespace fwupdate {

class cDevicesPanel;
class cInfoPanel;

// Takes a conversation on every topic and handles no transaction: being reachable is the whole service.
class cPresenceServer : public cPrivateIpcServer {
 public:
  cIpcConversation* OnAcceptConnection(const wxString& topic) override;
};

class cMainFrame : public wxFrame {
 public:
  static constexpr int kQuitId = 1;
  static constexpr int kMessagesPage = 1;

  cMainFrame();
  ~cMainFrame() override;

  // Shows the device after the update again, and the messages when the scan had problems.
  void ShowResults();

  wxNotebook& Notebook() { return *notebook; }
  cDevicesPanel& DevicesPage() { return *devices; }
  cInfoPanel& MessagesPage() { return *messages; }
  // Where the presence service listens; empty when it could not start.
  const wxString& ServicePath() const { return servicePath; }

 private:
  wxWindow* MakeVersionsPage(wxWindow* parent);
  void OnQuit(wxCommandEvent&);
  void OnCloseRequest(wxCloseEvent& event);

  std::unique_ptr<cPresenceServer> server;
  wxString servicePath;
  wxNotebook* notebook;
  cDevicesPanel* devices;
  cInfoPanel* messages;
};

}  // namespace fwupdate
