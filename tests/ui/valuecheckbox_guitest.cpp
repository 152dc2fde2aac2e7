// The side bar's value box: a click through the input simulator raises the library's check-box event and
// asks the owner to redraw; the marker stands in for the tick; a disabled box writes its label in grey; its
// best size is what a drawing context of the box itself measures, in every font.
#include "ui/valuecheckbox.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "core/valuetypes.h"
#include "tests/support/testsupport.h"
#include "tests/ui/support/controltest.h"
#include "ui/updateable.h"

namespace valuecheckbox_guitest {

class cRedraws : public cUpdateable {
 public:
  cRedraws() : cUpdateable(true) {}
  void Update() override { ++count; }
  int count = 0;
};

class ValueCheckboxTest : public qvtest::cControlWindowTest {
 protected:
  static int TypeWith(bool marker) {
    for (int id = 0; id < kValueTypeCount; ++id)
      if (GetValueTypes().GetMarker(id).has_value() == marker && !GetValueTypes().GetLabel(id).empty()) return id;
    return -1;
  }
  static wxColour Curve(int type) {
    const cRgb rgb = GetValueTypes().GetForegroundColour(type);
    return wxColour(rgb.red, rgb.green, rgb.blue);
  }
  // The box drawn on a bitmap of its size.
  static wxImage Picture(cValueCheckbox& box) {
    const wxSize size = box.GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
      wxMemoryDC dc(bitmap);
      box.Draw(dc);
    }
    return bitmap.ConvertToImage();
  }
  static int Count(const wxImage& image, const wxRect& area, const wxColour& colour) {
    int n = 0;
    for (int x = area.GetLeft(); x <= area.GetRight(); ++x)
      for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
        n += image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                     image.GetBlue(x, y) == colour.Blue()
                 ? 1
                 : 0;
    return n;
  }
};

TEST_F(ValueCheckboxTest, ClickRaisesTheCheckboxEventAndAsksForARedraw) {
  cRedraws owner;
  auto* box = new cValueCheckbox(frame, &owner, TypeWith(false));
  new wxPanel(frame);  // a frame fits an only child to itself
  box->Move(30, 30);
  box->SetSize(box->GetBestSize());
  int events = 0, lastInt = -1;
  box->Bind(wxEVT_CHECKBOX, [&](wxCommandEvent& e) {
    ++events;
    lastInt = e.GetInt();
  });
  frame->Raise();
  for (const qvtest::Deadline settled(50); !settled.Passed();) {
    wxMilliSleep(5);
    wxYield();
  }
  const int before = owner.count;
  wxUIActionSimulator simulator;
  const wxRect rect = box->GetScreenRect();
  simulator.MouseMove(rect.GetLeft() + 4, rect.GetTop() + rect.GetHeight() / 2);
  wxYield();
  simulator.MouseClick();
  for (const qvtest::Deadline deadline(1000); !deadline.Passed() && events == 0;) {
    wxMilliSleep(10);
    wxYield();
  }
  EXPECT_EQ(events, 1);
  EXPECT_EQ(lastInt, 1);
  EXPECT_TRUE(box->GetValue());
  EXPECT_GT(owner.count, before);
}

TEST_F(ValueCheckboxTest, MarkerStandsInForTheTick) {
  const int type = TypeWith(true);
  ASSERT_GE(type, 0);
  auto* box = new cValueCheckbox(frame, nullptr, type);
  box->SetSize(box->GetBestSize());
  const int h = box->GetClientSize().y;
  const wxRect glyph(0, 0, h, h);
  const int unticked = Count(Picture(*box), glyph, Curve(type));
  box->SetValue(true);
  EXPECT_GT(Count(Picture(*box), glyph, Curve(type)), unticked) << "the marker in the curve colour";
}

TEST_F(ValueCheckboxTest, DisabledLabelIsGrey) {
  const int type = TypeWith(false);
  auto* box = new cValueCheckbox(frame, nullptr, type);
  box->SetSize(box->GetBestSize());
  const wxSize size = box->GetClientSize();
  const wxRect label(size.y + 3, 0, size.x - size.y - 3, size.y);
  EXPECT_GT(Count(Picture(*box), label, Curve(type)), 0);
  box->Disable();
  const wxImage disabled = Picture(*box);
  EXPECT_EQ(Count(disabled, label, Curve(type)), 0);
  EXPECT_GT(Count(disabled, label, wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT)), 0);
}

// Labels with descenders, accents and other scripts, plain and bold in several sizes; each label is asked twice
// in a font, so that the second answer comes from what the first measured.
TEST_F(ValueCheckboxTest, BestSizeIsWhatTheBoxOwnContextMeasures) {
  const wxString labels[] = {L"Fv/Fm", L"Y(II)", L"qP", L"gjpqy", L"ETR", L"\u00c4\u00f6\u00fc \u00df\u00b5\u00b0",
                             L"\u0424\u043b\u0443\u043e\u0440", L"PAR \u00b5mol", L"NPQ (qN)", L"1-qL", L""};
  auto* box = new cValueCheckbox(frame, nullptr, TypeWith(false));
  const wxSize glyph = wxRendererNative::Get().GetCheckBoxSize(box);
  const wxFont base = box->GetFont();
  for (const int points : {7, 8, 9, 11, 14, 20})
    for (const bool bold : {false, true})
      for (int pass = 0; pass < 2; ++pass)
        for (const wxString& label : labels) {
          wxFont font = base;
          font.SetPointSize(points);
          if (bold) font.MakeBold();
          box->SetFont(font);
          box->SetLabel(label);
          wxSize text;
          {
            wxClientDC dc(box);
            dc.SetFont(font);
            text = dc.GetTextExtent(label);
          }
          const int h = std::max(text.y, glyph.y);
          EXPECT_EQ(box->GetBestSize(), wxSize(h + 3 + text.x, h))
              << label << " at " << points << " pt" << (bold ? " bold" : "") << ", pass " << pass;
        }
}

}  // namespace valuecheckbox_guitest
