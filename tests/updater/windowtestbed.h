// What the update program's window tests share: a private runtime folder for the IPC sockets, a pass of the
// event loop until something holds, and the windows of a run that a test may hold and drop.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <wx/app.h>
#include <wx/stopwatch.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include "tests/support/testsupport.h"
#include "tests/ui/support/screenshot.h"

namespace windowtestbed {

// XDG_RUNTIME_DIR points to a fresh folder of mode 0700 for as long as the object lives, so that the
// sockets of one test never meet another's or the desktop's.
class cPrivateRuntime {
 public:
  cPrivateRuntime() {
    std::string pattern = qvtest::TestHome() + "/runtime-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) folder = pattern;
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    hadOld = old != nullptr;
    if (hadOld) oldValue = old;
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  }
  ~cPrivateRuntime() {
    if (hadOld)
      ::setenv("XDG_RUNTIME_DIR", oldValue.c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  const std::string& Folder() const { return folder; }
  std::string Socket(const std::string& service) const { return folder + "/" + service + ".ipc"; }

 private:
  std::string folder;
  bool hadOld = false;
  std::string oldValue;
};

// Runs the event loop until the condition holds; false after the time is up.
inline bool RunUntil(const std::function<bool()>& condition, long ms = 30000) {
  const wxStopWatch watch;
  while (!condition()) {
    if (watch.Time() > ms) return false;
    wxTheApp->Yield(true);
    ::usleep(5000);
  }
  return true;
}

// Lets destroyed windows go.
inline void Settle() {
  for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
  wxTheApp->ProcessIdle();
}

// Destroys the window when the test leaves, however it leaves, unless it is gone by then.
class cWindowGuard {
 public:
  explicit cWindowGuard(wxWindow* window) : window(window) {}
  ~cWindowGuard() {
    if (window) window->Destroy();
    Settle();
  }

 private:
  wxWeakRef<wxWindow> window;
};

// A picture of the window once it had time to map and paint, saved as a test artifact.
inline void Shoot(wxWindow& window, const char* name) {
  window.Show();
  window.Raise();
  const wxStopWatch watch;
  while (watch.Time() < 700) {
    wxTheApp->Yield(true);
    window.Update();
    ::usleep(10000);
  }
  qvtest::SaveScreenshot(window, name);
}

// The shown top-level windows with this title.
inline int ShownWindows(const wxString& title) {
  int count = 0;
  for (wxWindow* window : wxTopLevelWindows)
    if (window->IsShown() && !window->IsBeingDeleted() && window->GetLabel() == title) ++count;
  return count;
}

}  // namespace windowtestbed
