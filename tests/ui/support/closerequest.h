// A window manager's close request to a top-level window, sent through the X server, and the event loop
// turned until the window has heard it.
#pragma once
#include <wx/app.h>
#include <wx/toplevel.h>

#include <chrono>
#include <memory>

#include "tests/support/xrequests.h"

namespace qvtest {

// False when the window had no X window or did not hear the request within five seconds; the window may be
// gone afterwards (a plain frame destroys itself at the next idle time, which has come by then).
inline bool CloseFromOutside(wxTopLevelWindow& window) {
  auto heard = std::make_shared<bool>(false);
  window.Bind(wxEVT_CLOSE_WINDOW, [heard](wxCloseEvent& event) {
    *heard = true;
    event.Skip();
  });
  if (!SendCloseRequest(window.GetHandle())) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!*heard && std::chrono::steady_clock::now() < deadline) {
    wxYield();
    wxMilliSleep(2);
  }
  // What the close left for the idle time (a frame's Destroy) happens before the caller looks.
  for (int i = 0; i < 3; ++i) wxTheApp->ProcessIdle();
  wxYield();
  return *heard;
}

}  // namespace qvtest
