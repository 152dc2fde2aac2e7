// The row sizer of the algae page's charts, laying real windows out.
#include "spectrum/proportionalsizer.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

namespace proportionalsizer_guitest {

// Each width is the height times the item's proportion: at 300 px, 0.5 gives 150. The last item is
// also limited to the space left, so in a row of 400 px it gets 400 - 150 = 250, and never less
// than zero when the first has already passed the end.
TEST(ProportionalSizer, WidthsFollowTheHeight) {
  struct Row {
    int width, height;
    std::vector<double> proportions;
    int windows;
    std::vector<wxRect> want;
    const char* shows;
  } rows[] = {
      {1000, 300, {0.5, 1.0}, 2, {{0, 0, 150, 300}, {150, 0, 300, 300}}, "the page's setting: space stays on the right"},
      {400, 300, {0.5, 1.0}, 2, {{0, 0, 150, 300}, {150, 0, 250, 300}}, "the last one gets what remains"},
      {200, 300, {0.5, 1.0}, 2, {{0, 0, 150, 300}, {150, 0, 50, 300}}, "very narrow"},
      {100, 300, {2.0, 1.0}, 2, {{0, 0, 600, 300}, {600, 0, 0, 300}}, "a first item may reach beyond, the last gets nothing"},
      {1000, 200, {}, 2, {{0, 0, 200, 200}, {200, 0, 200, 200}}, "no proportion: squares"},
  };
  for (const Row& r : rows) {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "sizer", wxDefaultPosition, wxSize(1200, 400));
    auto* sizer = new cProportionalSizer;
    std::vector<wxWindow*> windows;
    for (int i = 0; i < r.windows; ++i) {
      windows.push_back(new wxPanel(frame, wxID_ANY));
      sizer->Add(windows.back(), 3, wxEXPAND | wxALL, 7);  // proportion, flags and border play no part
    }
    for (size_t i = 0; i < r.proportions.size(); ++i) sizer->SetItemProportion(i, r.proportions[i]);
    EXPECT_EQ(sizer->CalcMin(), wxSize(100, 100));
    frame->SetSizer(sizer);
    // Laying out by hand sets the exact size, so the frame's client area, which depends on its
    // borders, has no influence.
    sizer->SetDimension(wxPoint(0, 0), wxSize(r.width, r.height));
    for (size_t i = 0; i < windows.size(); ++i) {
      const wxRect want = r.want[i];
      EXPECT_EQ(windows[i]->GetPosition(), want.GetPosition()) << r.shows << ", window " << i;
      EXPECT_EQ(windows[i]->GetSize(), want.GetSize()) << r.shows << ", window " << i;
    }
    // The frame owns the panels and, since SetSizer, the sizer as well, so this call releases them
    // all.
    frame->Destroy();
  }
}

// Setting a proportion beyond the end fills the gap with 1.0, and setting one inside replaces it
// without changing the length. No items need to exist for that.
TEST(ProportionalSizer, ProportionListGrowsWithOnes) {
  cProportionalSizer sizer;
  EXPECT_EQ(sizer.CalcMin(), wxSize(100, 100));
  sizer.SetItemProportion(3, 2.0);
  EXPECT_EQ(sizer.Proportions(), (std::vector<double>{1.0, 1.0, 1.0, 2.0}));
  sizer.SetItemProportion(1, 0.5);
  EXPECT_EQ(sizer.Proportions(), (std::vector<double>{1.0, 0.5, 1.0, 2.0}));
  sizer.SetItemProportion(4, 3.0);
  EXPECT_EQ(sizer.Proportions(), (std::vector<double>{1.0, 0.5, 1.0, 2.0, 3.0}));
  sizer.RecalcSizes();  // no items: nothing happens
}

}  // namespace proportionalsizer_guitest
