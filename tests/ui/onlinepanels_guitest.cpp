// The Online page and the bus-group table fed by the real device collection with test devices: the page's
// grid from the current device's online values, its rebuilds, the external-PAR switch and its colour; the
// table's header texts and rows, the rows that only real channels get, each row's comment field bound to its
// own device's comment, the colours when a device goes and comes back, and the device-numbered values that
// reach only their own row.
#include "ui/onlinepanels.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "core/commands.h"
#include "core/valuetypeids.h"
#include "core/varcommand.h"
#include "tests/devices/support/testdevices.h"
#include "tests/ui/support/modaltest.h"
#include "tests/ui/support/screenshot.h"
#include "ui/checkboxes.h"
#include "ui/commandtext.h"
#include "ui/viewfield.h"
#include "ui/widgets/frames.h"
#include "ui/widgets/statictext.h"

namespace onlinepanels_guitest {

using qvtest::TestDevice;

// Drives the Online page and the group table through the device collection and the bus. A test
// adds devices, builds a panel on the fixture's holder, then makes a device current, loses one or
// posts a command, and reads the panel back at once, so it relies on a post having taken effect
// when the call returns. Cells turns a whole grid into strings, which lets a layout be compared in
// one step, while Find and FindRow reach single windows and rows.
const wxColour kWhite(255, 255, 255);
const wxColour kOrange(250, 160, 20);

// A fluorometer that declares the types it delivers as its online values.
class cOnlineDevice : public TestDevice {
 public:
  using TestDevice::TestDevice;
  // ValueTypes() is asked again at each call, so a type added after the device was made is
  // included the next time a page builds its grid.
  std::vector<int> GetOnlineValueIds() const override { return ValueTypes(); }
};
cDevice* MakeOnlineDevice(const cModelArguments& a) { return new cOnlineDevice(a, 0); }

const wxColour kGrey(192, 192, 192);

// Gives the panels under test a shown frame and a plain parent panel. The device collection, the
// recorder that posts and the helpers that change devices come from the base fixture.
class OnlinePanelsTest : public qvtest::DeviceFixture {
 protected:
  OnlinePanelsTest() : frame(new wxFrame(nullptr, wxID_ANY, "online", wxPoint(0, 0), wxSize(900, 600))) {
    // The 3 is the number that Add passes to Create, so this has to be set before the first Add;
    // the devices then come from MakeOnlineDevice and offer their value types as online values.
    SetModelMakerOverride(3, &MakeOnlineDevice);
    holder = new wxPanel(frame);
    frame->Show();
  }
  ~OnlinePanelsTest() override {
    // Destroy on a wxWidgets top-level window may put the deletion off until idle time. Destroying
    // the children here removes the panels at once, while the base fixture's recorder and
    // collection still exist.
    frame->DestroyChildren();
    frame->Destroy();
  }

  // The types are added only after Create has returned, so tests that look at the page's grid call
  // MakeCurrent after this to have it built with the full list.
  TestDevice* Add(int number, const std::vector<int>& online, bool isVirtual = false) {
    TestDevice* device = Create(number, 3, isVirtual);
    for (int type : online) device->AddValueType(type);
    return device;
  }
  void PostPlain(const wxString& text) { recorder->Post(std::make_unique<cCommand>(ch_ValList, text)); }
  void PostValue(int channel, const wxString& name, int value, int device) {
    recorder->Post(std::make_unique<cVarCommand>(channel, name, value, device));
  }
  // What the grid holds in order: a label's text, "[]" for a value field, "_" for a spacer.
  static std::vector<std::string> Cells(const wxFlexGridSizer& grid) {
    // A spacer has no window, so it is tested first; otherwise its null window would fail both
    // casts and read as "[]". Whatever is neither a check box nor a static text counts as a value
    // field.
    std::vector<std::string> cells;
    for (wxSizerItem* item : grid.GetChildren()) {
      if (item->IsSpacer()) {
        cells.push_back("_");
      } else if (auto* box = dynamic_cast<wxCheckBox*>(item->GetWindow())) {
        cells.push_back("[x] " + box->GetLabel().utf8_string());
      } else if (auto* text = dynamic_cast<wxStaticText*>(item->GetWindow())) {
        cells.push_back(text->GetLabel().utf8_string());
      } else {
        cells.push_back("[]");
      }
    }
    return cells;
  }
  // Returns the first window of type T in grid order, or null when there is none. The null window
  // of a spacer fails the cast and is passed over.
  template <class T>
  static T* Find(const wxFlexGridSizer& grid) {
    for (wxSizerItem* item : grid.GetChildren())
      if (auto* window = dynamic_cast<T*>(item->GetWindow())) return window;
    return nullptr;
  }

  // Declared before frame, so the guard is in place before the constructor makes the first window
  // and lasts until the destructor body is done.
  qvtest::cModalGuard guard;
  wxFrame* frame;
  wxPanel* holder;
};

TEST_F(OnlinePanelsTest, FiveValuesGiveTwoGroupsDownTheFirstColumnFirst) {
  Add(1, {vt_cFt, vt_F, vt_FmPrime, vt_YII, vt_ETR});
  auto* page = new cOnlineValuesPanel2(holder, true);
  MakeCurrent(1);
  EXPECT_EQ(page->Box()->GetLabel(), "Online (#1)");
  EXPECT_EQ(page->Grid()->GetCols(), 5);
  // The list reads row by row while the values run down. Two groups of label and field plus one
  // separator make 2 * 2 + 1 = 5 columns, and four rows give 20 cells. An empty place takes two
  // spacers, one for the label and one for the field.
  const std::vector<std::string> expected = {
      "Ft",     "[]", "_", "ETR", "[]",  // the fifth value tops the second group
      "F",      "[]", "_", "_",   "_",   // spacers below it
      "Fm'",    "[]", "_", "_",   "_",   //
      "Y (II)", "[]", "_", "_",   "_",
  };
  EXPECT_EQ(Cells(*page->Grid()), expected);
}

TEST_F(OnlinePanelsTest, FourValuesGiveOneGroupWithoutSeparator) {
  Add(1, {vt_cFt, vt_cTemp, vt_F, vt_YII});
  auto* page = new cOnlineValuesPanel2(holder, false);
  MakeCurrent(1);
  EXPECT_EQ(page->Box(), nullptr);
  EXPECT_EQ(page->Grid()->GetCols(), 2);
  EXPECT_EQ(Cells(*page->Grid()), (std::vector<std::string>{"Ft", "[]", "Temp*", "[]", "F", "[]", "Y (II)", "[]"}));
}

TEST_F(OnlinePanelsTest, OnlyTheExactValueListTextRebuilds) {
  TestDevice* device = Add(1, {vt_cFt});
  auto* page = new cOnlineValuesPanel2(holder, false);
  MakeCurrent(1);
  ASSERT_EQ(Cells(*page->Grid()).front(), "Ft");
  device->AddValueType(vt_F);
  PostPlain("ValueListRebuiltForce");
  // With two columns, cell 2 is the label place of the second row. It is still a spacer, so
  // neither the added type nor the longer text has rebuilt the grid.
  EXPECT_EQ(Cells(*page->Grid())[2], "_");
  PostPlain("ValueListRebuilt");
  EXPECT_EQ(Cells(*page->Grid())[2], "F");
}

TEST_F(OnlinePanelsTest, WithoutValuesTheGridIsEmptyAndSeventyPixelsWide) {
  auto* page = new cOnlineValuesPanel2(holder, true);
  EXPECT_EQ(page->Box()->GetLabel(), "Online (-)");
  // Without values one empty group remains: four rows of two columns, hence eight spacers.
  EXPECT_EQ(Cells(*page->Grid()), (std::vector<std::string>(8, "_")));
  EXPECT_GE(page->GetMinSize().x, 70);
}

TEST_F(OnlinePanelsTest, OnlinePARSwitchesTheExternalSensorAndColoursItsField) {
  Add(2, {vt_cFt, vt_cPar});
  auto* page = new cOnlineValuesPanel2(holder, false);
  MakeCurrent(2);
  auto* box = Find<cStatusCheckbox>(*page->Grid());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetLabel(), "PAR*");
  auto* field = Find<cValueViewFieldWithStatusColourChange>(*page->Grid());
  ASSERT_NE(field, nullptr);
  PostValue(ch_Status, "EPAR", 1, -1);
  EXPECT_TRUE(box->GetValue());
  EXPECT_EQ(field->GetBackgroundColour(), kOrange);
  PostValue(ch_Status, "EPAR", 0, -1);
  EXPECT_FALSE(box->GetValue());
  // Only "not orange" is asked for, so the test does not depend on which colour the field has when
  // the switch is off.
  EXPECT_NE(field->GetBackgroundColour(), kOrange);
}

TEST_F(OnlinePanelsTest, GroupTableHasAHeaderOnceAndRowsOnlyForRealChannels) {
  Add(7, {}, true);
  auto* table = new cMultiValuesPanel(holder);
  EXPECT_TRUE(table->Rows().empty());
  // The header comes with the first row and not with the table: the virtual device 7 leaves the
  // grid empty, and devices 3 and 4 then bring it to one header and two rows of 24 items.
  EXPECT_EQ(table->Grid()->GetItemCount(), 0u);
  Add(3, {});
  Add(4, {});
  ASSERT_EQ(table->Rows().size(), 2u);
  EXPECT_EQ(table->Grid()->GetItemCount(), 3u * 24u);
  // The label counts rows from 1 and has nothing to do with the device number: device 3 stands in
  // row 1, and only cells[0] names it.
  EXPECT_EQ(table->Rows()[0].label->GetLabel(), "1) ");
  EXPECT_EQ(table->Rows()[1].label->GetLabel(), "2) ");
  EXPECT_EQ(table->Rows()[0].cells[0]->GetText(), "#3: Test3");
  EXPECT_EQ(table->FindRow(7), nullptr);
  // A table made later hears the existing devices in the replay.
  auto* late = new cMultiValuesPanel(holder);
  EXPECT_EQ(late->Rows().size(), 2u);
}

TEST_F(OnlinePanelsTest, GroupTableHeaderTexts) {
  Add(3, {});
  auto* table = new cMultiValuesPanel(holder);
  const std::vector<std::string> cells = Cells(*table->Grid());
  // 24 header texts and the 24 items of one row. Item 24 is therefore the label of the first row,
  // as checked at the end.
  ASSERT_EQ(cells.size(), 48u);
  EXPECT_EQ(std::vector<std::string>(cells.begin(), cells.begin() + 24),
            (std::vector<std::string>{"Ch",  "Id",     "Comment", "Ft",      "PAR*",   "Temp*", "F",     "Fm'",
                                      "PAR", "Y (II)", "ETR",     "Fo'",     "Fo",     "Fm",    "Fv/Fm", "qP",
                                      "qL",  "qN",     "NPQ",     "Y (NPQ)", "Y (NO)", "UBat",  "PM-I*", "Depth*"}));
  EXPECT_EQ(cells[24], "1) ");
}

// Each row's comment field edits "DeviceComment" of its own device on the OtherVars channel, both ways.
TEST_F(OnlinePanelsTest, CommentFieldsAreTheirRowsDeviceComment) {
  Add(3, {});
  Add(4, {});
  auto* table = new cMultiValuesPanel(holder);
  cCommandTextCtrl& third = *table->FindRow(3)->comment;
  cCommandTextCtrl& fourth = *table->FindRow(4)->comment;
  // Items 0 to 23 are the header, so 24 + 2 is the third item of the first row, which belongs to
  // device 3 because it was added first.
  EXPECT_EQ(table->Grid()->GetItem(size_t(24 + 2))->GetWindow(), &third) << "under the header \"Comment\"";
  recorder->Post(std::make_unique<cVarCommand>(ch_OtherVars, "DeviceComment", "plot 7", 3));
  EXPECT_EQ(third.GetValue(), "plot 7");
  EXPECT_EQ(fourth.GetValue(), "");
  recorder->Post(std::make_unique<cVarCommand>(ch_Setting, "DeviceComment", "elsewhere", 4));
  recorder->Post(std::make_unique<cVarCommand>(ch_OtherVars, "Comment", "elsewhere", 4));
  EXPECT_EQ(fourth.GetValue(), "") << "another channel or name";
  // Drops the posts made above, so that the lines compared below hold only what the edit itself
  // sends.
  recorder->Clear();
  // SetValue stands in for typing: a wxTextCtrl sends a text event for it, which ChangeValue would
  // not do. One post with the row's own device number must follow, and the other row keeps its
  // text.
  fourth.SetValue("shade");
  EXPECT_EQ(recorder->Lines({ch_OtherVars, ch_Setting}), std::vector<std::string>{"16 DeviceComment=shade @4"});
  EXPECT_EQ(third.GetValue(), "plot 7");
}

TEST_F(OnlinePanelsTest, RowsShowTheirOwnDevicesValues) {
  Add(3, {});
  Add(4, {});
  auto* table = new cMultiValuesPanel(holder);
  PostValue(ch_ValueVar, "F", 412, 3);
  // -1 names no single device. If the row took such a post, its 412 would turn into 999.
  PostValue(ch_ValueVar, "F", 999, -1);
  // cells leaves out the row label and the comment field, so cells[0] is the Id, cells[1] starts
  // the values with Ft and cells[4] is F.
  EXPECT_EQ(table->FindRow(3)->cells[4]->GetText(), "412");
  EXPECT_EQ(table->FindRow(4)->cells[4]->GetText(), "");
}

TEST_F(OnlinePanelsTest, ARowGreysWhenItsDeviceGoesAndTurnsWhiteWhenItComesBack) {
  TestDevice* device = Add(3, {});
  Add(4, {});
  auto* table = new cMultiValuesPanel(holder);
  const cMultiValuesPanel::cRow& row = *table->FindRow(3);
  // The row outlives the loss of its device, so the reference to it is used throughout. From here
  // on the device is reached by its number and no longer through the pointer.
  Lose(device);
  EXPECT_FALSE(row.comment->IsEnabled());
  EXPECT_EQ(row.comment->GetBackgroundColour(), kGrey);
  // The row of device 4, which stays, supplies the expected colours cell by cell, because a live
  // cell need not be white; only cells[0] is checked to be.
  std::vector<wxColour> live;
  for (cViewField* cell : table->FindRow(4)->cells) live.push_back(cell->GetBackgroundColour());
  for (cViewField* cell : row.cells) EXPECT_EQ(cell->GetBackgroundColour(), kGrey);
  EXPECT_EQ(live[0], kWhite);
  Change([&] { collection->DevirtualizeChannel(collection->DeviceIndex(3)); });
  EXPECT_TRUE(row.comment->IsEnabled());
  EXPECT_EQ(row.comment->GetBackgroundColour(), kWhite);
  // Back to the colours of a row that never went.
  for (size_t i = 0; i < row.cells.size(); ++i) EXPECT_EQ(row.cells[i]->GetBackgroundColour(), live[i]) << "cell " << i;
  EXPECT_EQ(table->FindRow(4)->cells[1]->GetBackgroundColour(), live[1]) << "the other row stays";
}

TEST_F(OnlinePanelsTest, FiftyRealChannelsGiveFiftyRows) {
  auto* table = new cMultiValuesPanel(holder);
  for (int number = 1; number <= 50; ++number) Add(number, {});
  // The devices are added as 1 to 50, so here row number and device number agree: index 49 holds
  // label "50) " and device 50.
  ASSERT_EQ(table->Rows().size(), 50u);
  EXPECT_EQ(table->Rows()[49].label->GetLabel(), "50) ");
  EXPECT_EQ(table->FindRow(50)->device, 50);
}

}  // namespace onlinepanels_guitest
