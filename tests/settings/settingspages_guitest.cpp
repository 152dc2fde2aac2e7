// The per-device panels and the page that hosts them, fed by a real device collection: visibility by the
// current device's keys, sub-panels that go as a whole, the page that follows the current channel with the
// panel of its category, and the fluorometer panel's items for the key sets of its models.
#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/commands.h"
#include "core/variablestore.h"
#include "settings/settingsadmin.h"
#include "settings/tovsettingspanel.h"
#include "tests/devices/support/fakeport.h"
#include "tests/settings/support/settingstest.h"
#include "ui/selectors.h"

namespace settingspages_guitest {

using qvtest::DeviceProfile;
using qvtest::ProfileDevice;

// Counts what the pass asks of it.
class cCountingControl : public wxPanel {
 public:
  explicit cCountingControl(wxWindow* parent) : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(20, 20)) {}
  // Counted before the base class acts, so a call that changes nothing still counts. That is how
  // the tests tell "left alone" from "set again to the same state".
  bool Show(bool show = true) override {
    ++showCalls;
    return wxPanel::Show(show);
  }
  int showCalls = 0;
};

// A small panel: "A" registered, one control never registered, a sub-panel under "SUB" with two controls.
class cSmallPanel : public cSettingsAdmin {
 public:
  // Only keyed and sub get a key; free and the two inner controls stay unregistered. The inner
  // ones sit in sub with a sizer of their own, so hiding sub takes them off the screen without a
  // Show call on either.
  explicit cSmallPanel(wxWindow* parent) : cSettingsAdmin(parent) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    keyed = new cCountingControl(this);
    free = new cCountingControl(this);
    sub = new wxPanel(this);
    auto* subSizer = new wxBoxSizer(wxVERTICAL);
    inner[0] = new cCountingControl(sub);
    inner[1] = new cCountingControl(sub);
    subSizer->Add(inner[0]);
    subSizer->Add(inner[1]);
    sub->SetSizer(subSizer);
    sizer->Add(keyed);
    sizer->Add(free);
    sizer->Add(sub);
    SetSizer(sizer);
    RegisterSetting("A", keyed);
    RegisterSetting("SUB", sub);
  }
  cCountingControl* keyed;
  cCountingControl* free;
  wxPanel* sub;
  std::array<cCountingControl*, 2> inner{};
};

// A settings page: the port label, the panel sizer, the fluorometer panel for 0 and the small one otherwise.
class cTestPage : public cSettingPanelAdmin {
 public:
  explicit cTestPage(wxWindow* parent) : cSettingPanelAdmin(parent) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    portLabel = new wxStaticText(this, wxID_ANY, "");
    sizer->Add(portLabel);
    panelSizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panelSizer);
    SetSizer(sizer);
    // Comes last because replayed commands can ask for panels as soon as the page is subscribed,
    // and those need the label and panelSizer in place.
    Subscribe({ch_ChannelList, ch_CCProcess}, cc_None, true);
  }
  // Makes at most one panel per category and returns false when there already is one. Devices of
  // the same category therefore share a panel, and created counts real constructions, not
  // requests.
  bool CreateDevicePanel(int category) override {
    if (Panel(category)) return false;
    ++created[category];
    if (category == 0)
      AddDevicePanel(category, new cTovSettingsPanel(panelContainer));
    else
      AddDevicePanel(category, new cSmallPanel(panelContainer));
    return true;
  }
  std::map<int, int> created;
};

class SettingsPageTest : public qvtest::SettingsWindowTest {
 protected:
  // Devices added before this call reach the page by replay, those added later by live commands;
  // the tests use both orders. The frame owns the page and destroys it in the fixture's
  // destructor.
  cTestPage& MakePage() {
    page = new cTestPage(frame);
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->GetSizer()->Add(page, 1, wxEXPAND);
    frame->Layout();
    return *page;
  }
  // The router refuses to switch to a channel without a real device; the page meets one only from the
  // current-channel command itself.
  void PostChannel(int channel) {
    cCurrentChannelCommand command(ch_CCProcess, channel);
    // The handler is called directly on a command that lives on the stack, so its effects can be
    // checked as soon as this returns. It has to mark the command handled even when no device has
    // the channel.
    page->OnCurrentChannelCommand(&command);
    EXPECT_TRUE(command.handled);
  }
  // False also when the category has no panel yet. IsShown reads the panel's own flag, not that of
  // the windows around it.
  bool Shown(int category) const { return page->Panel(category) && page->Panel(category)->IsShown(); }
  // Needs an existing panel of a category other than 0: the pointer is dereferenced unchecked, and
  // the reference cast throws std::bad_cast for the fluorometer panel.
  cSmallPanel& Small(int category) const { return dynamic_cast<cSmallPanel&>(*page->Panel(category)); }
  cTovSettingsPanel& Tov() const { return dynamic_cast<cTovSettingsPanel&>(*page->Panel(0)); }

  cTestPage* page = nullptr;
};

TEST_F(SettingsPageTest, WithoutADeviceOnlyUnregisteredControlsShow) {
  // The panel lives on the stack although the frame is its parent. It goes at the end of the test
  // body, before the fixture destroys the frame's children, so it is not deleted twice.
  cSmallPanel panel(frame);
  panel.UpdateVisibility();
  EXPECT_FALSE(panel.keyed->IsShown());
  EXPECT_FALSE(panel.sub->IsShown());
  EXPECT_TRUE(panel.free->IsShown());
  EXPECT_TRUE(panel.inner[0]->IsShown()) << "the sub-panel goes as a whole, its controls keep their state";
}

TEST_F(SettingsPageTest, KeysOfTheDeviceDecideAndOnlyChangesAreApplied) {
  const DeviceProfile withA{1, {"A"}, {}, {}, {}};
  const DeviceProfile withSub{1, {}, {"SUB"}, {}, {}};
  const DeviceProfile pseudoA{1, {}, {}, {"A"}, {}};
  AddDevice(3, withA);
  AddDevice(4, withSub);
  AddDevice(5, pseudoA);
  cSmallPanel panel(frame);
  // The rows build on each other, since keyedCalls is a running total. Devices 3 and 5 both leave
  // the keyed control shown, so the count stays 0; device 4 hides it, which makes 1; the remaining
  // rows find it already hidden and add nothing.
  struct {
    int device;
    bool keyed;
    bool sub;
    int keyedCalls;  // Show calls on the keyed control so far
  } const steps[] = {
      {3, true, false, 0},   // shown from the start: nothing to do for it
      {5, true, false, 0},   // a pseudo key counts like a setting
      {4, false, true, 1},   // a status variable counts too
      {4, false, true, 1},   // the same device again changes nothing
      {9, false, false, 1},  // no device has the number
      {-1, false, false, 1},
  };
  for (const auto& step : steps) {
    // Setting the number alone changes nothing on screen here; the pass that follows looks up the
    // keys of that device and applies them.
    panel.deviceNumber = step.device;
    panel.UpdateVisibility();
    EXPECT_EQ(panel.keyed->IsShown(), step.keyed) << "device " << step.device;
    EXPECT_EQ(panel.sub->IsShown(), step.sub) << "device " << step.device;
    EXPECT_TRUE(panel.free->IsShown());
    EXPECT_EQ(panel.keyed->showCalls, step.keyedCalls) << "device " << step.device;
    EXPECT_EQ(panel.free->showCalls, 0) << "an unregistered control is never touched";
  }
}

TEST_F(SettingsPageTest, APanelWithoutSizerIgnoresThePass) {
  // A plain cSettingsAdmin with no SetSizer call. With no device, a pass that ran would hide the
  // control registered under "A", so a control still shown with no Show call proves that the pass
  // stopped early.
  cSettingsAdmin panel(frame);
  auto* control = new cCountingControl(&panel);
  panel.RegisterSetting("A", control);
  panel.UpdateVisibility();
  EXPECT_TRUE(control->IsShown());
  EXPECT_EQ(control->showCalls, 0);
}

TEST_F(SettingsPageTest, ThePageFollowsTheCurrentChannelWithThePanelOfItsCategory) {
  qvtest::FakePort port({4});
  const DeviceProfile fluorometer{0, {"MI"}, {}, {}, {}};
  const DeviceProfile meterWithA{1, {"A"}, {}, {}, {}};
  const DeviceProfile meterWithout{1, {}, {}, {}, {}};
  AddDevice(1, fluorometer);
  AddDevice(2, meterWithA);
  AddDevice(3, meterWithout);
  // The page is made after all three devices, so it can know them only through the replay. Devices
  // 2 and 3 share category 1 and must end up with one panel between them.
  cTestPage& p = MakePage();
  ASSERT_NE(p.Panel(0), nullptr) << "the replayed AddChannel prepares the panels of the categories";
  ASSERT_NE(p.Panel(1), nullptr);
  EXPECT_TRUE(Shown(0)) << "the replayed current channel is the first device";
  EXPECT_FALSE(Shown(1));
  EXPECT_FALSE(Small(1).keyed->IsShown()) << "a panel made in advance has every registered control hidden";

  // Channels 2 and 3 use the same small panel, but only device 2 knows "A", so the keyed control
  // goes from shown to hidden. Channels -1 and 9 have no device: the page then reports category 7
  // and shows neither panel.
  struct {
    int channel;
    int category;
    bool keyed;  // the small panel's keyed control
  } const steps[] = {
      {2, 1, true}, {3, 1, false}, {-1, 7, false}, {1, 0, false}, {9, 7, false}, {2, 1, true},
  };
  for (const auto& step : steps) {
    if (collection->FindDevice(step.channel))
      MakeCurrent(step.channel);
    else
      PostChannel(step.channel);
    EXPECT_EQ(p.ShownCategory(), step.category) << "channel " << step.channel;
    for (int category = 0; category < 2; ++category)
      EXPECT_EQ(Shown(category), category == step.category) << "channel " << step.channel;
    // The small panel is hidden in the other rows, so their keyed value is not looked at.
    if (step.category == 1) {
      EXPECT_EQ(Small(1).keyed->IsShown(), step.keyed) << "channel " << step.channel;
    }
  }
  // Comparing the whole map also proves that no panel was made for category 7, although the page
  // reported it twice.
  EXPECT_EQ(p.created, (std::map<int, int>{{0, 1}, {1, 1}})) << "each panel is made once";
  EXPECT_EQ(p.Panel(1)->deviceNumber, 2);
}

TEST_F(SettingsPageTest, ThePortLabelNamesThePortOfTheCurrentDevice) {
  const DeviceProfile meter{1, {}, {}, {}, {}};
  AddDevice(2, meter);
  cTestPage& p = MakePage();
  MakeCurrent(2);
  // The label is found as the page's first child, so a window created ahead of it in the page
  // would make this cast fail.
  wxStaticText* label = dynamic_cast<wxStaticText*>(p.GetChildren().front());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetLabel(), " at ") << "no port scheduler, no port name";
  // Port 4 is the index AddDevice gives its devices, and it reads as COM5. The same channel is
  // posted again so that the page builds the label anew, now that there is a port to ask.
  qvtest::FakePort port({4});
  PostChannel(2);
  EXPECT_EQ(label->GetLabel(), " at COM5");
}

TEST_F(SettingsPageTest, ALostLastDeviceKeepsItsPanelWithTheRegisteredControlsHidden) {
  const DeviceProfile meterWithA{1, {"A"}, {}, {}, {}};
  ProfileDevice& meter = AddDevice(2, meterWithA);
  MakePage();
  MakeCurrent(2);
  // Without this check the hidden control at the end would prove little, as it could have been
  // hidden all along.
  ASSERT_TRUE(Small(1).keyed->IsShown());
  Lose(&meter);
  EXPECT_TRUE(Shown(1));
  EXPECT_FALSE(Small(1).keyed->IsShown()) << "a virtual device knows no key";
}

// The fluorometer panel: which of its 66 items show for a key set.
struct ItemCase {
  // Names the row in every failure message, since one test runs through the whole table.
  const char* name;
  DeviceProfile profile;
  std::set<int> extra;  // visible beyond the items every fluorometer shows
};

// Items 1, 9, 19, 20, 22-26, 39, 41, 42, 45, 46 and 49 are never registered.
const std::set<int> kAlways = {1, 9, 19, 20, 22, 23, 24, 25, 26, 39, 41, 42, 45, 46, 49};

// Extra holds only what the keys add to kAlways. FRI alone shows item 30, FRI with FRW shows 30
// and 31, and FRW alone shows neither. Between them, the rows and kAlways show each of items 1 to
// 66 at least once, so a new item needs a row that brings it up.
const ItemCase kItemCases[] = {
    {"no key at all",              {0, {}, {}, {}, {}},                                   {}},
    {"both F-offset groups",       {0, {"FZ"}, {"FOCALIB"}, {}, {}},                      {15, 16, 17, 18}},
    {"classic width row",          {0, {}, {}, {"Pseudo_AW_Plain", "Pseudo_LightListEdit"}, {}}, {27, 52}},
    {"far red without width",      {0, {"FRI"}, {}, {}, {}},                              {30}},
    {"far red with width",         {0, {"FRI", "FRW"}, {}, {}, {}},                       {30, 31}},
    {"width alone shows nothing",  {0, {"FRW"}, {}, {}, {}},                              {}},
    {"wifi model",                 {0, {}, {}, {"Pseudo_Wifi"}, {}},                      {34, 35, 36, 37}},
    {"porometer",                  {0, {"PORO_FLOW_SP"}, {}, {}, {}},                     {55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66}},
    {"stirrer and OD",             {0, {"STSP", "ODTEST"}, {"STIR"}, {}, {}},             {32, 33, 38}},
    {"light-list actions",         {0, {}, {"LCALIB", "LLCALIB", "SLO", "BEEP"}, {}, {}}, {50, 51, 53, 54}},
    {"system parameters",          {0, {"MI", "MLCOL", "DL", "G", "GA", "PMG", "GF", "PUMPDELAY", "AF", "AA"}, {"ACTHAL", "SATACTLED", "MPA"}, {"Pseudo_Autogain"}, {}},
     {2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 28, 29}},
    {"curves and channels",        {0, {"ICL", "LCL", "CHANNEL"}, {"DAY", "IC_FOFM", "LC_FOFM"}, {}, {}}, {21, 40, 43, 44, 47, 48}},
};

TEST_F(SettingsPageTest, FluorometerItemsFollowTheKeySet) {
  cTestPage& p = MakePage();
  int number = 1;
  for (const ItemCase& c : kItemCases) AddDevice(number++, c.profile);
  // Starts again at 1 so that row n meets device n. All devices have category 0 and share one
  // panel, so each row also checks that the items of the row before are gone: 30 and 31 must
  // vanish when "width alone" follows "far red with width".
  number = 1;
  for (const ItemCase& c : kItemCases) {
    MakeCurrent(number++);
    ASSERT_EQ(p.ShownCategory(), 0) << c.name;
    for (int item = 1; item <= cTovSettingsPanel::kItemCount; ++item) {
      const bool expected = kAlways.count(item) || c.extra.count(item);
      EXPECT_EQ(Tov().ItemVisible(item), expected) << c.name << ", item " << item;
    }
  }
}

TEST_F(SettingsPageTest, AnEmptyKeySetLeavesTheSetBoxEmptyAndTheSubPanelsGone) {
  // A temporary profile is enough, because the device copies it while it is being made.
  AddDevice(1, DeviceProfile{0, {}, {}, {}, {}});
  MakePage();
  MakeCurrent(1);
  // The "Set" box is a window of the panel, never registered: it stays, empty.
  std::vector<std::string> boxes;
  for (wxWindow* child : Tov().GetChildren())
    if (auto* box = dynamic_cast<wxStaticBox*>(child); box && box->IsShown()) boxes.push_back(box->GetLabel().utf8_string());
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Set"), boxes.end()) << ::testing::PrintToString(boxes);
  EXPECT_FALSE(Tov().Item(53)->IsShown());
  // Every sub-panel goes as a whole.
  for (size_t i = 0; i < Tov().Keys().size(); ++i)
    if (auto* sub = dynamic_cast<wxPanel*>(Tov().Controls()[i]); sub && sub->GetParent() == &Tov()) {
      // Keys() and Controls() run in parallel, so index i gives the key under which this sub-panel
      // is registered. Only panels placed directly in the fluorometer panel are checked.
      EXPECT_FALSE(sub->IsShown()) << "sub-panel under " << Tov().Keys()[i];
    }
}

TEST_F(SettingsPageTest, ClockProgramsPostTheirValues) {
  AddDevice(1, DeviceProfile{0, {}, {}, {}, {}});
  MakePage();
  MakeCurrent(1);
  auto* program = dynamic_cast<cValueSelector*>(Tov().Item(20));
  ASSERT_NE(program, nullptr);
  // There is no 7, so from the seventh entry on the number in the text and the posted value
  // differ: "7: Porometer only" posts 8 and "8: Yield + Porometer only" posts 9.
  EXPECT_EQ(program->Values(), (std::vector<int>{1, 2, 3, 4, 5, 6, 8, 9}));
  // The store takes every variable command before anyone hears it; the collection may end the delivery.
  const struct {
    const char* text;
    const char* posted;
  } picks[] = {{"7: Porometer only", "8"}, {"8: Yield + Porometer only", "9"}, {"1: SAT-Pulse", "1"}};
  for (const auto& pick : picks) {
    program->SetSelection(program->FindString(pick.text));
    // Selecting in code raises no event in wxWidgets, so the user's pick is sent by hand. The
    // handlers run before ProcessWindowEvent returns, and the store can be read right after it.
    wxCommandEvent event(wxEVT_COMBOBOX, program->GetId());
    event.SetEventObject(program);
    program->ProcessWindowEvent(event);
    // The three picks post different values, so a pick that posts nothing leaves the previous
    // value here and fails.
    EXPECT_EQ(GetVariableStore()->GetVariableText("CI", -1), pick.posted) << pick.text;
  }
}

TEST_F(SettingsPageTest, WifiEntriesAreLimitedAndThePasswordsMaskedEverywhere) {
  AddDevice(1, DeviceProfile{0, {}, {}, {"Pseudo_Wifi"}, {}});
  MakePage();
  MakeCurrent(1);
  const struct {
    int item;
    const char* variable;
    bool masked;
  } entries[] = {{34, "WIFI_SSID", false}, {35, "WIFI_PW", true}, {36, "UPLOAD_ACCOUNT", false},
                 {37, "UPLOAD_PASSWORD", true}};
  const wxString secret = "Sesame-4711-secret";
  for (const auto& entry : entries) {
    auto* text = dynamic_cast<wxTextCtrl*>(Tov().Item(entry.item));
    ASSERT_NE(text, nullptr) << entry.variable;
    EXPECT_EQ(text->HasFlag(wxTE_PASSWORD), entry.masked) << entry.variable;
    text->SetFocus();
    // ChangeValue, unlike SetValue, sends no text event, so emptying the field does not count as
    // typing.
    text->ChangeValue("");
    for (int i = 0; i < 45; ++i) text->WriteText("x");  // typed one by one
    // Of the 45 characters typed, the last five must be refused.
    EXPECT_EQ(text->GetValue().length(), 40u) << entry.variable;
  }
  // What is typed reaches the device as the variable, but no description or trace line holds it.
  testing::internal::CaptureStdout();
  // Drops what the length check above has posted, so the log holds only the typing of the two
  // passwords.
  recorder->Clear();
  for (int item : {35, 37}) {
    auto* text = dynamic_cast<wxTextCtrl*>(Tov().Item(item));
    text->ChangeValue("");
    for (wxUniChar c : secret) text->WriteText(wxString(c));
  }
  std::string descriptions;
  for (const auto& line : recorder->log) {
    // The description is built from the logged channel, name, text and device, so it is made for
    // the very values that were posted.
    cVarCommand copy(line.channel, line.name, line.text, line.device);
    descriptions += copy.GetDescription().utf8_string() + "\n";
  }
  // Ends the capture, after the descriptions are built, so anything printed while building them is
  // searched too.
  const std::string output = testing::internal::GetCapturedStdout();
  // Guards the searches below: had nothing been posted, they would find no secret and pass for the
  // wrong reason.
  EXPECT_NE(recorder->Lines({ch_OtherVars}), std::vector<std::string>{});
  EXPECT_EQ(descriptions.find(secret.utf8_string()), std::string::npos) << descriptions;
  EXPECT_EQ(output.find(secret.utf8_string()), std::string::npos) << output;
  EXPECT_EQ(GetVariableStore()->GetVariableText("WIFI_PW", -1).find(secret), wxString::npos);
}

}  // namespace settingspages_guitest
