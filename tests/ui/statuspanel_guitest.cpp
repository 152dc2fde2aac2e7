// The status panel fed by the real device collection with test devices: the items shown before the first
// rebuild of the status list, the items that follow the devices' status variables, the collapsing pump
// column, and whether the panel asks for more room.
#include "ui/statuspanel.h"

#include <set>
#include <string>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "core/guitexts.h"
#include "core/varcommand.h"
#include "tests/devices/support/testdevices.h"
#include "tests/ui/support/modaltest.h"
#include "ui/checkboxes.h"
#include "ui/valuestatictext.h"

namespace statuspanel_guitest {

// Seven of the fourteen items. They hold only until UpdateVisibleItems first runs, which then goes
// by the devices alone.
const std::set<std::string> kAtStart = {"M", "MLF", "S", "A", "FR", "FOM", "C"};

class StatusPanelTest : public qvtest::DeviceFixture {
 protected:
  StatusPanelTest() : frame(new wxFrame(nullptr, wxID_ANY, "status", wxPoint(0, 0), wxSize(400, 400))) {
    // The texts are loaded before the panel is built, because its labels are taken from them; the
    // S box, for one, carries text 81.
    InitGuiTexts();
    panel = new cStatusPanel(frame);
    frame->Show();
  }
  ~StatusPanelTest() override {
    // Destroys the panel at once. Destroy on a frame may put the deletion off until idle time,
    // when the fixture's devices could already be gone.
    frame->DestroyChildren();
    frame->Destroy();
  }

  // Asks each item for its own shown flag, and returns a set so that comparisons do not depend on
  // the table order.
  std::set<std::string> Shown() const {
    std::set<std::string> shown;
    for (size_t i = 0; i < panel->ItemCount(); ++i)
      if (panel->Item(i).IsShown()) shown.insert(panel->ItemName(i).utf8_string());
    return shown;
  }
  // A connected fluorometer that knows these switches.
  qvtest::TestDevice* WithSwitches(int number, std::initializer_list<const char*> names) {
    // An empty list of names still creates the device, one that knows no switches at all.
    qvtest::TestDevice* device = Create(number, 3, false);
    for (const char* name : names) device->AddStatusVariable(name, true);
    return device;
  }

  qvtest::cModalGuard guard;
  wxFrame* frame;
  cStatusPanel* panel;
};

TEST_F(StatusPanelTest, FourteenItemsInTableOrderAndTheEverydayOnesShownAtStart) {
  const char* const names[] = {"M",        "MLF",        "S",    "PM", "A",   "PUMP", "MLB",
                               "AUTO64HZ", "AUTO100KHZ", "STIR", "FR", "FOM", "D",    "C"};
  // Stops the test on a wrong count, because the loop below indexes the panel and the names
  // together.
  ASSERT_EQ(panel->ItemCount(), std::size(names));
  for (size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(panel->ItemName(i), names[i]) << i;
  EXPECT_EQ(Shown(), kAtStart);
  // The cast to a reference throws if the item is not a check box, which fails the test.
  EXPECT_EQ(dynamic_cast<wxCheckBox&>(panel->Item(2)).GetLabel(), *GetGuiText(81));
  EXPECT_EQ(dynamic_cast<wxCheckBox&>(panel->Item(3)).GetLabel(), "PM active");
  EXPECT_EQ(panel->ClockText().GetLabel(), "(  0:00)");
  EXPECT_TRUE(panel->ClockText().IsShown());
}

// Without a device even the items shown at start disappear, while the clock text stays in every
// case.
TEST_F(StatusPanelTest, ItemsFollowTheSwitchesThatDevicesKnow) {
  struct {
    const char* name;
    std::initializer_list<const char*> switches;
    std::set<std::string> shown;
  } const cases[] = {
      {"no device", {}, {}},
      {"measuring light and pulse", {"M", "S"}, {"M", "S"}},
      {"the pump column", {"PUMP", "STIR", "C"}, {"PUMP", "STIR", "C"}},
  };
  int number = 1;
  for (const auto& c : cases) {
    // An empty switch list means no device here, and the number moves on only when one is created.
    qvtest::TestDevice* device = c.switches.size() ? WithSwitches(number++, c.switches) : nullptr;
    panel->UpdateVisibleItems();
    EXPECT_EQ(Shown(), c.shown) << c.name;
    EXPECT_TRUE(panel->ClockText().IsShown()) << c.name;
    if (device) {
      // Removes the case's device and its traces from the collection, so the next case sees only
      // its own switches.
      Lose(device);
      Change([&] { collection->RemoveVirtualChannels(); });
    }
  }
}

TEST_F(StatusPanelTest, TheCollectionsStatusNamesCountLikeADevicesSwitches) {
  // The device has no status variables, so FR can reach the panel only through the collection's
  // rebuilt status names.
  qvtest::TestDevice* device = WithSwitches(1, {});
  device->AddSwitchSetting("FR");
  Change([&] { collection->RebuildStatusNames(); });
  ASSERT_TRUE(collection->IsReservedName("FR"));
  panel->UpdateVisibleItems();
  EXPECT_EQ(Shown(), (std::set<std::string>{"FR"}));
}

TEST_F(StatusPanelTest, AsksForRoomOnlyWhenTheShownItemsOutgrowItsMinimum) {
  WithSwitches(1, {"M", "S"});
  EXPECT_FALSE(panel->UpdateVisibleItems());
  const wxSize minimum = panel->GetMinSize();
  // The second device joins the first, so all fourteen items are shown and no longer fit the
  // minimum size.
  WithSwitches(2, {"M", "MLF", "S", "PM", "A", "PUMP", "MLB", "AUTO64HZ", "AUTO100KHZ", "STIR", "FR", "FOM", "D", "C"});
  EXPECT_TRUE(panel->UpdateVisibleItems());
  EXPECT_EQ(panel->GetMinSize(), minimum) << "the minimum stays the one taken at construction";
}

TEST_F(StatusPanelTest, ThePumpColumnTakesRoomOnlyWithAShownItem) {
  // Position 5 counts from zero and must hold a nested sizer, the pump column, which the next line
  // makes sure of.
  wxSizerItem* column = panel->GetSizer()->GetItem(size_t(5));
  ASSERT_NE(column->GetSizer(), nullptr);
  panel->UpdateVisibleItems();
  EXPECT_FALSE(column->IsShown());
  // A sizer leaves hidden items out of its minimum, so a column with nothing shown has height 0.
  // MLB alone is enough to bring it back.
  EXPECT_EQ(column->GetSizer()->CalcMin().y, 0);
  WithSwitches(1, {"MLB"});
  panel->UpdateVisibleItems();
  EXPECT_TRUE(column->IsShown());
  EXPECT_GT(column->GetSizer()->CalcMin().y, 0);
}

TEST_F(StatusPanelTest, ThePulseBoxDisablesItselfUntilThePulseIsOver) {
  // Items 2 and 5 are S and PUMP in the table order. S=1 on the status channel disables the pump
  // box, and S=0 enables it again; the commands carry device -1, and no device is created.
  auto& pulse = dynamic_cast<cStatusCheckbox&>(panel->Item(2));
  auto& pump = dynamic_cast<cStatusCheckbox&>(panel->Item(5));
  recorder->Post(std::make_unique<cVarCommand>(ch_Status, "S", 1, -1));
  EXPECT_FALSE(pump.IsEnabled());
  recorder->Post(std::make_unique<cVarCommand>(ch_Status, "S", 0, -1));
  EXPECT_TRUE(pump.IsEnabled());
  EXPECT_TRUE(pulse.IsEnabled());
}

}  // namespace statuspanel_guitest
