// Labels, group boxes, the transparent label and panel, and the scroll bar on the display: bold fonts and
// best sizes, and the part of the background picture that each transparent window copies.
#include "ui/widgets/statictext.h"

#include <algorithm>
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/statbox.h>

#include "tests/ui/support/modaltest.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/frames.h"

namespace labels_guitest {

// Checks the sizes and painting of labels, group boxes, buttons and check boxes on a shown frame.
// Each test hangs its windows on the fixture's frame and compares them with a reference measured
// on the spot, since fonts and native sizes differ between displays. For the fitted sizes that
// reference is a plain library control, which FreshBoldFit makes bold and measures with a new
// drawing context each time. For the transparent windows it is a rectangle worked out from their
// position and the picture's size.
class LabelsTest : public ::testing::Test {
 protected:
  LabelsTest() : frame(new wxFrame(nullptr, wxID_ANY, "labels", wxDefaultPosition, wxSize(400, 300))) { frame->Show(); }
  ~LabelsTest() override {
    // Destroy on a top-level window only queues its deletion, so without this line the child
    // windows would live on after the test body and its local objects are gone.
    frame->DestroyChildren();
    frame->Destroy();
  }
  wxSize BoldExtent(const wxString& text) const {
    // Measures in the bold form of the frame's own font, the font that a child of the frame
    // inherits. The result is the bare text without any border, so tests use it only as a lower
    // bound.
    wxClientDC dc(frame);
    dc.SetFont(frame->GetFont().Bold());
    return dc.GetTextExtent(text);
  }
  // Runs the paint handlers of the window now.
  static void Paint(wxWindow& window) {
    // Refresh only marks the window as needing paint, Update repaints what is marked, and wxYield
    // handles the events still waiting. A caller may destroy the window right after this.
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
  // Passes no picture, because only the font, size and name are looked at here.
  auto* transparent = new cTransparentStaticText(frame, wxID_ANY, text, nullptr);
  for (wxWindow* window : {static_cast<wxWindow*>(label), static_cast<wxWindow*>(transparent)}) {
    SCOPED_TRACE(window->GetClassInfo()->GetClassName());
    EXPECT_TRUE(IsBold(*window));
    EXPECT_EQ(window->GetSize(), window->GetBestSize());
    // A lower bound only: the best size may add room around the text, so it need not equal the
    // extent.
    EXPECT_GE(window->GetSize().x, BoldExtent(text).x);
    EXPECT_EQ(window->GetName(), "staticText");
  }
  EXPECT_EQ(label->GetPosition(), wxPoint(7, 9)) << "the position is kept";
}

TEST_F(LabelsTest, GroupBoxIsAtLeastAsWideAsItsBoldLabel) {
  const wxString text = "Saturation pulse and measuring light settings";
  auto* box = new cStaticBox(frame, wxID_ANY, text, wxPoint(4, 4));
  EXPECT_TRUE(IsBold(*box));
  // The width alone is compared, since the height of a box does not follow from its label.
  EXPECT_GE(box->GetSize().x, BoldExtent(text).x);
  EXPECT_EQ(box->GetPosition(), wxPoint(4, 4));
  EXPECT_EQ(box->GetName(), "groupBox");
}

TEST_F(LabelsTest, ScrollBarConsumesItsSetFocusEvents) {
  auto* bar = new cScrollBar(frame, wxID_ANY);
  EXPECT_EQ(bar->GetName(), "scrollBar");
  // The event is made by hand, so the test does not depend on the display giving the focus.
  // ProcessEvent returns true only when a handler took the event without skipping it, which the
  // second check confirms on the event itself.
  wxFocusEvent focus(wxEVT_SET_FOCUS, bar->GetId());
  focus.SetEventObject(bar);
  EXPECT_TRUE(bar->GetEventHandler()->ProcessEvent(focus));
  EXPECT_FALSE(focus.GetSkipped());
}

TEST_F(LabelsTest, TransparentWindowsCopyThePictureUnderThemClippedToIt) {
  auto* panel = new wxPanel(frame, wxID_ANY, wxPoint(10, 20), wxSize(200, 100));
  // Serves only to learn the size of a label with this text. The labels under test carry the same
  // text, so the expected rectangles can be written down before they exist.
  auto* label = new cTransparentStaticText(panel, wxID_ANY, "Quorvantel-3", nullptr);
  label->Move(5, 5);
  const wxSize labelSize = label->GetSize();
  // Rectangles are in the frame's coordinates. The label at (5, 5) in a panel at (10, 20) starts
  // at (15, 25), so a 60 x 50 picture leaves it at most 45 x 25. The panel at (40, 30) keeps 20 x
  // 20 of its 50 x 40. A 12 x 12 picture ends before either begins.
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
    // Copied reduces an empty rectangle of whatever origin to the default one, so the last row
    // does not depend on where an empty intersection is placed.
    EXPECT_EQ(Copied(text->BackgroundSource()), row.label);
    EXPECT_EQ(Copied(through->BackgroundSource()), row.panel);
    // Nothing is compared after these paints; they run the paint handlers once with each picture,
    // including the one that covers nothing.
    Paint(*text);
    Paint(*through);
    // Both windows were given a pointer to the picture, so they go before it leaves scope at the
    // end of the row.
    text->Destroy();
    through->Destroy();
  }
}

// The fit as it was before its measures shared one drawing context: a fresh context for every measure.
wxSize FreshExtent(wxControl& control) {
  // Uses the control's current font and counts line breaks: a two-line label gives the width of
  // its wider line and the height of both.
  wxClientDC dc(&control);
  dc.SetFont(control.GetFont());
  return dc.GetMultiLineTextExtent(control.GetLabelText());
}

// Adds the margin to the text, then half an average character for a label that is not empty, and
// finally grows each dimension to the native best size. With text 50 x 15, margin 4 x 2, character
// width 8 and native 60 x 16, that is 58 x 17 and then 60 x 17.
wxSize FreshFitted(wxControl& control, const wxSize& margin) {
  // Drops the cached best size, which could still belong to an earlier font or text.
  control.InvalidateBestSize();
  const wxSize native = control.GetBestSize();
  wxSize fitted = FreshExtent(control) + margin;
  if (!control.GetLabelText().empty()) {
    wxClientDC dc(&control);
    dc.SetFont(control.GetFont());
    fitted.x += dc.GetCharWidth() / 2;
  }
  fitted.IncTo(native);
  return fitted;
}

// The margin is handed out beside the size so that a caller can fit the same control again after
// its font or text has changed.
struct cFreshFit {
  wxSize margin, fitted;
};

// The margin has to be taken before the font turns bold: it is what the native control adds around
// its normal text, for example 90 x 30 less 60 x 16 gives 30 x 14. It is never below zero in
// either dimension. The control is left bold.
cFreshFit FreshBoldFit(wxControl& control) {
  const wxSize native = control.GetBestSize();
  wxSize margin = native - FreshExtent(control);
  margin.IncTo(wxSize(0, 0));
  control.SetFont(control.GetFont().Bold());
  return {margin, FreshFitted(control, margin)};
}

// Each maker builds either the plain library control or the widget under test, from the same
// parent and text. The plain one becomes the reference, so a row holds for whatever font the
// display has.
TEST_F(LabelsTest, SharedMeasuresFitEveryKindOfLabelAsFreshOnesDo) {
  using cMake = std::function<wxControl*(wxWindow*, const wxString&, bool plain)>;
  const cMake staticText = [](wxWindow* parent, const wxString& text, bool plain) -> wxControl* {
    return plain ? new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, "staticText")
                 : new cStaticText(parent, wxID_ANY, text);
  };
  const cMake button = [](wxWindow* parent, const wxString& text, bool plain) -> wxControl* {
    // wxBU_EXACTFIT lifts the usual minimum width of a button, so the native size follows the
    // label even for a short text.
    return plain ? new wxButton(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT)
                 : new cButton(parent, wxID_ANY, text);
  };
  const cMake checkbox = [](wxWindow* parent, const wxString& text, bool plain) -> wxControl* {
    return plain ? new wxCheckBox(parent, wxID_ANY, text) : new cCheckbox(parent, wxID_ANY, text);
  };
  const cMake box = [](wxWindow* parent, const wxString& text, bool plain) -> wxControl* {
    return plain ? new wxStaticBox(parent, wxID_ANY, text) : new cStaticBox(parent, wxID_ANY, text);
  };
  const cMake transparent = [](wxWindow* parent, const wxString& text, bool plain) -> wxControl* {
    // The reference is the library's generic label, which it draws itself, and not the native one.
    return plain ? new wxGenericStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, "staticText")
                 : new cTransparentStaticText(parent, wxID_ANY, text, nullptr);
  };
  const struct {
    const char* what;
    cMake make;
    wxString text;
    double points;  // the parent's font size; 0 keeps the frame's
  } rows[] = {
      {"label", staticText, "Actinic light intensity", 0},
      {"two-line label", staticText, "Fv/Fm\nY(II)", 0},
      {"empty label", staticText, "", 0},
      {"hyphenated label", staticText, "Induct.-Curve", 0},
      {"label in a small font", staticText, "PAR", 7},
      {"label in a large font", staticText, "SAT-Chart", 15.5},
      {"button", button, "Start", 0},
      {"button in a large font", button, "Clear memory", 14},
      {"check box", checkbox, "Auto scale", 0},
      {"check box in a small font", checkbox, "ETR", 6.5},
      {"group box", box, "Saturation pulse", 0},
      {"group box in a large font", box, "Measuring light", 13},
      {"transparent label", transparent, "Quorvantel-3", 0},
      {"transparent label in a large font", transparent, "Quorvantel-3", 16},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto* parent = new wxPanel(frame);
    // Must come before the controls are made, because they take over the parent's font at
    // creation. The factor is wanted size over present size: 7 points from a 10 point font gives
    // 0.7.
    if (row.points > 0) parent->SetFont(parent->GetFont().Scaled(float(row.points / parent->GetFont().GetFractionalPointSize())));
    wxControl* plain = row.make(parent, row.text, true);
    const cFreshFit fresh = FreshBoldFit(*plain);
    wxControl* fitted = row.make(parent, row.text, false);
    EXPECT_EQ(fitted->GetSize(), fresh.fitted);
    EXPECT_EQ(fitted->GetBestSize(), fresh.fitted);
    parent->Destroy();
  }
}

// The margin is measured once, in the font the control started with, and serves for all steps.
// FreshBoldFit also leaves the plain control bold, so both labels start from the same font.
TEST_F(LabelsTest, LabelWhoseFontChangesKeepsFittingAsWithFreshMeasures) {
  auto* plain = new wxStaticText(frame, wxID_ANY, "Yield", wxDefaultPosition, wxDefaultSize, 0, "staticText");
  const wxSize margin = FreshBoldFit(*plain).margin;
  auto* label = new cStaticText(frame, wxID_ANY, "Yield");
  const struct {
    const char* what;
    std::function<wxFont(const wxFont&)> change;
    wxString text;
  } steps[] = {
      {"larger", [](const wxFont& font) { return font.Scaled(1.6f); }, "Yield of photosystem II"},
      {"italic", [](const wxFont& font) { return font.Italic(); }, "qP\nqN"},
      {"smaller and plain", [](const wxFont& font) { return font.Scaled(0.5f).GetBaseFont(); }, "NPQ"},
      {"emptied", [](const wxFont& font) { return font; }, ""},
  };
  // The steps build on each other: the font grows to 1.6 times, becomes italic, then halves to 0.8
  // times and loses its styles. The last one keeps the font and only empties the text, where no
  // half character is added.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    for (wxStaticText* window : {plain, static_cast<wxStaticText*>(label)}) window->SetFont(step.change(window->GetFont()));
    plain->wxStaticText::SetLabel(step.text);
    label->SetLabel(step.text);
    const wxSize fresh = FreshFitted(*plain, margin);
    EXPECT_EQ(label->GetSize(), fresh);
    // The size above was set by the label itself; dropping the cached best size now makes the
    // label compute it again, and both ways must agree.
    label->InvalidateBestSize();
    EXPECT_EQ(label->GetBestSize(), fresh) << "measured anew";
  }
}

}  // namespace labels_guitest
