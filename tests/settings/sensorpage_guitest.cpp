// The Sensors page and the PAR and leaf-clip selectors, fed by a real device collection: the groups follow
// the current device's sensors, the header follows its serial number, and the selectors and profile boxes
// post and show their settings.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include "core/commands.h"
#include "core/varcommand.h"
#include "core/variablestore.h"
#include "settings/parselectors.h"
#include "settings/sensorpanel.h"
#include "tests/settings/support/settingstest.h"
#include "ui/checkboxes.h"
#include "ui/commandtext.h"
#include "ui/widgets/statictext.h"

namespace sensorpage_guitest {

using qvtest::DeviceProfile;
using qvtest::ProfileDevice;

// The first window below root of that class whose label is the text.
template <class Window>
Window* Find(wxWindow& root, const wxString& label) {
  // Goes depth first: a child is tested before its own children, and those before the next
  // sibling. The root itself is not tested, and hidden windows are found as well.
  for (wxWindow* child : root.GetChildren()) {
    if (auto* found = dynamic_cast<Window*>(child); found && found->GetLabel() == label) return found;
    if (Window* inner = Find<Window>(*child, label)) return inner;
  }
  return nullptr;
}

// The group titles of the shown rows, in layout order of the columns.
std::vector<std::string> ShownGroups(const cSensorPanel& page) {
  std::vector<std::string> titles;
  // Titles come out in this order, whatever order the device lists its sensors in. Kinds 1, 2, 5
  // and 8 are therefore read as 2, 1, 8, 5, which gives "pH Sensor" twice, then "Photo Multiplier"
  // and "Optical Dens.".
  for (int kind : {0, 2, 1, 3, 4, 8, 5}) {
    wxWindow* row = page.Row(kind);
    // A kind may have no row at all or a hidden one; both count as not shown.
    if (!row || !row->IsShown()) continue;
    for (wxWindow* child : row->GetChildren())
      if (auto* box = dynamic_cast<wxStaticBox*>(child)) titles.push_back(box->GetLabel().utf8_string());
  }
  return titles;
}

class SensorPageTest : public qvtest::SettingsWindowTest {
 protected:
  // The device must be in the collection already. The command is a local that is gone on return,
  // so the page may use it only while it is being constructed.
  cSensorPanel& MakePage(int number) {
    cDeviceCommand command("AddChannel", collection->FindDevice(number));
    page = new cSensorPanel(frame, &command);
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->GetSizer()->Add(page, 1, wxEXPAND);
    frame->Layout();
    return *page;
  }
  void Click(wxCheckBox& box) { qvtest::ClickBox(box); }

  cSensorPanel* page = nullptr;
  qvtest::cScriptedControlPrompts prompts;
};

TEST_F(SensorPageTest, GroupsFollowTheSensorsOfTheCurrentDevice) {
  // The reference is kept because this device gains another sensor later in the test.
  ProfileDevice& first = AddDevice(1, DeviceProfile{0, {}, {}, {}, {0, 4}});
  AddDevice(2, DeviceProfile{0, {}, {}, {}, {}});
  AddDevice(3, DeviceProfile{0, {}, {}, {}, {1, 2, 5, 8}});
  cSensorPanel& p = MakePage(1);
  EXPECT_EQ(ShownGroups(p), (std::vector<std::string>{"Oxygen Sensor", "Leafclip"}));
  // Find does not ask whether a window is shown, so this proves only that the box exists; it is
  // not among the titles collected above.
  EXPECT_NE(Find<wxStaticBox>(p, "Ext. PAR Sensor"), nullptr);
  MakeCurrent(2);
  EXPECT_TRUE(ShownGroups(p).empty());
  MakeCurrent(3);
  EXPECT_EQ(ShownGroups(p), (std::vector<std::string>{"pH Sensor", "pH Sensor", "Photo Multiplier", "Optical Dens."}))
      << "the optical pH group comes above the other";
  EXPECT_NE(Find<wxButton>(*p.Row(2), "Start Calibration"), nullptr);
  MakeCurrent(1);
  EXPECT_EQ(ShownGroups(p), (std::vector<std::string>{"Oxygen Sensor", "Leafclip"}));
  // The device gets kind 1 while it is current. After the command below, the new title must stand
  // between the others, because 1 comes between 0 and 4 in the layout order.
  first.AttachLater(1);
  recorder->Post(std::make_unique<cCommand>("CurrentChannelSensorAdded"));
  EXPECT_EQ(ShownGroups(p), (std::vector<std::string>{"Oxygen Sensor", "pH Sensor", "Leafclip"}));
  // No device has number 9, so the page must empty itself. The command is handed to the page
  // directly, and the header then loses its port.
  cCurrentChannelCommand unknown(ch_CCProcess, 9);
  p.OnCurrentChannelCommand(&unknown);
  EXPECT_TRUE(ShownGroups(p).empty());
  EXPECT_EQ(p.PortLabel().GetLabel(), " at ");
}

TEST_F(SensorPageTest, StatusBoxesAndButtonsFollowTheirVariables) {
  AddDevice(1, DeviceProfile{0, {}, {}, {}, {0, 2, 5}});
  cSensorPanel& p = MakePage(1);
  auto* withoutPar = Find<wxCheckBox>(p, "Without int. PAR");
  auto* attached = Find<wxCheckBox>(p, "Sensor is attached");
  auto* low = Find<wxCheckBox>(p, "Signal low");
  // Searched within row 2, because the oxygen row has a button with the same label.
  wxButton* pyro = Find<wxButton>(*p.Row(2), "Start Calibration");
  ASSERT_TRUE(withoutPar && attached && low && pyro);
  // The steps add up: each row states all four controls after the variables so far. NOOXY works in
  // reverse, with 0 ticking "Sensor is attached" and 1 unticking it and disabling the optical pH
  // button. OXYSCALIB at 1 disables that button too, but PYPHCALIB at 1 does not.
  struct {
    const char* name;
    int value;
    bool withoutParEnabled;
    bool attachedTicked;
    bool lowTicked;
    bool pyroEnabled;
  } const steps[] = {
      {"EPAR", 0, false, false, false, true},  {"EPAR", 1, true, false, false, true},
      {"NOOXY", 0, true, true, false, true},   {"OXYLS", 1, true, true, true, true},
      {"NOOXY", 1, true, false, true, false},  {"NOOXY", 0, true, true, true, true},
      {"OXYSCALIB", 1, true, true, true, false}, {"OXYSCALIB", 0, true, true, true, true},
      {"PYPHCALIB", 1, true, true, true, true},
  };
  for (const auto& step : steps) {
    device.Report(step.name, step.value);
    const std::string at = std::string(step.name) + "=" + std::to_string(step.value);
    // The calibration frames that open on the way disable the page's window: ask the controls themselves.
    EXPECT_EQ(withoutPar->IsThisEnabled(), step.withoutParEnabled) << at;
    EXPECT_EQ(attached->GetValue(), step.attachedTicked) << at;
    EXPECT_EQ(low->GetValue(), step.lowTicked) << at;
    EXPECT_EQ(pyro->IsThisEnabled(), step.pyroEnabled) << at;
  }
  // Ends the calibration that the last row began; events are then processed so that its frame is
  // gone before the open windows are counted below.
  device.Report("PYPHCALIB", 0);
  Yield();
  // The page's own button opens the frame of its sensor.
  wxButton* oxygen = Find<wxButton>(*p.Row(0), "Start Calibration");
  ASSERT_NE(oxygen, nullptr);
  qvtest::ClickButton(*oxygen);
  std::vector<wxTopLevelWindow*> open = OtherTopLevels(frame);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open.front()->GetTitle(), "O2 Calibration");
  // The page's window is blocked as long as the calibration frame is open, and must be usable
  // again once OXYSCALIB returns to 0.
  EXPECT_FALSE(frame->IsEnabled());
  EXPECT_FALSE(pyro->IsThisEnabled()) << "the oxygen calibration blocks the optical pH one";
  device.Report("OXYSCALIB", 0);
  Yield();
  EXPECT_TRUE(OtherTopLevels(frame).empty());
  EXPECT_TRUE(frame->IsEnabled());
  wxButton* od = Find<wxButton>(*p.Row(5), "Calib. 100%");
  ASSERT_NE(od, nullptr);
  recorder->Clear();
  // Two clicks must give two equal commands: the button sends 1 each time and does not toggle.
  qvtest::ClickButton(*od);
  qvtest::ClickButton(*od);
  EXPECT_EQ(recorder->Lines({ch_Status}).size(), 2u);
  for (const std::string& line : recorder->Lines({ch_Status})) EXPECT_EQ(line, "10 ODCALIBRATE=1 @-1");
}

TEST_F(SensorPageTest, TheSerialLabelShowsOnlyTheShownDevice) {
  AddDevice(1, DeviceProfile{0, {}, {}, {}, {0}});
  AddDevice(2, DeviceProfile{0, {}, {}, {}, {}});
  cSensorPanel& p = MakePage(1);
  struct {
    const char* serial;
    int device;
    // The serial for device 2 must leave "A-100" standing, while -1 and the page's own number 1
    // both change the label.
    const char* shown;
  } const steps[] = {{"A-100", -1, "A-100"}, {"B-200", 2, "A-100"}, {"A-101", 1, "A-101"}};
  for (const auto& step : steps) {
    device.ReportText("DeviceSerialNr", step.serial, step.device);
    EXPECT_EQ(p.SerialLabel().GetLabel(), step.shown) << step.serial;
  }
  auto* comment = Find<wxTextCtrl>(p, "");
  // Prefers the command text field among the page's direct children to whatever empty text field
  // the search above came upon.
  for (wxWindow* child : p.GetChildren())
    if (auto* text = dynamic_cast<cCommandTextCtrl*>(child)) comment = text;
  ASSERT_NE(comment, nullptr);
  comment->SetFocus();
  for (int i = 0; i < 25; ++i) comment->WriteText("c");  // typed one by one
  // Of the 25 characters typed, the last five must be refused.
  EXPECT_EQ(comment->GetValue().length(), 20u);
}

TEST_F(SensorPageTest, SelectorsStartAsTheTablesSay) {
  // The two comboboxes live on the stack and leave the frame when the test ends; the selectors
  // made with new below belong to the frame and must not be deleted here.
  cParSensorCombobox par(frame, true);
  EXPECT_EQ(par.GetCount(), 0u) << "no profile description has come";
  cParUnitCombobox unit(frame, 3);
  EXPECT_EQ(unit.Values(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(unit.GetString(0), L"\u00b5");
  EXPECT_EQ(unit.GetString(2), " ");
  auto* none = new cActiveSubchannelSelector(frame, 0);
  EXPECT_EQ(Find<wxCheckBox>(*none, ""), nullptr) << "a count of 0 gives an empty box";
  auto* four = new cActiveSubchannelSelector(frame, 4);
  EXPECT_NE(Find<cStaticText>(*four, "Channel 0"), nullptr);
  EXPECT_NE(Find<cStaticText>(*four, "Channel 3"), nullptr);
}

TEST_F(SensorPageTest, TheLeafclipTypeShowsItsRowsOnly) {
  auto* panel = new cLeafclipProfilePanel(frame);
  const struct {
    // Type 2 shows neither row. Coming back to 0 at the end proves that a hidden row can return.
    int value;
    bool monitoring;
    bool vell;
  } steps[] = {{0, true, false}, {1, false, true}, {2, false, false}, {0, true, false}};
  for (const auto& step : steps) {
    device.ReportText("LEAFCLIP", std::to_string(step.value), -1, ch_Setting);
    EXPECT_EQ(panel->Row(0)->IsShown(), step.monitoring) << step.value;
    EXPECT_EQ(panel->Row(1)->IsShown(), step.vell) << step.value;
  }
}

// The boxes of a column work like radio buttons; row 0 of the channels cannot be unticked.
TEST_F(SensorPageTest, ProfileAndChannelBoxesPostTheirRows) {
  auto* profiles = new cParProfilePanel(frame);
  auto* channels = new cActiveSubchannelSelector(frame, 4);
  // Picks the boxes by the variable name at the end of their processor name. Children are listed
  // in the order they were added, so the index in the result is the row.
  auto boxes = [](wxWindow& panel, const wxString& name) {
    std::vector<cValueChoiceCheckbox*> found;
    for (wxWindow* child : panel.GetChildren())
      if (auto* box = dynamic_cast<cValueChoiceCheckbox*>(child); box && box->GetProcessorName().EndsWith(name))
        found.push_back(box);
    return found;
  };
  std::vector<cValueChoiceCheckbox*> first = boxes(*profiles, "PAR1SENSOR");
  std::vector<cValueChoiceCheckbox*> second = boxes(*profiles, "PAR2SENSOR");
  std::vector<cValueChoiceCheckbox*> channel = boxes(*channels, "CHANNEL");
  ASSERT_EQ(first.size(), 10u);
  ASSERT_EQ(second.size(), 10u);
  ASSERT_EQ(channel.size(), 4u);
  // The two kinds of column count differently: index 2 stores "3" for PAR1SENSOR but "2" for
  // CHANNEL. Clicking the same box again stores "0", which means no row for a PAR column but row 0
  // for the channels.
  const struct {
    std::vector<cValueChoiceCheckbox*>* column;
    int row;  // index in the column
    const char* variable;
    const char* stored;  // the value afterwards
  } clicks[] = {
      {&first, 2, "PAR1SENSOR", "3"},  {&first, 2, "PAR1SENSOR", "0"}, {&second, 9, "PAR2SENSOR", "10"},
      {&channel, 2, "CHANNEL", "2"},   {&channel, 2, "CHANNEL", "0"},  {&channel, 0, "CHANNEL", "0"},
  };
  for (const auto& click : clicks) {
    Click(*(*click.column)[size_t(click.row)]);
    // Reads the value back from the variable store, so the whole way from the click to the stored
    // setting is covered.
    EXPECT_EQ(GetVariableStore()->GetVariableText(click.variable, -1), click.stored) << click.variable;
  }
  EXPECT_TRUE(channel[0]->GetValue()) << "row 0 stays ticked";
  device.ReportText("PAR1SENSOR", "5", -1, ch_Setting);
  // The value 5 must tick index 4 and leave the other nine boxes clear, as the PAR rows count from
  // 1.
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i]->GetValue(), i == 4) << "row " << i + 1;
  std::vector<cCommandTextCtrl*> descriptions;
  for (wxWindow* child : profiles->GetChildren())
    if (auto* text = dynamic_cast<cCommandTextCtrl*>(child)) descriptions.push_back(text);
  ASSERT_EQ(descriptions.size(), 10u);
  descriptions[0]->SetFocus();
  // Writes one letter at a time, as typing would; the ninth and tenth must be refused, which
  // leaves "ABCDEFGH".
  for (char c : std::string("ABCDEFGHIJ")) descriptions[0]->WriteText(wxString(c));
  EXPECT_EQ(descriptions[0]->GetValue(), "ABCDEFGH");
}

}  // namespace sensorpage_guitest
