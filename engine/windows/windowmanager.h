// Where the batch windows of an engine live: frames of their own, pages of a notebook, or the web mirror. The
// manager makes them for the Window commands and takes them down for the engine; a frame that the user closes
// (or that goes with the application) drops its level from the engine's stack first, so that nothing calls a
// window that is gone.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <wx/frame.h>
#include <wx/notebook.h>

#include "engine/run/batchengine.h"

class cBatchWindow;

class cBatchWindowManager : public cBatchWindowHost {
 public:
  // Tab windows go into the notebook (not owned; null: a tab opens nothing).
  explicit cBatchWindowManager(wxNotebook* notebook = nullptr) : notebook(notebook) {}
  ~cBatchWindowManager() override;

  cBatchWindowBase* CreateFrameWindow(cBatchEngine& engine, bool fullScreen) override;
  cBatchWindowBase* CreateTabWindow(cBatchEngine& engine) override;
  cBatchWindowBase* CreateWebWindow(cBatchEngine& engine) override;
  void ShowFrame(cBatchWindowBase* window) override;
  void DestroyFrame(cBatchWindowBase* window) override;
  void RemovePage(cBatchWindowBase* window) override;
  // Destroys it: a forgotten mirror would go on sending device values after its program ended.
  void ForgetWebWindow(cBatchWindowBase* window) override;

  // The frame of a frame window, null when the window is not one (any more).
  wxFrame* FrameOf(const cBatchWindowBase* window) const;

  // The watch of one window on screen: while active, the window's going away drops its engine level.
  struct cLevelWatch {
    cBatchEngine* engine;
    cBatchWindowBase* window;
    cBatchWindowManager* manager;
    bool active = true;
  };

 private:
  struct cOnScreen {
    wxWindow* holder;  // the frame, or the page
    std::shared_ptr<cLevelWatch> watch;
  };
  void Watch(cBatchEngine& engine, cBatchWindow* window, wxWindow* holder);
  // Forgets the window and silences its watch; the holder, or null when the window is not known.
  wxWindow* Release(const cBatchWindowBase* window);

  static void WindowGoing(cLevelWatch& watch);

  wxNotebook* notebook;
  std::map<const cBatchWindowBase*, cOnScreen> onScreen;
  std::set<cBatchWindowBase*> webWindows;  // owned
};

// Makes the process's manager (without a notebook) the host of every engine that was given none.
void InstallBatchWindows();
