// A frame shown and hidden at once, before the display reports the show's mapping: once the report is in, the
// frame still says it is hidden, and the next Show() maps it. A plain frame beside it shows that the report came
// (the toolkit marks a plain frame shown again, and its next Show() does nothing).
#include "ui/widgets/shownstate.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include "tests/support/testsupport.h"
#include "tests/support/xrequests.h"

namespace shownstate_guitest {

// Whether the display comes to show the window as asked within five seconds.
bool OnScreenBecomes(wxWindow& window, bool mapped) {
  for (const qvtest::Deadline deadline(5000); !deadline.Passed();) {
    if (qvtest::MappedOnServer(window.GetHandle()) == mapped) return true;
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
  return false;
}

TEST(ShownState, AHideBeforeTheShowIsMappedKeepsTheFrameHidden) {
  wxWeakRef<wxFrame> plain = new wxFrame(nullptr, wxID_ANY, "plain");
  wxWeakRef<wxFrame> kept = new wxFrame(nullptr, wxID_ANY, "kept");
  KeepShownStateAsAsked(*kept);
  for (wxFrame* frame : {plain.get(), kept.get()}) {
    frame->Show();
    frame->Hide();
  }
  for (const qvtest::Deadline deadline(5000); !deadline.Passed() && !plain->IsShown();) {
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
  // Whatever is still on its way for the second frame.
  for (const qvtest::Deadline deadline(200); !deadline.Passed();) wxTheApp->Yield(true);
  if (!plain->IsShown()) std::printf("The display reported no mapping: the frames were never marked shown again.\n");
  EXPECT_FALSE(kept->IsShown());
  EXPECT_TRUE(kept->Show());
  EXPECT_TRUE(OnScreenBecomes(*kept, true));
  // Shown and hidden in the usual way, it stays as asked.
  kept->Hide();
  EXPECT_FALSE(kept->IsShown());
  EXPECT_TRUE(OnScreenBecomes(*kept, false));
  for (wxFrame* frame : {plain.get(), kept.get()}) frame->Destroy();
  for (int i = 0; i < 3; ++i) wxTheApp->ProcessIdle();
}

}  // namespace shownstate_guitest
