// Saves what a frame shows on the screen as a picture below the build folder (artifacts/<name>.png), for
// people to look at; nothing is asserted about its pixels.
#pragma once
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/window.h>

#include "tests/support/testsupport.h"

namespace qvtest {

inline void SaveScreenshot(wxWindow& frame, const char* name) {
  for (int i = 0; i < 5; ++i) wxYield();
  const wxRect area(frame.GetScreenPosition(), frame.GetSize());
  wxBitmap shot(area.width, area.height);
  {
    wxScreenDC screen;
    wxMemoryDC dc(shot);
    dc.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
  }
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  const wxString folder = wxString::FromUTF8(BinaryDir() + "/artifacts");
  wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  EXPECT_TRUE(shot.ConvertToImage().SaveFile(folder + "/" + name + ".png", wxBITMAP_TYPE_PNG));
}

}  // namespace qvtest
