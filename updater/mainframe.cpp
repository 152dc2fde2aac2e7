/*
 * Builds the results window without showing it and fills it while the update window is in front.
 * The Devices and Messages pages observe the shared device list from construction on, so reports
 * of the scan reach them before the frame is shown. FinishUpdate then calls ShowResults and shows
 * the frame, or destroys it after a cancel. The window is built even when the presence service
 * cannot start.
 */
#include "updater/mainframe.h"

#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/tools/ipcsocketpath.h"
#include "ui/widgets/shownstate.h"
#include "updater/devicespanel.h"
#include "updater/engine/devicelist.h"
#include "updater/infopanel.h"
#include "updater/pictures/pictures.h"
#include "updater/programtexts.h"

namespace fwupdate {

cIpcConversation* cPresenceServer::OnAcceptConnection(const wxString&) { return new cIpcConversation(); }

cMainFrame::cMainFrame()
    : wxFrame(nullptr, 0, kWindowTitle, wxPoint(10, 10), wxSize(800, 600), wxDEFAULT_FRAME_STYLE, "MainFrame") {
  SetIcon(ProgramIcon());
  servicePath = IpcSocketPath(kOwnService);
  // An empty path or a failed Listen leaves no server and an empty servicePath, so a path in
  // ServicePath() means that Listen succeeded.
  if (!servicePath.empty()) {
    server = std::make_unique<cPresenceServer>();
    if (!server->Listen(servicePath)) {
      server.reset();
      servicePath.clear();
    }
  }

  auto menu = new wxMenu;
  menu->Append(kQuitId, "Quit", wxEmptyString);
  auto bar = new wxMenuBar;
  bar->Append(menu, "File");
  SetMenuBar(bar);
  Bind(wxEVT_MENU, &cMainFrame::OnQuit, this, kQuitId);
  Bind(wxEVT_CLOSE_WINDOW, &cMainFrame::OnCloseRequest, this);
  KeepShownStateAsAsked(*this);

  auto sizer = new wxBoxSizer(wxVERTICAL);
  auto panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
  sizer->Add(panel, 1, wxEXPAND);
  auto panelSizer = new wxBoxSizer(wxHORIZONTAL);
  notebook = new wxNotebook(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "notebook");
  notebook->SetFont(notebook->GetFont().Bold());
  panelSizer->Add(notebook, 1, wxEXPAND);
  panel->SetSizer(panelSizer);

  devices = new cDevicesPanel(notebook);
  notebook->AddPage(devices, "Devices");
  GetDevices().AddObserver(*devices);
  // This must stay the second page added: ShowResults selects it by kMessagesPage, the index 1.
  messages = new cInfoPanel(notebook);
  notebook->AddPage(messages, "Messages");
  GetDevices().AddObserver(*messages);
  notebook->AddPage(MakeVersionsPage(notebook), "Firmware versions");

  SetSizer(sizer);
  Layout();
  notebook->SetSelection(0);
}

// The server's socket goes with it; the pages unregister in their own destructors.
cMainFrame::~cMainFrame() = default;

wxWindow* cMainFrame::MakeVersionsPage(wxWindow* parent) {
  auto page = new wxPanel(parent, wxID_ANY);
  auto sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(page, wxID_ANY, "Firmware versions included:"), 0, wxALL, 5);
  // Two columns, so each name and version pair fills one row. The list is read once, here: images
  // must be installed before the frame is built, as cShippedUpdateApp does ahead of cApp::OnInit.
  auto grid = new wxFlexGridSizer(2, 3, 20);
  for (const auto& [name, version] : GetDevices().ListFirmwareVersions()) {
    grid->Add(new wxStaticText(page, wxID_ANY, name));
    grid->Add(new wxStaticText(page, wxID_ANY, wxString::Format("%d", version)));
  }
  sizer->Add(grid, 0, wxALL, 5);
  page->SetSizer(sizer);
  return page;
}

void cMainFrame::ShowResults() {
  devices->RefreshDetails();
  if (GetDevices().HadProblems()) notebook->SetSelection(kMessagesPage);
}

// Not forced, so Quit passes through OnCloseRequest as a close that can be vetoed.
void cMainFrame::OnQuit(wxCommandEvent&) { Close(false); }

// Hidden, the window is the update window's, which shows it with the results or destroys it: a close request
// that reaches it then (no window manager sends one to a window it does not show) must not take it away.
void cMainFrame::OnCloseRequest(wxCloseEvent& event) {
  if (!IsShown() && event.CanVeto()) {
    event.Veto();
    return;
  }
  // Skipping passes the event to the default handler of wxWidgets, which destroys the frame.
  event.Skip();
}

}  // namespace fwupdate
