// Saves what a frame shows on the screen as a picture below the build folder (artifacts/<name>.png), for
// people to look at; nothing is asserted about its pixels.
#pragma once
#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/window.h>

#include <vector>

#include "tests/support/screengrab.h"
#include "tests/support/testsupport.h"

namespace qvtest {

inline void SaveScreenshot(wxWindow& frame, const char* name) {
  // GTK draws on its frame clock, which runs only inside a running main loop: yielding handles the events
  // but leaves the screen as it was. A short loop of its own lets the window paint what it shows now.
  {
    wxGUIEventLoop loop;
    wxTimer end;
    end.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
    end.StartOnce(150);
    loop.Run();
  }
  const wxRect area(frame.GetScreenPosition(), frame.GetSize());
  std::vector<unsigned char> rgb;
  ASSERT_TRUE(GrabScreenArea(area.x, area.y, area.width, area.height, rgb));
  wxImage shot(area.width, area.height, rgb.data(), true);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  const wxString folder = wxString::FromUTF8(BinaryDir() + "/artifacts");
  wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  EXPECT_TRUE(shot.SaveFile(folder + "/" + name + ".png", wxBITMAP_TYPE_PNG));
}

}  // namespace qvtest
