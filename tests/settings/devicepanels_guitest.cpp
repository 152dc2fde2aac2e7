// The per-device panels of the three settings pages, fed by devices of a real collection: which groups and
// controls show for a device's key set, and what each kind of control posts when the user works it.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "core/commandnametable.h"
#include "core/varcommand.h"
#include "settings/devicepanels.h"
#include "settings/systempanels.h"
#include "tests/settings/support/casename.h"
#include "tests/settings/support/paneltargets.h"
#include "tests/settings/support/settingstest.h"
#include "ui/buttons.h"
#include "ui/selectors.h"
#include "ui/settingfield.h"

namespace devicepanels_guitest {

using qvtest::DeviceProfile;
using qvtest::FindTarget;
using qvtest::VisibleWithin;

using cMaker = cSettingsAdmin* (*)(wxWindow*);
// Gives each panel class a maker of the same signature, so that the tables can hold the class as a
// plain function pointer. The parent owns the new panel and deletes it with its other children.
template <class Panel>
cSettingsAdmin* Make(wxWindow* parent) {
  return new Panel(parent);
}

// One device and what its panel must show. In the profile the first list holds keys and the second
// a further set of names: the key ILO shows the internal PAR box, and IPARCALIB in the second list
// adds the button inside it. One key can decide a whole group: PH1G alone shows both pH boxes up
// to PH4, while PH1O with PH2G shows neither.
struct VisibilityCase {
  const char* name;
  cMaker make;
  DeviceProfile profile;
  std::vector<std::string> shown;
  // These controls must exist and be hidden. A target that is not found fails the test, so a
  // misspelt name cannot pass as hidden.
  std::vector<std::string> hidden;
  bool noDevice = false;  // the panel's device number stays -1
};

// The groups that must disappear when the panel has no device, even though device 1 has the keys
// for them. The clock group is not among them, because it stays.
const std::vector<std::string> kPexGroups = {
    "box:Selected Sensors", "box:System-Parameter:", "box:Battery Type:", "box:Temp. in PEX shown in:",
    "box:Device Time:",     "box:Input 1, PAR:"};

// clang-format off
const VisibilityCase kCases[] = {
    // Light meters and sensor modules.
    {"first input only", Make<cPexSettingsPanel>, {1, {"PARPROFILE1_CAL"}, {}, {}, {}},
     {"box:Selected Sensors", "label:PAR1: ", "cValueSelector PAR1SENSOR", "box:Clock:", "cStatusCheckbox C"},
     {"label:PAR2: ", "cValueSelector PAR2SENSOR", "label:Leaf Sensor: ", "cValueSelector LEAFCLIP",
      "label:Aux Port: ", "label:Air-Sensor", "box:Device Time:", "box:System-Parameter:", "box:Input 1, PAR:",
      "box:Battery Type:", "box:Temp. in PEX shown in:"}},
    {"second input and clock", Make<cPexSettingsPanel>, {1, {"PARPROFILE1_CAL", "LCTG"}, {}, {}, {}},
     {"label:PAR2: ", "cValueSelector PAR2SENSOR", "cValueSelector LEAFCLIP", "label:Air-Sensor", "box:Device Time:",
      "cValueViewField DeviceDate", "cCommandButton SyncTime"},
     {"box:System-Parameter:"}},
    {"display decides two groups", Make<cPexSettingsPanel>, {1, {"DISPLAY"}, {}, {}, {}},
     {"box:System-Parameter:", "cStatusCheckbox LED", "cSettingField DISPLAY", "box:Input 1, PAR:",
      "cValueSelector RANGE", "cStatusCheckbox AUTORANGE"},
     {"box:Selected Sensors", "box:Battery Type:"}},
    {"battery and unit", Make<cPexSettingsPanel>, {1, {"BATT", "TEMPUNIT"}, {}, {}, {}},
     {"box:Battery Type:", "cValueChoiceCheckbox BATT#1", "box:Temp. in PEX shown in:", "label: Fahrenheit"},
     {"box:System-Parameter:", "box:Input 1, PAR:"}},
    {"no device keeps only the clock", Make<cPexSettingsPanel>, {1, {"PARPROFILE1_CAL", "LCTG", "DISPLAY", "BATT", "TEMPUNIT"}, {}, {}, {}},
     {"box:Clock:", "cSettingField CW", "cValueStaticText CC"}, kPexGroups, true},
    // The logger and the output module show everything.
    {"logger without variables", Make<cSarnDASettingsPanel>, {2, {}, {}, {}, {}},
     {"box:Device Time", "cSettingField TIMEOFF", "box:Clock", "cValueSelector SCOS", "box:Flashcard",
      "cValueViewField SarnDAFilename", "cValueViewField SarnDAFilesize", "box:Internal SarnDA-Values",
      "cValueViewField cUbat", "cValueViewField intRelHum", "box:Wifi/GPRS", "cCommandTextCtrl GPRSLogin",
      "cCommandTextCtrl GPRSPassword", "cCommandTextCtrl GPRSAccessPoint", "cCommandTextCtrl GPRSAccessCode"},
     {}},
    {"output module without channels", Make<cDovSettingsPanel>, {4, {}, {}, {}, {}},
     {"box:Dali Channel 1", "box:Dali Channel 4", "cStatusCheckbox DALION1", "cSettingField DALIVAL4",
      "box:Digital out", "cStatusCheckbox DIGION4"},
     {}},
    // Fluorometer system settings.
    {"fluorometer without keys", Make<cTovSystemSettingsPanel>, {0, {}, {}, {}, {}},
     {"box:Ext. PAR-Sensor", "cStatusCheckbox EPAR", "cSettingField LO", "cSettingField LG",
      "box:Ext. Temp. Sensor", "cSettingField TO", "cSettingField TG"},
     {"box:Active Channel", "cSettingField FTPARCALIB", "cSettingField FTPAR4CALIB", "label:Channel 2:",
      "cSettingField LG2", "box:Int. PAR-Sensor", "box:Cust. PAR Gain", "box:Int. Temp. Sensor",
      "box:Depth Sensor", "box:Air-Sensor:", "box:TOV Trim Values"}},
    {"wavelengths and second channel", Make<cTovSystemSettingsPanel>,
     {0, {"FTPARCALIB", "FTPAR2CALIB", "FTPAR3CALIB", "FTPAR4CALIB", "LO2", "CHANNEL"}, {}, {}, {}},
     {"cSettingField FTPARCALIB", "cSettingField FTPAR3CALIB", "label:Channel 2:", "cSettingField LG2",
      "box:Active Channel"},
     {"box:Int. PAR-Sensor"}},
    {"internal sensor without calibration", Make<cTovSystemSettingsPanel>, {0, {"ILO"}, {}, {}, {}},
     {"box:Int. PAR-Sensor", "cSettingField ILG"}, {"cStatusButton IPARCALIB"}},
    {"internal sensor with calibration", Make<cTovSystemSettingsPanel>, {0, {"ILO"}, {"IPARCALIB"}, {}, {}},
     {"box:Int. PAR-Sensor", "cStatusButton IPARCALIB"}, {}},
    {"trim box of the first channel only", Make<cTovSystemSettingsPanel>, {0, {"MLC"}, {}, {}, {}},
     {"box:TOV Trim Values", "cSettingField MLC", "cSettingField TRM", "cSettingField TRA"},
     {"cSettingField MLC2", "cSettingField TRM2", "cSettingField TRA2", "cSettingField TRSA", "cSettingField TRSA2",
      "cSettingField TRFR", "cSettingField TRB", "cSettingField TRS"}},
    {"sensor groups", Make<cTovSystemSettingsPanel>, {0, {"PARGAINPROFILE", "ITO", "DEPTHO", "ASTO", "MLC", "TRS"}, {}, {}, {}},
     {"box:Cust. PAR Gain", "cSettingField PARGAIN_CUSTOM", "box:Int. Temp. Sensor", "box:Depth Sensor",
      "cCommandButton DEPTHOZ", "box:Air-Sensor:", "cSettingField ASHG", "cSettingField TRS"},
     {"cSettingField TRB"}},
    // Light-meter system settings.
    {"pH gains decide both boxes", Make<cPexSystemSettingsPanel>, {1, {"PH1G"}, {}, {}, {}},
     {"box:pH-Sensor - Gains:", "box:pH-Sensor - Offsets:", "cSettingField PH4TG", "cSettingField PH1O",
      "cSettingField PH4TO", "box:int. Temp."},
     {"box:PAR-Sensor-Profiles", "box:Par-Sensors:", "box:Air-Sensor:", "box:Selected Leaf-Clip:"}},
    {"pH offsets alone show nothing", Make<cPexSystemSettingsPanel>, {1, {"PH1O", "PH2G"}, {}, {}, {}},
     {"box:int. Temp.", "cSettingField TO", "cSettingField TG"},
     {"box:pH-Sensor - Gains:", "box:pH-Sensor - Offsets:"}},
    {"inputs, profiles, air and leaf clip", Make<cPexSystemSettingsPanel>,
     {1, {"PAR1CAL", "PARPROFILE1_CAL", "ASTO", "LCTG"}, {}, {}, {}},
     {"box:Par-Sensors:", "cSettingField PAR2CAL", "box:PAR-Sensor-Profiles", "box:Air-Sensor:",
      "box:Selected Leaf-Clip:"},
     {"box:pH-Sensor - Gains:"}},
    {"second input without the first", Make<cPexSystemSettingsPanel>, {1, {"PAR2CAL"}, {}, {}, {}},
     {}, {"box:Par-Sensors:", "cSettingField PAR1CAL", "cSettingField PAR2CAL"}},
    // Algae peripherals.
    {"first control bank decides all eight", Make<cSorvTovSettingsPanel>, {0, {}, {"CTRL1", "CTRL2", "CTRL3", "CTRL4"}, {}, {}},
     {"box:Control A", "cStatusCheckbox CTRL8", "cSettingField CTRL8INT"},
     {"box:Control B", "box:Light Panel", "box:Stirrer Control", "box:Pump"}},
    {"light panel without mode and white", Make<cSorvTovSettingsPanel>, {0, {}, {"LP"}, {}, {}},
     {"box:Light Panel", "cStatusCheckbox LP", "cSettingField LPI", "cSettingField LPR", "cSettingField LPG",
      "cSettingField LPB"},
     {"cValueSelector LPMODE", "cSettingField LPW", "box:Control A"}},
    {"light panel with mode and white", Make<cSorvTovSettingsPanel>, {0, {"LPMODE", "LPW"}, {"LP"}, {}, {}},
     {"cValueSelector LPMODE", "cSettingField LPW"}, {}},
    {"stirrer, pump and second bank", Make<cSorvTovSettingsPanel>, {0, {"STSP"}, {"STIR", "CTPU", "CTRLB1"}, {}, {}},
     {"box:Stirrer Control", "cStatusCheckbox STIC", "box:Pump", "cSettingField CTPUINT", "cStatusCheckbox CTPUREV",
      "box:Control B", "cSettingField CTRLB8INT"},
     {"box:Control A", "box:Light Panel"}},
};
// clang-format on

class DevicePanelsTest : public qvtest::SettingsWindowTest {
 protected:
  // Builds the panel and lets it work out its visibility for the given device. A test may call it
  // again after the frame's children are destroyed: SetSizer deletes the sizer of the round
  // before.
  cSettingsAdmin& Show(cMaker make, int device) {
    panel = make(frame);
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->GetSizer()->Add(panel);
    // Must be set before UpdateVisibility, which decides by the keys of this device. -1 stands for
    // no device.
    panel->deviceNumber = device;
    panel->UpdateVisibility();
    return *panel;
  }
  // Searches below the panel by a text such as "box:Pump", "label:PAR2: " or a class name with a
  // variable. A "#n" at the end picks one of several controls bound to the same variable, so
  // BATT#1 is the box for the value 1.
  wxWindow* Target(const std::string& target) const { return FindTarget(panel, target); }
  // Works the selector as a user would. It returns void because ASSERT_NE can only be used in a
  // function without a result.
  void Choose(const std::string& target, const wxString& text) {
    auto* selector = dynamic_cast<cValueSelector*>(Target(target));
    ASSERT_NE(selector, nullptr) << target;
    // Changing the selection from code sends no event in wxWidgets, so the event that makes the
    // selector post is built and sent by hand.
    selector->SetSelection(selector->FindString(text));
    wxCommandEvent event(wxEVT_COMBOBOX, selector->GetId());
    event.SetEventObject(selector);
    selector->ProcessWindowEvent(event);
  }
  // Reads the log on the channels the panels post on, so traffic on other channels does not
  // disturb the comparisons. The lines keep the order in which they were posted.
  std::vector<std::string> Posted() const { return recorder->Lines({0, 10, 11, 15, 16}); }

  // The panel made last. The frame owns it, so the pointer is stale once the frame's children are
  // destroyed, until the next Show.
  cSettingsAdmin* panel = nullptr;
};

class VisibilityTest : public DevicePanelsTest, public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(VisibilityTest, TheDevicesKeysDecideWhatShows) {
  {
    const VisibilityCase& c = GetParam();
    // The device is added in the case without a device too. The panel is then shown for -1, which
    // proves that the keys of a device it is not set to have no effect.
    AddDevice(1, c.profile);
    Show(c.make, c.noDevice ? -1 : 1);
    for (const std::string& target : c.shown) {
      wxWindow* window = Target(target);
      // Without this stop a missing control would be passed on as a null pointer.
      ASSERT_NE(window, nullptr) << target;
      EXPECT_TRUE(VisibleWithin(window, panel)) << target << " hidden";
    }
    for (const std::string& target : c.hidden) {
      wxWindow* window = Target(target);
      // For the hidden list this is more than a guard: it tells a control that is hidden from one
      // that was never made.
      ASSERT_NE(window, nullptr) << target;
      EXPECT_FALSE(VisibleWithin(window, panel)) << target << " shown";
    }
  }
}

// Each row of kCases runs as a test of its own, with a fresh fixture, so no device or panel is
// carried from one row to the next.
INSTANTIATE_TEST_SUITE_P(KeySets, VisibilityTest, ::testing::ValuesIn(kCases), qvtest::CaseName());

TEST_F(DevicePanelsTest, TheOutputModuleHasExactlyTheTwelveChannelsOneToFour) {
  // Shown without a device, because this test asks which controls exist and not which are visible.
  Show(Make<cDovSettingsPanel>, -1);
  // Two names for each of four lighting channels and one for each of four digital outputs make the
  // twelve.
  std::vector<std::string> expected;
  for (int n = 1; n <= 4; ++n) {
    expected.push_back("cStatusCheckbox DALION" + std::to_string(n));
    expected.push_back("cSettingField DALIVAL" + std::to_string(n));
  }
  for (int n = 1; n <= 4; ++n) expected.push_back("cStatusCheckbox DIGION" + std::to_string(n));
  std::vector<std::string> names = qvtest::BoundNames(panel);
  // A multiset leaves the order open but still counts, so a name bound to two controls by mistake
  // shows up. A plain set would swallow it.
  std::multiset<std::string> got(names.begin(), names.end());
  EXPECT_EQ(got, std::multiset<std::string>(expected.begin(), expected.end()));
}

// What one user action on one control posts on the channels the panels speak on.
struct BindingCase {
  const char* name;
  cMaker make;
  std::string target;
  // Click works a check box or a button, Choose a selector, Type a plain text control, and Enter
  // sends a setting field's value in one go.
  enum Action { Click, Choose, Type, Enter } action;
  const char* input;  // the entry chosen, the text typed or entered
  // The expected lines, such as "11 RANGE=3 @-1": the channel, the name with its value, and the
  // device. A plain command has neither value nor device, as in "0 SyncTime".
  std::vector<std::string> posted;
};

// clang-format off
const BindingCase kBindings[] = {
    {"range selector",        Make<cPexSettingsPanel>,       "cValueSelector RANGE",            BindingCase::Choose, "Range 3",         {"11 RANGE=3 @-1"}},
    {"battery choice",        Make<cPexSettingsPanel>,       "cValueChoiceCheckbox BATT#1",     BindingCase::Click,  "",                {"11 BATT=1 @-1"}},
    {"status box",            Make<cPexSettingsPanel>,       "cStatusCheckbox BEEP",            BindingCase::Click,  "",                {"10 BEEP=1 @-1"}},
    {"clock sync",            Make<cPexSettingsPanel>,       "cCommandButton SyncTime",         BindingCase::Click,  "",                {"0 SyncTime"}},
    {"display field",         Make<cPexSettingsPanel>,       "cSettingField DISPLAY",           BindingCase::Enter,  "7",               {"11 DISPLAY=7 @-1"}},
    {"logger clock sync",     Make<cSarnDASettingsPanel>,    "cCommandButton SyncTime",         BindingCase::Click,  "",                {"0 SyncTime"}},
    {"autostart mode",        Make<cSarnDASettingsPanel>,    "cValueSelector SCOS",             BindingCase::Choose, "Batch autostart", {"10 SCOS=0 @-1"}},
    {"time offset",           Make<cSarnDASettingsPanel>,    "cSettingField TIMEOFF",           BindingCase::Enter,  "60",              {"11 TIMEOFF=60 @-1"}},
    {"modem login on device 0", Make<cSarnDASettingsPanel>,  "cCommandTextCtrl GPRSLogin",      BindingCase::Type,   "apn-user",        {"16 GPRSLogin=apn-user @0"}},
    {"lighting switch",       Make<cDovSettingsPanel>,       "cStatusCheckbox DALION3",         BindingCase::Click,  "",                {"10 DALION3=1 @-1"}},
    {"lighting brightness",   Make<cDovSettingsPanel>,       "cSettingField DALIVAL2",          BindingCase::Enter,  "80",              {"11 DALIVAL2=80 @-1"}},
    {"digital output",        Make<cDovSettingsPanel>,       "cStatusCheckbox DIGION4",         BindingCase::Click,  "",                {"10 DIGION4=1 @-1"}},
    {"depth auto-zero",       Make<cTovSystemSettingsPanel>, "cCommandButton DEPTHOZ",          BindingCase::Click,  "",                {"0 DEPTHOZ"}},
    {"internal sensor off",   Make<cTovSystemSettingsPanel>, "cStatusCheckbox EPAR#1",          BindingCase::Click,  "",                {"10 EPAR=0 @-1"}},
    {"gain profile",          Make<cTovSystemSettingsPanel>, "cValueSelector PARGAINPROFILE",   BindingCase::Choose, "Mixed",           {"11 PARGAINPROFILE=6 @-1"}},
    {"active sub-channel",    Make<cTovSystemSettingsPanel>, "cValueChoiceCheckbox CHANNEL#2",  BindingCase::Click,  "",                {"11 CHANNEL=2 @-1"}},
    {"profile choice",        Make<cPexSystemSettingsPanel>, "cValueChoiceCheckbox PAR2SENSOR#4", BindingCase::Click, "",               {"11 PAR2SENSOR=5 @-1"}},
    {"pH gain",               Make<cPexSystemSettingsPanel>, "cSettingField PH3TG",             BindingCase::Enter,  "12",              {"11 PH3TG=12 @-1"}},
    {"light panel mode",      Make<cSorvTovSettingsPanel>,   "cValueSelector LPMODE",           BindingCase::Choose, "Ext. Panel Mode", {"11 LPMODE=1 @-1"}},
    {"control output",        Make<cSorvTovSettingsPanel>,   "cStatusCheckbox CTRLB7",          BindingCase::Click,  "",                {"10 CTRLB7=1 @-1"}},
    {"control intensity",     Make<cSorvTovSettingsPanel>,   "cSettingField CTRL5INT",          BindingCase::Enter,  "30",              {"11 CTRL5INT=30 @-1"}},
};
// clang-format on

class BindingTest : public DevicePanelsTest, public ::testing::WithParamInterface<BindingCase> {};

TEST_P(BindingTest, TheControlPostsItsCommand) {
  // The modem row expects its command at device 0, unlike the settings, which go to -1. The device
  // is added for every row and makes no difference to the others.
  const DeviceProfile logger{2, {}, {}, {}, {}};
  AddDevice(0, logger);  // the modem entries' device
  {
    const BindingCase& c = GetParam();
    // No device is chosen, so many of the groups are hidden. The controls exist and post all the
    // same, which is why one setup serves every panel.
    Show(c.make, -1);
    wxWindow* window = Target(c.target);
    ASSERT_NE(window, nullptr) << c.target;
    // Drops what building the panel and adding the device may have logged, so that only the user's
    // action is compared.
    recorder->Clear();
    switch (c.action) {
      case BindingCase::Click:
        // Check boxes and buttons are clicked through different helpers. The cast to a reference
        // below throws for a control that is neither, so a wrong row fails with an exception and
        // not through a null pointer.
        if (auto* box = dynamic_cast<wxCheckBox*>(window))
          qvtest::ClickBox(*box);
        else
          qvtest::ClickButton(dynamic_cast<wxButton&>(*window));
        break;
      case BindingCase::Choose: Choose(c.target, c.input); break;
      case BindingCase::Type: {
        auto& text = dynamic_cast<wxTextCtrl&>(*window);
        // ChangeValue empties the control without an event, whereas WriteText sends one as typing
        // does. The order matters: the text is inserted into an empty field.
        text.ChangeValue("");
        text.WriteText(c.input);
        break;
      }
      // Hands the value over as a finished entry, so one line is expected, with no posts for
      // partial text.
      case BindingCase::Enter: dynamic_cast<cSettingField&>(*window).SendValue(c.input); break;
    }
    std::vector<std::string> posted = Posted();
    // Typing posts the whole text at each change: the last post is what the field holds.
    if (c.action == BindingCase::Type && !posted.empty()) posted.erase(posted.begin(), posted.end() - 1);
    // For typed text a single line is left at this point, so how many posts the typing made does
    // not matter.
    EXPECT_EQ(posted, c.posted);
  }
}

INSTANTIATE_TEST_SUITE_P(Controls, BindingTest, ::testing::ValuesIn(kBindings), qvtest::CaseName());

TEST_F(DevicePanelsTest, EachOutputModuleControlPostsItsOwnName) {
  Show(Make<cDovSettingsPanel>, -1);
  // Cleared once, before the loop, so the log afterwards holds the twelve posts of all four rounds
  // in the order of the actions.
  recorder->Clear();
  std::vector<std::string> expected;
  for (int n = 1; n <= 4; ++n) {
    const std::string digit = std::to_string(n);
    qvtest::ClickBox(dynamic_cast<wxCheckBox&>(*Target("cStatusCheckbox DALION" + digit)));
    // The value carries the channel number: 10, 20, 30 and 40. A field bound to its neighbour's
    // name would therefore differ in both name and value.
    dynamic_cast<cSettingField&>(*Target("cSettingField DALIVAL" + digit)).SendValue(digit + "0");
    qvtest::ClickBox(dynamic_cast<wxCheckBox&>(*Target("cStatusCheckbox DIGION" + digit)));
    expected.push_back("10 DALION" + digit + "=1 @-1");
    expected.push_back("11 DALIVAL" + digit + "=" + digit + "0 @-1");
    expected.push_back("10 DIGION" + digit + "=1 @-1");
  }
  // Compared as a list, so a missing, doubled or swapped post fails as well as a wrong name.
  EXPECT_EQ(Posted(), expected);
}

TEST_F(DevicePanelsTest, TheBatteryBoxesFollowTheValueThatComesBack) {
  Show(Make<cPexSettingsPanel>, -1);
  // The number after # is the value the box stands for: alkali is 0 and nickel is 1.
  auto* alkali = dynamic_cast<wxCheckBox*>(Target("cValueChoiceCheckbox BATT#0"));
  auto* nickel = dynamic_cast<wxCheckBox*>(Target("cValueChoiceCheckbox BATT#1"));
  ASSERT_TRUE(alkali && nickel);
  // Sets a known start, so that the change seen below comes from the click and the report after
  // it.
  device.Report("BATT", 0, ch_Setting);
  EXPECT_TRUE(alkali->GetValue());
  EXPECT_FALSE(nickel->GetValue());
  qvtest::ClickBox(*nickel);
  // The report stands for the device's answer to the click. The two boxes are separate check boxes
  // and not a radio group, so the old tick has to be taken away when the value arrives.
  device.Report("BATT", 1, ch_Setting);
  EXPECT_FALSE(alkali->GetValue()) << "the device's value takes the tick away";
  EXPECT_TRUE(nickel->GetValue());
}

// Offers one variable as the state that a new subscriber asks for, as a device does.
class cReplayingDevice : public cCommandProcessor {
 public:
  // Subscribes only to become a known processor. It has no handler of its own for commands; what
  // counts is the state it offers through GetStateCommands.
  cReplayingDevice(const wxString& name, int channel, int value) : name(name), channel(channel), value(value) {
    Subscribe({ch_Unknown}, cc_None, false);
  }
  // Builds a new command at each call, because the list owns its commands and is handed to the
  // caller.
  cCommandList GetStateCommands() override {
    cCommandList state;
    state.push_back(std::make_unique<cVarCommand>(channel, name, value, -1));
    return state;
  }
  wxString GetProcessorName() const override { return "cReplayingDevice"; }

 private:
  wxString name;
  int channel;
  int value;
};

TEST_F(DevicePanelsTest, SelectorsWithChoicesFirstSelectTheReplayedValue) {
  // The device's values are there before the panels: the replay must find the entries.
  struct {
    cMaker make;
    const char* target;
    const char* variable;
    int channel;
    int value;
    const char* selected;
  } const cases[] = {
      {Make<cSarnDASettingsPanel>, "cValueSelector SCOS", "SCOS", ch_Status, 0, "Batch autostart"},
      {Make<cSorvTovSettingsPanel>, "cValueSelector LPMODE", "LPMODE", ch_Setting, 1, "Ext. Panel Mode"},
      {Make<cTovSystemSettingsPanel>, "cValueSelector PARGAINPROFILE", "PARGAINPROFILE", ch_Setting, 3, "Blue"},
      {Make<cPexSettingsPanel>, "cValueSelector RANGE", "RANGE", ch_Setting, 4, "Range 4"},
  };
  // All rounds share one frame and one recorder, and the trace names the selector that failed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // Has to exist before the panel is made. The selector asks for the state when it subscribes,
    // and a selector that did so before its entries were added would find nothing to select. It is
    // destroyed at the end of the round, so the next panel does not meet its value.
    cReplayingDevice replaying(c.variable, c.channel, c.value);
    Show(c.make, -1);
    auto* selector = dynamic_cast<cValueSelector*>(Target(c.target));
    ASSERT_NE(selector, nullptr);
    // The text is compared and not the index, so the test also proves that the value is tied to
    // the right entry, such as 3 to "Blue".
    EXPECT_EQ(selector->GetStringSelection(), c.selected);
    // Removes this round's panel so that the next Show starts with an empty frame.
    frame->DestroyChildren();
  }
}

TEST_F(DevicePanelsTest, AGainProfileOutsideTheListSelectsNothingNew) {
  Show(Make<cTovSystemSettingsPanel>, -1);
  auto* selector = dynamic_cast<cValueSelector*>(Target("cValueSelector PARGAINPROFILE"));
  ASSERT_NE(selector, nullptr);
  // Gives the selector a valid entry first. Without it, the check after the 7 could not tell a
  // kept selection from an empty one.
  device.Report("PARGAINPROFILE", 2, ch_Setting);
  EXPECT_EQ(selector->GetStringSelection(), "Green");
  // "Mixed" posts 6 in kBindings, so 7 lies just past it. The selector must keep "Green" and must
  // not add an entry, hence the count of seven.
  device.Report("PARGAINPROFILE", 7, ch_Setting);
  EXPECT_EQ(selector->GetStringSelection(), "Green");
  EXPECT_EQ(selector->GetCount(), 7u);
}

TEST_F(DevicePanelsTest, TheInternalParCalibrationAsksAndWaitsForTheDevice) {
  // Lives for the whole test, because the button asks its question at each click.
  qvtest::cScriptedControlPrompts prompts;
  Show(Make<cTovSystemSettingsPanel>, -1);
  auto* calibrate = dynamic_cast<cStatusButton*>(Target("cStatusButton IPARCALIB"));
  ASSERT_NE(calibrate, nullptr);

  // Cancel must leave everything as it was: nothing posted, and the button ready for another try.
  prompts.okAnswers = {false};
  recorder->Clear();
  qvtest::ClickButton(*calibrate);
  EXPECT_EQ(Posted(), std::vector<std::string>{}) << "cancelled";
  EXPECT_TRUE(calibrate->IsThisEnabled());
  EXPECT_EQ(prompts.asked, std::vector<std::string>{
                               "PAR sensor calibration: Do you really want to calibrate the internal PAR sensor of "
                               "the TOV?"});

  prompts.okAnswers = {true};
  qvtest::ClickButton(*calibrate);
  // The log was not cleared between the two clicks. One line therefore also proves again that the
  // cancelled click posted nothing.
  EXPECT_EQ(Posted(), std::vector<std::string>{"10 IPARCALIB=1 @-1"});
  EXPECT_FALSE(calibrate->IsThisEnabled()) << "disabled by its own click";

  // The device's 0 lifts the block the button set itself, so the light curve reported next is the
  // only reason left for it to stay disabled.
  device.Report("IPARCALIB", 0);
  device.Report("LC", 1);
  EXPECT_FALSE(calibrate->IsThisEnabled()) << "a light curve runs";
  // "S" goes on before "LC" goes off, so that one blocker is on throughout. A button that looked
  // only at the latest report would wrongly enable itself at the LC=0.
  device.Report("S", 1);
  device.Report("LC", 0);
  EXPECT_FALSE(calibrate->IsThisEnabled()) << "another blocking program still runs";
  // The last of the blocking names is off, and only now may the button be used again.
  device.Report("S", 0);
  EXPECT_TRUE(calibrate->IsThisEnabled());
}

TEST_F(DevicePanelsTest, ModemSecretsAreMaskedAndLimited) {
  const DeviceProfile logger{2, {}, {}, {}, {}};
  // The modem entries belong to device 0, so a logger with that number is added before the panel
  // is built.
  AddDevice(0, logger);
  Show(Make<cSarnDASettingsPanel>, -1);
  const struct {
    const char* target;
    bool masked;
  } entries[] = {{"cCommandTextCtrl GPRSLogin", false}, {"cCommandTextCtrl GPRSPassword", true},
                 {"cCommandTextCtrl GPRSAccessPoint", false}, {"cCommandTextCtrl GPRSAccessCode", true}};
  for (const auto& entry : entries) {
    auto* text = dynamic_cast<wxTextCtrl*>(Target(entry.target));
    ASSERT_NE(text, nullptr) << entry.target;
    // Only the password and the access code are masked; the login and the access point stay
    // readable.
    EXPECT_EQ(text->HasFlag(wxTE_PASSWORD), entry.masked) << entry.target;
    EXPECT_TRUE(text->GetToolTipText().empty()) << entry.target;
    text->ChangeValue("");
    // Written one character at a time, as typing does, so the limit is met in the middle: the
    // first 40 are kept and the last five are dropped.
    for (int i = 0; i < 45; ++i) text->WriteText("x");
    EXPECT_EQ(text->GetValue().length(), 40u) << entry.target;
  }
  // The secrets travel to device 0, yet no description of what was sent holds them.
  testing::internal::CaptureStdout();
  // Keeps only the commands of the secrets typed below, so the last entry in the log can be
  // checked on its own.
  recorder->Clear();
  // Its 16 characters are well under the limit of 40, so the whole text is expected to arrive.
  const wxString secret = "Code-0815-secret";
  // The access code comes second on purpose: the checks on the last log entry below depend on this
  // order.
  for (const char* target : {"cCommandTextCtrl GPRSPassword", "cCommandTextCtrl GPRSAccessCode"}) {
    // Used without a null check, since the loop above has already asserted both controls under the
    // same names.
    auto* text = dynamic_cast<wxTextCtrl*>(Target(target));
    text->ChangeValue("");
    text->WriteText(secret);
  }
  // Ends the capture and returns what was printed while both secrets were typed.
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find(secret.utf8_string()), std::string::npos) << out;
  // back() on an empty log is undefined, so this has to stop the test first.
  ASSERT_FALSE(recorder->log.empty());
  EXPECT_EQ(recorder->log.back().name, wxString("GPRSAccessCode"));
  EXPECT_EQ(recorder->log.back().device, 0);
  // The command itself must carry the secret in full, or the device could not use it. It is just
  // the printed description that has to leave it out.
  EXPECT_EQ(recorder->log.back().text, secret);
  // Both names must be marked as secret in the table, not only the one that was posted last.
  EXPECT_TRUE(cCommandNameTable::IsSecret("GPRSAccessCode"));
  EXPECT_TRUE(cCommandNameTable::IsSecret("GPRSPassword"));
}

}  // namespace devicepanels_guitest
