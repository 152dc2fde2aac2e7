// The keys that page a scrolled window, typed through the X server as a user types them: GTK's scrolled
// window takes Page_Up, Page_Down, Home and End itself, and the toolkit then moves every window straight in
// it. Window tests fail on the critical line that each hidden one of those windows costs.
#pragma once
#include <wx/app.h>
#include <wx/scrolwin.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

#include "tests/support/xrequests.h"

namespace qvtest {

// Turns the event loop until the condition holds or two seconds have passed; whether it held.
inline bool LoopUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    wxYield();
    wxMilliSleep(2);
  }
  return done();
}

// What the display and the toolkit still had to deliver: a tenth of a second of the event loop.
inline void SettleDisplay() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
  while (std::chrono::steady_clock::now() < end) {
    wxYield();
    wxMilliSleep(2);
  }
}

// Gives the keyboard to focus, a control inside area that leaves the four keys to it (a check box, a
// button), and types them: area goes down at Page_Down and End and back to its top at Page_Up and Home. Area
// must have more to show than it has room for.
inline void TypeNavigationKeys(wxScrolledWindow& area, wxWindow& focus) {
  ASSERT_GT(area.GetVirtualSize().y, area.GetClientSize().y) << "the area has something to scroll";
  ASSERT_TRUE(FocusOnServer(wxGetTopLevelParent(&area)->GetHandle()));
  focus.SetFocus();
  SettleDisplay();
  ASSERT_EQ(wxWindow::FindFocus(), &focus);
  struct cKey {
    int code;
    const char* name;
    bool atTop;
  };
  const cKey keys[] = {
      {WXK_PAGEDOWN, "Page_Down", false},
      {WXK_PAGEUP, "Page_Up", true},
      {WXK_END, "End", false},
      {WXK_HOME, "Home", true},
  };
  for (const cKey& key : keys) {
    SCOPED_TRACE(key.name);
    wxUIActionSimulator typing;
    typing.Char(key.code);
    EXPECT_TRUE(LoopUntil([&] { return (area.GetViewStart().y == 0) == key.atTop; }));
    SettleDisplay();
  }
}

}  // namespace qvtest
