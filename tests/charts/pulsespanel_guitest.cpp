// The SAT-Chart page on the display: its column headers, side rows, the highlight of a selection, the
// Options menu, the wheel over a column and over the free part of the columns window as the pointer moves
// there, and clicks on a side row.
#include "charts/pulsespanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "core/commandnametable.h"
#include "core/commandrouter.h"
#include "core/guitexts.h"
#include "core/variablestore.h"
#include "data/satmeasure.h"
#include "data/windata.h"
#include "tests/data/loadfakes.h"
#include "tests/data/support/datafixture.h"
#include "tests/devices/support/busrecorder.h"
#include "tests/ui/support/controltest.h"
#include "ui/pulsegraph.h"
#include "ui/valuespanel.h"
#include "ui/viewfield.h"
#include "ui/wheelforward.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/frames.h"
#include "ui/widgets/statictext.h"

namespace pulsespanel_guitest {

// Keeps the popped-up menu's items instead of waiting for the user.
class cTestPulsesPanel : public cPulsesPanel {
 public:
  using cPulsesPanel::cPulsesPanel;
  std::vector<std::string> popped;
  wxPoint poppedAt;

 protected:
  void PopupOptions(wxMenu& menu, const wxPoint& point) override {
    // Just the last menu is kept, as copied labels with "-" for a separator, so the menu need not
    // outlive the call.
    popped.clear();
    for (const wxMenuItem* item : menu.GetMenuItems())
      popped.push_back(item->IsSeparator() ? "-" : item->GetItemLabelText().utf8_string());
    poppedAt = point;
  }
};

// Adds nothing of its own; the fixture needs a sender for its commands.
class cPoster : public cCommandProcessor {};

class PulsesPanelTest : public qvtest::cControlWindowTest {
 protected:
  // The order counts: the overrides are in place before the data object and the page are built,
  // and the AddChannel commands go out after the page exists, since they give it its columns.
  PulsesPanelTest() {
    InitGuiTexts();
    // The side rows show clock times, so the zone is fixed to make the expected texts hold on any
    // machine; tzset makes the C library take up the change.
    setenv("TZ", "UTC", 1);
    tzset();
    SetVariableStoreOverride(&store);
    SetCommandRouterOverride(&router);
    names = std::make_unique<cCommandNameTable>();
    SetCommandNameTableOverride(names.get());
    devices.Add(1);
    devices.Add(2);
    SetDeviceCollection(&devices);
    data = std::make_unique<cWinData>(prompts, loadDevices, timer);
    data->SetDevices(&devices);
    frame->SetSize(wxSize(900, 700));
    page = new cTestPulsesPanel(frame, *data);
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->GetSizer()->Add(page, 1, wxEXPAND);
    // The frame got its size before it had a sizer, so the layout is run by hand to give the page
    // its real height.
    frame->Layout();
    for (auto& device : devices.devices) poster.PostCommand(std::make_unique<cDeviceCommand>("AddChannel", device.get()));
    page->SetUpdateActive(true);
  }
  ~PulsesPanelTest() override {
    // The page refers to the data object and has to go first. The global overrides are taken back
    // while the members they point to still exist.
    frame->DestroyChildren();
    data.reset();
    SetDeviceCollection(nullptr);
    SetCommandNameTableOverride(nullptr);
    SetCommandRouterOverride(nullptr);
    SetVariableStoreOverride(nullptr);
  }

  // n pulse rows of both devices, ten seconds apart from 2023-11-14 22:13:30 UTC on.
  void AddPulses(int n) {
    for (int i = 1; i <= n; ++i)
      for (int device : {1, 2}) {
        // The device number, as an offset of 1 or 2 milliseconds, keeps the two times apart within
        // one pulse row.
        const int64_t t = datatest::kBaseTime + i * 10'000 + device;
        cSatMeasure* m = datatest::Pulse(t, device, i);
        m->SetSatGraph(std::make_unique<cMultiOnlineMeasure>(t, device, 26, i, 10, 1, std::vector<int32_t>{5, 9, 7}));
        // As a device delivers it: the data object announces the new row to the page.
        poster.PostCommand(std::make_unique<cDataDeliveryCommand>(std::unique_ptr<cDataEntry>(m)));
      }
  }
  // label picks 0 date, 1 time, 2 measure number, 3 report line. Neither index is checked, so row
  // has to be one of the page's side rows.
  std::string SideText(int row, int label) const {
    const cSideValuesPanel* side = page->admin.sideRows[size_t(row)];
    const cStaticText* labels[] = {side->dateLabel, side->timeLabel, side->measureLabel, side->reportLabel};
    return labels[label]->GetLabel().utf8_string();
  }

  cVariableStore store;
  cCommandRouter router;
  std::unique_ptr<cCommandNameTable> names;
  datatest::TestDevices devices;
  qvtest::cScriptedControlPrompts prompts;
  datatest::cFakeLoadDevices loadDevices;
  cDataTimer timer;
  std::unique_ptr<cWinData> data;
  cPoster poster;
  // Owned by frame, which destroys it in the destructor above.
  cTestPulsesPanel* page = nullptr;
};

TEST_F(PulsesPanelTest, ColumnsAndSideRowsShowThePulses) {
  AddPulses(20);
  page->Update();
  ASSERT_EQ(page->admin.columns.size(), 2u);
  EXPECT_EQ(page->admin.columns[0]->header->GetText(), "#1");
  EXPECT_EQ(page->admin.columns[1]->header->GetText(), "#2");
  EXPECT_TRUE(page->sidePanel->IsShown());
  const int rows = page->RowCount();
  // The last visible row is the empty one after the pulses, so two rows are the least with which
  // row 0 shows a pulse.
  ASSERT_GE(rows, 2);
  const int top = page->rows.TopRow();
  EXPECT_EQ(top, 20 + 1 - rows) << "the last page";
  // Pulse row top is measure top + 1, ten seconds per measure after 22:13:20.
  const int measure = top + 1;
  EXPECT_EQ(SideText(0, 0), "2023-11-14");
  // Counts on from 22:13:20: measure 20 lies 20 + 200 = 220 seconds after 22:13:00, thus at
  // 22:16:40.
  EXPECT_EQ(SideText(0, 1), wxString::Format("22:%02d:%02d", 13 + (20 + measure * 10) / 60, (20 + measure * 10) % 60));
  EXPECT_EQ(SideText(0, 2), std::to_string(measure));
  EXPECT_EQ(SideText(0, 3), std::to_string(page->rows.PulseRows()[size_t(top)] + 1)) << "report line from 1";
  EXPECT_TRUE(page->admin.columns[0]->graphs[0]->IsShown());
  EXPECT_EQ(page->admin.columns[1]->measures[0]->GetDeviceNumber(), 2);
  // With top = 21 - rows this row stands for pulse row 20, one past the last, which is 19.
  EXPECT_FALSE(page->admin.sideRows[size_t(rows - 1)]->IsShown()) << "the row past the last pulse is empty";
}

TEST_F(PulsesPanelTest, ASelectionIsHighlightedInSideRowsAndValuesTables) {
  AddPulses(20);
  page->Update();
  const int top = page->rows.TopRow();
  // SetSelection takes report rows, hence the way through PulseRows. No Update is called here: the
  // change of selection has to bring the highlight on screen by itself.
  data->SetSelection(page->rows.PulseRows()[size_t(top + 1)], page->rows.PulseRows()[size_t(top + 1)]);
  EXPECT_TRUE(page->rows.HasSelection());
  const wxColour highlight(150, 150, 255);
  EXPECT_EQ(page->admin.sideRows[1]->GetBackgroundColour(), highlight);
  EXPECT_EQ(page->admin.columns[0]->values[1]->GetBackgroundColour(), highlight);
  EXPECT_EQ(page->admin.columns[1]->values[1]->GetBackgroundColour(), highlight);
  EXPECT_NE(page->admin.sideRows[0]->GetBackgroundColour(), highlight);
  EXPECT_NE(page->admin.columns[0]->values[0]->GetBackgroundColour(), highlight);
}

TEST_F(PulsesPanelTest, TheOptionsMenuOffersJumpingOnlyWithASelection) {
  AddPulses(5);
  page->Update();
  qvtest::ClickButton(*page->optionsButton);
  EXPECT_EQ(page->popped, (std::vector<std::string>{"Follow Selection"}));
  const wxPoint button = page->optionsButton->GetPosition();
  // The menu opens at the button's lower left corner.
  EXPECT_EQ(page->poppedAt, wxPoint(button.x, button.y + page->optionsButton->GetSize().GetHeight()));
  EXPECT_TRUE(page->BuildOptionsMenu()->IsChecked(cPulsesPanel::idFollowSelection));

  data->SetSelection(page->rows.PulseRows()[0], page->rows.PulseRows()[0]);
  qvtest::ClickButton(*page->optionsButton);
  EXPECT_EQ(page->popped, (std::vector<std::string>{"Follow Selection", "-", "Jump to Selection"}));

  // Sends what a click on the checked item would, with 0 for unchecked, since the test panel opens
  // no real menu.
  wxCommandEvent follow(wxEVT_MENU, cPulsesPanel::idFollowSelection);
  follow.SetInt(0);
  page->ProcessWindowEvent(follow);
  EXPECT_FALSE(page->rows.FollowSelection());
  EXPECT_FALSE(page->BuildOptionsMenu()->IsChecked(cPulsesPanel::idFollowSelection));
}

TEST_F(PulsesPanelTest, TheWheelOverAColumnScrollsTheRows) {
  AddPulses(30);
  page->Update();
  const int top = page->rows.TopRow();
  cPulseColPanel* column = page->admin.columns[0];
  // Names the column as receiver directly, without a pointer. It is released at the end so that
  // the slot does not keep a column the fixture destroys.
  column->SetWheelReceiver();
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  // 240 at a delta of 120 is two notches up, so the top row falls by two.
  wheel.m_wheelRotation = 240;
  wheel.m_wheelDelta = 120;
  ForwardMouseWheel(GetWheelReceiverSlot(), wheel);
  EXPECT_EQ(page->rows.TopRow(), top - 2);
  EXPECT_EQ(SideText(0, 2), std::to_string(top - 2 + 1));
  EXPECT_EQ(page->rowScrollBar->GetThumbPosition(), top - 2);
  column->ReleaseWheelReceiver();
}

// The pointer moving over the page makes the window under it the wheel's receiver through the windows' own
// tables; a turn then scrolls the rows by the same amount over a column as over the columns window's free part.
TEST_F(PulsesPanelTest, TheWheelScrollsAlikeWhereverThePointerEnteredTheColumns) {
  AddPulses(40);
  page->Update();
  frame->Raise();
  wxYield();
  cPulseColPanel* column = page->admin.columns[1];
  const wxSize area = page->columnsWindow->GetClientSize();
  // Five pixels inside the right edge. The check below makes sure that the columns do not reach
  // that far; otherwise the free part would not be tested at all.
  const wxPoint freePart = page->columnsWindow->ClientToScreen(wxPoint(area.x - 5, area.y / 2));
  ASSERT_GT(page->columnsWindow->ScreenToClient(freePart).x, column->GetRect().GetRight()) << "right of the columns";
  const wxPoint inColumn = column->ClientToScreen(wxPoint(column->GetClientSize().x / 2, 40));
  const wxPoint outside = frame->ClientToScreen(wxPoint(5, 5));
  wxUIActionSimulator pointer;
  // Each path starts where the one before ended, so its second point crosses a border between
  // windows and the receiver has to change.
  const struct {
    const char* name;
    std::vector<wxPoint> path;
  } rows[] = {
      {"into the free part", {outside, freePart}},
      {"on into a column", {freePart, inColumn}},
      {"back out of the column", {inColumn, freePart}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (const wxPoint& at : row.path) {
      pointer.MouseMove(at);
      // Enter and leave events arrive through the event loop, so it runs several times before the
      // receiver is used.
      for (int i = 0; i < 5; ++i) wxYield();
    }
    // Read anew for each path, because the turn before moved the rows by one.
    const int top = page->rows.TopRow();
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    // As the program's event filter hands the turn on.
    ForwardMouseWheel(GetWheelReceiverSlot(), wheel);
    EXPECT_EQ(page->rows.TopRow(), top - 1);
  }
  pointer.MouseMove(outside);
  wxYield();
}

// A single click on a side row clears a selection, and posts that once; without one it posts nothing.
TEST_F(PulsesPanelTest, AClickOnASideRowClearsASelectionOnce) {
  AddPulses(10);
  page->Update();
  frame->Raise();
  wxYield();
  qvtest::BusRecorder recorder;
  const cSideValuesPanel* side = page->admin.sideRows[0];
  wxUIActionSimulator pointer;
  auto click = [&] {
    // Apart by more than the double-click time, so that each stays a single click.
    wxMilliSleep(600);
    pointer.MouseMove(side->ClientToScreen(wxPoint(side->GetClientSize().x - 4, side->GetClientSize().y / 2)));
    wxYield();
    pointer.MouseClick();
    for (int i = 0; i < 5; ++i) wxYield();
  };
  click();
  EXPECT_TRUE(recorder.Lines({ch_Selection}).empty()) << "no selection: nothing";
  data->SetSelection(page->rows.PulseRows()[0], page->rows.PulseRows()[1]);
  ASSERT_TRUE(page->rows.HasSelection());
  // Drops whatever setting the selection posted, so that the line expected below comes from the
  // click.
  recorder.Clear();
  click();
  EXPECT_FALSE(page->rows.HasSelection());
  EXPECT_EQ(recorder.Lines({ch_Selection}), std::vector<std::string>{"8 Selection=0"});
  // The recorder is not cleared before this click, so a list that still holds one line shows that
  // the click posted nothing.
  click();
  EXPECT_EQ(recorder.Lines({ch_Selection}), std::vector<std::string>{"8 Selection=0"}) << "once";
}

}  // namespace pulsespanel_guitest
