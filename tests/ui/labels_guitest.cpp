// Labels, group boxes, the transparent label and panel, and the scroll bar on the display: bold fonts and
// best sizes, and the part of the background picture that each transparent window copies.
#include "ui/widgets/statictext.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/frame.h>

#include "tests/ui/support/modaltest.h"
#include "ui/widgets/frames.h"

namespace labels_guitest {

class LabelsTest : public ::testing::Test {
 protected:
  LabelsTest() : frame(new wxFrame(nullptr, wxID_ANY, "labels", wxDefaultPosition, wxSize(400, 300))) { frame->Show(); }
  ~LabelsTest() override {
    frame->DestroyChildren();
    frame->Destroy();
  }
  wxSize BoldExtent(const wxString& text) const {
    wxClientDC dc(frame);
    dc.SetFont(frame->GetFont().Bold());
    return dc.GetTextExtent(text);
  }
  // Runs the paint handlers of the window now.
  static void Paint(wxWindow& window) {
    window.Refresh();
    window.Update();
    wxYield();
  }

  qvtest::cModalGuard guard;
  wxFrame* frame;
};

// Any empty rectangle copies nothing.
wxRect Copied(const wxRect& source) { return source.IsEmpty() ? wxRect() : source; }

bool IsBold(const wxWindow& window) { return window.GetFont().GetWeight() == wxFONTWEIGHT_BOLD; }

TEST_F(LabelsTest, LabelsAreBoldAndExactlyAsLargeAsTheirBestSize) {
  const wxString text = "Actinic light intensity";
  auto* label = new cStaticText(frame, wxID_ANY, text, wxPoint(7, 9));
  auto* transparent = new cTransparentStaticText(frame, wxID_ANY, text, nullptr);
  for (wxWindow* window : {static_cast<wxWindow*>(label), static_cast<wxWindow*>(transparent)}) {
    SCOPED_TRACE(window->GetClassInfo()->GetClassName());
    EXPECT_TRUE(IsBold(*window));
    EXPECT_EQ(window->GetSize(), window->GetBestSize());
    EXPECT_GE(window->GetSize().x, BoldExtent(text).x);
    EXPECT_EQ(window->GetName(), "staticText");
  }
  EXPECT_EQ(label->GetPosition(), wxPoint(7, 9)) << "the position is kept";
}

TEST_F(LabelsTest, GroupBoxIsAtLeastAsWideAsItsBoldLabel) {
  const wxString text = "Saturation pulse and measuring light settings";
  auto* box = new cStaticBox(frame, wxID_ANY, text, wxPoint(4, 4));
  EXPECT_TRUE(IsBold(*box));
  EXPECT_GE(box->GetSize().x, BoldExtent(text).x);
  EXPECT_EQ(box->GetPosition(), wxPoint(4, 4));
  EXPECT_EQ(box->GetName(), "groupBox");
}

TEST_F(LabelsTest, ScrollBarConsumesItsSetFocusEvents) {
  auto* bar = new cScrollBar(frame, wxID_ANY);
  EXPECT_EQ(bar->GetName(), "scrollBar");
  wxFocusEvent focus(wxEVT_SET_FOCUS, bar->GetId());
  focus.SetEventObject(bar);
  EXPECT_TRUE(bar->GetEventHandler()->ProcessEvent(focus));
  EXPECT_FALSE(focus.GetSkipped());
}

TEST_F(LabelsTest, TransparentWindowsCopyThePictureUnderThemClippedToIt) {
  auto* panel = new wxPanel(frame, wxID_ANY, wxPoint(10, 20), wxSize(200, 100));
  auto* label = new cTransparentStaticText(panel, wxID_ANY, "Quorvantel-3", nullptr);
  label->Move(5, 5);
  const wxSize labelSize = label->GetSize();
  const struct {
    const char* what;
    wxSize picture;
    wxRect label;  // what the nested label copies
    wxRect panel;  // what the transparent panel at (40, 30), 50 x 40, copies
  } rows[] = {
      {"picture larger than both", wxSize(300, 200), wxRect(wxPoint(15, 25), labelSize), wxRect(40, 30, 50, 40)},
      {"picture ending inside both", wxSize(60, 50),
       wxRect(wxPoint(15, 25), wxSize(std::min(labelSize.x, 45), std::min(labelSize.y, 25))), wxRect(40, 30, 20, 20)},
      {"picture ending before both", wxSize(12, 12), wxRect(), wxRect()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    wxBitmap picture(row.picture.x, row.picture.y);
    auto* text = new cTransparentStaticText(panel, wxID_ANY, "Quorvantel-3", &picture);
    text->Move(5, 5);
    auto* through = new cTransparentPanel(frame, wxID_ANY, &picture, wxPoint(40, 30), wxSize(50, 40));
    EXPECT_EQ(Copied(text->BackgroundSource()), row.label);
    EXPECT_EQ(Copied(through->BackgroundSource()), row.panel);
    Paint(*text);
    Paint(*through);
    text->Destroy();
    through->Destroy();
  }
}

}  // namespace labels_guitest
