// Window tests get a running wxApp on a real display.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/app.h>
#include <wx/stattext.h>

#include "harness/capturedchild.h"

TEST(GuiHarness, ShowsAFrameOnTheDisplay) {
  ASSERT_NE(wxTheApp, nullptr);
  auto* frame = new wxFrame(nullptr, wxID_ANY, "harness", wxDefaultPosition, wxSize(200, 100));
  auto* text = new wxStaticText(frame, wxID_ANY, "Fv/Fm");
  frame->Show();
  wxTheApp->Yield();
  EXPECT_TRUE(frame->IsShown());
  EXPECT_GT(text->GetBestSize().GetWidth(), 0);
  frame->Destroy();
  wxTheApp->Yield();
}

// The window test main reports a failure while a test holds its standard output captured.
TEST(GuiHarness, FailuresWhileOutputIsCapturedAreReported) { capturedchild::ExpectCapturedFailuresReported(); }
