#include "engine/windows/windowmanager.h"

#include <wx/sizer.h>

#include "engine/windows/batchwindow.h"
#include "engine/windows/htmlbatchwindow.h"

cBatchWindowManager::~cBatchWindowManager() {
  for (auto& [window, screen] : onScreen) screen.watch->active = false;
  for (cBatchWindowBase* window : webWindows) delete window;
}

void cBatchWindowManager::WindowGoing(cLevelWatch& watch) {
  if (!watch.active) return;
  watch.active = false;
  watch.engine->DropWindow(watch.window);
  watch.manager->onScreen.erase(watch.window);
}

void cBatchWindowManager::Watch(cBatchEngine& engine, cBatchWindow* window, wxWindow* holder) {
  auto watch = std::make_shared<cLevelWatch>(cLevelWatch{&engine, window, this});
  onScreen[window] = {holder, watch};
  // The level goes before the window does: a close is the user's or the window manager's, a destroy the
  // application's shutdown or a page that its notebook deletes.
  holder->Bind(wxEVT_CLOSE_WINDOW, [watch](wxCloseEvent& event) {
    WindowGoing(*watch);
    event.Skip();
  });
  holder->Bind(wxEVT_DESTROY, [watch, holder](wxWindowDestroyEvent& event) {
    if (event.GetEventObject() == holder) WindowGoing(*watch);
    event.Skip();
  });
}

wxWindow* cBatchWindowManager::Release(const cBatchWindowBase* window) {
  auto found = onScreen.find(window);
  if (found == onScreen.end()) return nullptr;
  found->second.watch->active = false;
  wxWindow* holder = found->second.holder;
  onScreen.erase(found);
  return holder;
}

wxFrame* cBatchWindowManager::FrameOf(const cBatchWindowBase* window) const {
  auto found = onScreen.find(window);
  return found == onScreen.end() ? nullptr : dynamic_cast<wxFrame*>(found->second.holder);
}

cBatchWindowBase* cBatchWindowManager::CreateFrameWindow(cBatchEngine& engine, bool fullScreen) {
  wxFrame* frame = nullptr;
  if (fullScreen) {
    // The touch screen's frame has no caption or border; it fills the screen.
    frame = new wxFrame(nullptr, wxID_ANY, "Batch Window", wxPoint(0, 0), wxSize(800, 480), wxCLIP_CHILDREN, "frame");
    frame->SetBackgroundColour(*wxBLACK);
    frame->Maximize();
  } else {
    frame = new wxFrame(nullptr, wxID_ANY, "Batch Window", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
                        "frame");
  }
  auto* window = new cBatchWindow(frame, &engine, "Batch Window", fullScreen);
  Watch(engine, window, frame);
  return window;
}

cBatchWindowBase* cBatchWindowManager::CreateTabWindow(cBatchEngine& engine) {
  if (notebook == nullptr) return nullptr;
  auto* window = new cBatchWindow(notebook, &engine, "Batch Window", false);
  notebook->AddPage(window, "UI", true);
  Watch(engine, window, window);
  return window;
}

cBatchWindowBase* cBatchWindowManager::CreateWebWindow(cBatchEngine& engine) {
  auto* window = new cHtmlBatchWindow(&engine, "Html Batch Window");
  webWindows.insert(window);
  return window;
}

void cBatchWindowManager::ShowFrame(cBatchWindowBase* window) {
  wxFrame* frame = FrameOf(window);
  if (frame == nullptr) return;
  window->Show();
  auto* panel = static_cast<cBatchWindow*>(window);
  // A window sits in one sizer at a time: the earlier Show's sizer lets go of it before it is replaced.
  if (wxSizer* earlier = frame->GetSizer()) earlier->Detach(panel);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(panel, 1, wxEXPAND, 0);
  frame->SetSizer(sizer, true);
  frame->Layout();
  frame->Show();
}

void cBatchWindowManager::DestroyFrame(cBatchWindowBase* window) {
  if (wxWindow* frame = Release(window)) frame->Destroy();
}

void cBatchWindowManager::RemovePage(cBatchWindowBase* window) {
  wxWindow* page = Release(window);
  if (page == nullptr || notebook == nullptr) return;
  const int index = notebook->FindPage(page);
  if (index != wxNOT_FOUND) notebook->DeletePage(index);
}

void cBatchWindowManager::ForgetWebWindow(cBatchWindowBase* window) {
  if (webWindows.erase(window) != 0) delete window;
}

void InstallBatchWindows() {
  // Never destroyed: engines may take their windows down until the process ends.
  static auto* manager = new cBatchWindowManager();
  cBatchEngine::InstallWindowHost(manager);
}
