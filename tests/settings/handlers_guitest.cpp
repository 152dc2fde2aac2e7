// The variable handlers of the leaf-clip panel, the PAR-sensor selector and the light-list progress window,
// the porometer calibration dialog, and the teardown of the subsystem's bus-bound windows.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/varcommand.h"
#include "settings/lightlistcalibration.h"
#include "settings/lightlistedit.h"
#include "settings/parselectors.h"
#include "settings/porometercalibration.h"
#include "settings/sensorcalibration.h"
#include "settings/sensorpanel.h"
#include "settings/systempanels.h"
#include "settings/tovsettingspanel.h"
#include "tests/settings/support/casename.h"
#include "tests/settings/support/paneltargets.h"
#include "tests/settings/support/settingstest.h"
#include "tests/ui/support/modaltest.h"
#include "ui/buttons.h"
#include "ui/statusbar.h"

namespace handlers_guitest {

using qvtest::FindTarget;

// Builds settings windows on the fixture's frame, posts variables through the recorder and checks
// what the windows show and whether a post was taken. Post covers the sending side and Items turns
// a selector's entries into comparable text. The first tests create the window before calling
// WatchHandled, so the recorder stands behind it. The porometer test drives a modal dialog through
// a script, and the teardown tests post to windows that are already deleted.
class HandlersTest : public qvtest::SettingsWindowTest {
 protected:
  // Posts a global or device variable as the device side does, and says whether someone took it.
  bool Post(const wxString& name, int value, const wxString& text, int device, int channel) {
    // The helper takes the channel last while the command takes it first. Device -1 marks a global
    // variable, and any other number addresses one device.
    return recorder->Post(std::make_unique<cVarCommand>(channel, name, value, text, device, false));
  }
  // Pairs each label with the value at the same index, giving for example "c: Quantum=3", so one
  // comparison covers text, value and order.
  static std::vector<std::string> Items(const cValueSelector& selector) {
    std::vector<std::string> items;
    for (unsigned i = 0; i < selector.GetCount(); ++i)
      items.push_back(selector.GetString(i).utf8_string() + "=" + std::to_string(selector.Values()[i]));
    return items;
  }
};

TEST_F(HandlersTest, TheLeafClipValueChoosesItsGroup) {
  auto* panel = new cLeafclipProfilePanel(frame);
  recorder->WatchHandled();  // behind the panel
  wxWindow* monitoring = panel->Row(0);
  wxWindow* vell = panel->Row(1);
  EXPECT_FALSE(monitoring->IsShown());
  EXPECT_FALSE(vell->IsShown());
  // The steps run on one panel, so each starts from the state the last one left. Value 2 hides
  // both groups; then value 1 for device 3 must leave them hidden, although the same value sent
  // globally had shown the second group.
  const struct {
    int value;
    int device;
    bool first;
    bool second;
  } steps[] = {{0, -1, true, false}, {1, -1, false, true}, {2, -1, false, false}, {1, 3, false, false},
               {0, -1, true, false}};
  for (const auto& step : steps) {
    const bool handled = Post("LEAFCLIP", step.value, wxString::Format("%d", step.value), step.device, ch_Setting);
    EXPECT_EQ(monitoring->IsShown(), step.first) << step.value << " @" << step.device;
    EXPECT_EQ(vell->IsShown(), step.second) << step.value << " @" << step.device;
    // Only the visibility is checked for a device-bound value; whether it counts as handled is
    // left open.
    if (step.device == -1) {
      EXPECT_TRUE(handled);
    }
  }
}

TEST_F(HandlersTest, TheParSensorSelectorFollowsTheProfileDescriptions) {
  auto* selector = new cParSensorCombobox(frame, true);
  recorder->WatchHandled();
  // The list builds up from row to row. Entries keep their order of arrival, so profile 3 stays
  // ahead of profile 1, and a new description renames its entry in place. An empty text removes
  // profile 1, which is not selected, but the selected profile 3 stays as "c: ". Profile 0, a
  // foreign device, another suffix and an empty text for a profile not in the list are not handled
  // and change nothing. The letter follows the number: 1 is a, 3 is c, 10 is j.
  struct {
    const char* name;
    const char* text;
    int device;
    bool handled;
    std::vector<std::string> items;
    const char* selected;
  } const steps[] = {
      {"PARPROFILE3_DESCR", "Quantum", -1, true, {"c: Quantum=3"}, "c: Quantum"},
      {"PARPROFILE1_DESCR", "Sun", -1, true, {"c: Quantum=3", "a: Sun=1"}, "c: Quantum"},
      {"PARPROFILE3_DESCR", "Lamp", -1, true, {"c: Lamp=3", "a: Sun=1"}, "c: Lamp"},
      {"PARPROFILE2_DESCR", "Other", 4, false, {"c: Lamp=3", "a: Sun=1"}, "c: Lamp"},
      {"PARPROFILE1_DESCR", "", -1, true, {"c: Lamp=3"}, "c: Lamp"},
      {"PARPROFILE3_DESCR", "", -1, true, {"c: =3"}, "c: "},
      {"PARPROFILE5_DESCR", "", -1, false, {"c: =3"}, "c: "},
      {"PARPROFILE0_DESCR", "Zero", -1, false, {"c: =3"}, "c: "},
      {"PARPROFILE3_CAL", "17", -1, false, {"c: =3"}, "c: "},
      {"PARPROFILE10_DESCR", "Tenth", -1, true, {"c: =3", "j: Tenth=10"}, "c: "},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.name) + " " + step.text);
    EXPECT_EQ(Post(step.name, 0, step.text, step.device, ch_Setting), step.handled);
    EXPECT_EQ(Items(*selector), step.items);
    EXPECT_EQ(selector->GetStringSelection(), step.selected);
  }
  // The selection itself goes through the selector's own handling.
  EXPECT_TRUE(Post("PAR1SENSOR", 10, "10", -1, ch_Setting));
  // The value 10 is the profile number, not a position: the list holds two entries, and the second
  // is chosen.
  EXPECT_EQ(selector->GetStringSelection(), "j: Tenth");
  EXPECT_TRUE(Post("PAR1SENSOR", 3, "3", -1, ch_Setting));
  EXPECT_EQ(selector->GetStringSelection(), "c: ");
}

TEST_F(HandlersTest, OnlyTheGlobalProgressMovesTheProgressBar) {
  auto* dialog = new cLightListCalibrationDialog(frame);
  recorder->WatchHandled();
  // The device-bound 4 comes first, so a bar that took it would show 4 instead of 0 before the
  // global 5 arrives.
  EXPECT_FALSE(Post("LCALIBProgress", 4, "4", 3, ch_OtherVars));
  EXPECT_EQ(dialog->ProgressBar().Value(), 0);
  EXPECT_TRUE(Post("LCALIBProgress", 5, "5", -1, ch_OtherVars));
  EXPECT_EQ(dialog->ProgressBar().Value(), 5);
  EXPECT_EQ(dialog->ProgressBar().Total(), 12);
  dialog->Destroy();
}

TEST_F(HandlersTest, ThePorometerDialogSetsTheReferenceAndStartsTheCalibration) {
  const qvtest::DeviceProfile porometer{0, {"PORO_FLOW_SP"}, {}, {}, {}};
  AddDevice(1, porometer);
  auto* panel = new cTovSettingsPanel(frame);
  // Must match the number given to AddDevice, and is set before the visibility is updated.
  panel->deviceNumber = 1;
  panel->UpdateVisibility();
  wxWindow* calibrate = nullptr;
  // The search runs once and the loop keeps its returned vector alive. Both kinds of button can
  // carry this label, so the cast in the body decides.
  for (wxWindow* w : [&] {
         std::vector<wxWindow*> found;
         qvtest::CollectWindows(panel, [](wxWindow* w) { return dynamic_cast<wxButton*>(w) && w->GetLabel() == "Calibrate"; }, found);
         return found;
       }())
    if (!dynamic_cast<cCommandProcessor*>(w)) calibrate = w;  // the plain button, not a status button
  ASSERT_NE(calibrate, nullptr);
  qvtest::cModalScript script;
  // Queued before the click, because the click opens a modal dialog and does not return until that
  // has closed.
  script.Then([&](wxDialog& dialog) -> int {
    EXPECT_NE(dynamic_cast<cPorometerCalibrationDialog*>(&dialog), nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Porometer Calibration");
    EXPECT_EQ(dialog.GetParent(), panel);
    EXPECT_TRUE(dialog.GetFont().GetWeight() >= wxFONTWEIGHT_BOLD);
    auto* field = dynamic_cast<cSettingField*>(FindTarget(&dialog, "cSettingField PORO_PRESSUREREF"));
    // A fatal assertion cannot be used in a lambda that returns a value, so a missing control is
    // recorded here and the steps that need it are guarded by null checks.
    EXPECT_NE(field, nullptr);
    device.Report("PORO_PRESSUREREF", 950, ch_Setting);
    if (field) {
      EXPECT_EQ(field->GetText(), "950");
      // Drops what was recorded up to here, so the final comparison sees only the edit and the
      // button press.
      recorder->Clear();
      field->SendValue("1013");
    }
    auto* button = dynamic_cast<wxButton*>(FindTarget(&dialog, "cCommandButton PORO_CALIBRATE_PRESSURE"));
    EXPECT_NE(button, nullptr);
    if (button) qvtest::ClickButton(*button);
    return wxID_OK;
  });
  qvtest::ClickButton(dynamic_cast<wxButton&>(*calibrate));
  // The order matters: the new reference 1013 must go out before the calibration command.
  EXPECT_EQ(recorder->Lines({0, 10, 11, 15, 16}),
            (std::vector<std::string>{"11 PORO_PRESSUREREF=1013 @-1", "0 PORO_CALIBRATE_PRESSURE"}));
}

// A window of the subsystem that leaves the bus when it goes; made on the parent given.
struct TeardownCase {
  const char* name;
  // Returns the base type so that panels, buttons and frames fit one table. The caller deletes the
  // result itself.
  std::function<wxWindow*(wxWindow*)> make;
};

// Each row becomes one run of the teardown test. A window that listens to a variable not yet
// posted there needs that name added to the test's list too.
const TeardownCase kTeardowns[] = {
    {"fluorometer system panel", [](wxWindow* p) -> wxWindow* { return new cTovSystemSettingsPanel(p); }},
    {"light-meter system panel", [](wxWindow* p) -> wxWindow* { return new cPexSystemSettingsPanel(p); }},
    {"algae panel", [](wxWindow* p) -> wxWindow* { return new cSorvTovSettingsPanel(p); }},
    {"unit selector", [](wxWindow* p) -> wxWindow* { return new cParUnitCombobox(p, 2); }},
    {"leaf-clip selector", [](wxWindow* p) -> wxWindow* { return new cLeafclipCombobox(p); }},
    {"PAR-sensor selector", [](wxWindow* p) -> wxWindow* { return new cParSensorCombobox(p, false); }},
    {"sensor calibration button", [](wxWindow* p) -> wxWindow* { return new cSensorCalibrationButton("OXYSCALIB", p, 0, nullptr); }},
    {"F-offset button", [](wxWindow* p) -> wxWindow* { return new cFOffsetCalibrationButton(p, 0, nullptr); }},
    {"light-list read button", [](wxWindow* p) -> wxWindow* { return new cLightListCalibrationButton(p, 0, nullptr); }},
    {"light-list calibrate button", [](wxWindow* p) -> wxWindow* { return new cNewLightListCalibrationButton(p, 0, nullptr); }},
    {"sensor calibration frame", [](wxWindow* p) -> wxWindow* { return CreateSensorCalibrationDialog(p, "AUXSCALIB"); }},
    {"oxygen calibration frame", [](wxWindow* p) -> wxWindow* { return CreateSensorCalibrationDialog(p, "OXYSCALIB"); }},
    {"optical pH calibration frame", [](wxWindow* p) -> wxWindow* { return CreateSensorCalibrationDialog(p, "PYPHCALIB"); }},
    {"leaf-clip profile panel", [](wxWindow* p) -> wxWindow* { return new cLeafclipProfilePanel(p); }},
    {"light-list progress window", [](wxWindow* p) -> wxWindow* { return new cLightListCalibrationDialog(p); }},
    {"PAR list editor", [](wxWindow* p) -> wxWindow* { return new cLightListEditDialog(p, nullptr); }},
    {"porometer dialog", [](wxWindow* p) -> wxWindow* { return new cPorometerCalibrationDialog(p); }},
    {"profile table", [](wxWindow* p) -> wxWindow* { return new cParProfilePanel(p); }},
    {"sub-channel boxes", [](wxWindow* p) -> wxWindow* { return new cActiveSubchannelSelector(p, 4); }},
    {"fluorometer panel", [](wxWindow* p) -> wxWindow* { return new cTovSettingsPanel(p); }},
};

// Takes Post and the frame from the fixture and GetParam from the interface.
class TeardownTest : public HandlersTest, public ::testing::WithParamInterface<TeardownCase> {};

// Under the address sanitizer, a subscriber left behind by a destroyed window is a use after free.
TEST_P(TeardownTest, ADestroyedWindowHearsNothingMore) {
  const qvtest::DeviceProfile meter{1, {}, {}, {}, {2}};
  AddDevice(1, meter);
  {
    const TeardownCase& c = GetParam();
    wxWindow* window = c.make(frame);
    ASSERT_NE(window, nullptr);
    // Deleted directly, since Destroy on a top-level window only queues it for later and the posts
    // below would still find it alive.
    delete window;
    // Posts each name on all three channels, 17 times 3 or 51 variables, whichever window was
    // made. The results are ignored, because the run passes by getting through them.
    for (const char* name : {"LCALIBProgress", "LEAFCLIP", "PARPROFILE2_DESCR", "PAR1SENSOR", "PAR2SENSOR",
                             "PARUNIT2", "OXYSCALIB", "AUXSCALIB", "PYPHCALIB", "LCALIB", "LLCALIB", "FOCALIB",
                             "CHANNEL", "EPAR", "PORO_PRESSUREREF", "LP", "PH1G"})
      for (int channel : {ch_Status, ch_Setting, ch_OtherVars}) Post(name, 1, "1", -1, channel);
    // Plain commands and a change of the current device are further ways to reach a subscriber,
    // besides variables.
    recorder->Post(std::make_unique<cCommand>(ch_Unknown, "SyncTime"));
    MakeCurrent(1);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, TeardownTest, ::testing::ValuesIn(kTeardowns), qvtest::CaseName());

TEST_F(HandlersTest, ADestroyedSensorPageHearsNothingMore) {
  const qvtest::DeviceProfile meter{1, {}, {}, {}, {2}};
  AddDevice(1, meter);
  // The page is built from a command that carries the device, so it does not fit the table's make
  // function. The device must be added before it is looked up.
  cDeviceCommand added("AddChannel", collection->FindDevice(1));
  delete new cSensorPanel(frame, &added);
  Post("OXYSCALIB", 1, "1", -1, ch_Status);
  MakeCurrent(1);
}

}  // namespace handlers_guitest
