// The modal windows of the calibrations: the PAR-list progress window that opens and closes with the
// device's "LCALIB", and the sensor calibration frames that follow their calibration variable. Both block
// the other top-level windows while open, and every way out gives the main window back.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/commands.h"
#include "core/varcommand.h"
#include "settings/lightlistcalibration.h"
#include "settings/sensorcalibration.h"
#include "tests/settings/support/settingstest.h"
#include "ui/checkboxes.h"
#include "ui/statusbar.h"
#include "ui/widgets/buttons.h"

namespace calibrationwindows_guitest {

using qvtest::DeviceProfile;
using qvtest::ProfileDevice;

// A button given one of these lists is disabled while a name in it is on. "LCALIB" is in the read
// button's own list, so its own command blocks it until the device reports 0.
const char* const kReadBlocking[] = {"LCALIB", "LC", "LCR", "IC", "ICR", "AY", "S", "C"};
// Holds the names of both the calibrate and the adjust action, so either one blocks both buttons.
// "LLCALIB" is not in the read list, which leaves the read button free.
const char* const kCalibrateBlocking[] = {"LLCALIB", "FOCALIB", "LC", "LCR", "IC", "ICR", "AY", "S", "C"};
const char* const kOxygenBlocking[] = {"OXYSCALIB", "LC", "LCR", "IC", "ICR", "AY", "S", "C", "NOOXY"};

class CalibrationWindowTest : public qvtest::SettingsWindowTest {
 protected:
  // Device 1 is the one that is calibrated. Device 2 has an empty profile and is there to be
  // switched to, which takes the current channel away from an open window.
  CalibrationWindowTest() {
    fluorometer = &AddDevice(1, DeviceProfile{0, {}, {"LCALIB"}, {}, {0, 1, 2, 3}});
    AddDevice(2, DeviceProfile{0, {}, {}, {}, {}});
    MakeCurrent(1);
  }
  // The frame is the parent and deletes the button with itself, so a reference is enough here. The
  // count goes along because the array arrives as a plain pointer.
  cLightListCalibrationButton& ReadButton() {
    return *new cLightListCalibrationButton(frame, int(std::size(kReadBlocking)), kReadBlocking);
  }
  // The one window besides the main one, which must be disabled while it is open.
  template <class Window>
  Window* OnlyOpenWindow() {
    std::vector<wxTopLevelWindow*> others = OtherTopLevels(frame);
    if (others.size() != 1) return nullptr;
    EXPECT_FALSE(frame->IsEnabled()) << "the main window is blocked while a modal frame is open";
    return dynamic_cast<Window*>(others.front());
  }
  // The pending events are handled first: wxWidgets deletes a closed top-level window later, from
  // the event loop, and until then it could still be counted as open.
  void ExpectAllClosed(const char* after) {
    Yield();
    EXPECT_TRUE(OtherTopLevels(frame).empty()) << after;
    EXPECT_TRUE(frame->IsEnabled()) << after;
  }
  // Keeps only the commands posted for device -1, as the windows and buttons post them. Status
  // commands that carry a device number are left out.
  std::vector<std::string> StatusLines(const char* name) const {
    std::vector<std::string> lines;
    for (const auto& c : recorder->log)
      if (c.channel == ch_Status && c.name == name && c.device == -1) lines.push_back(c.Line());
    return lines;
  }

  // Answers the OK/Cancel questions from a list, in order, and notes each question in asked, so no
  // real message box stops the test.
  qvtest::cScriptedControlPrompts prompts;
  ProfileDevice* fluorometer = nullptr;
};

TEST_F(CalibrationWindowTest, ReadOpensTheProgressWindowOnlyWhenTheDeviceReportsIt) {
  cLightListCalibrationButton& read = ReadButton();
  recorder->Clear();
  // The first click is answered with Cancel and the second with OK.
  prompts.okAnswers = {false, true};
  qvtest::ClickButton(read);
  EXPECT_TRUE(StatusLines("LCALIB").empty()) << "no to the question posts nothing";
  EXPECT_TRUE(read.IsEnabled());
  qvtest::ClickButton(read);
  // A line reads channel, name=value, then the device after the @.
  EXPECT_EQ(StatusLines("LCALIB"), std::vector<std::string>{"10 LCALIB=1 @-1"});
  EXPECT_FALSE(read.IsEnabled());
  EXPECT_TRUE(OtherTopLevels(frame).empty()) << "the click alone opens no window";
  ASSERT_EQ(prompts.asked.size(), 2u);
  // rfind with start 0 can match only at the beginning, so this checks how the question starts and
  // leaves the rest of its text open.
  EXPECT_EQ(prompts.asked[0].rfind("Read PAR list: To generate a new PAR list,\n", 0), 0u) << prompts.asked[0];

  // Opening hangs on the device's report and not on the click. The second report finds the window
  // already open and must not add another.
  device.Report("LCALIB", 1);
  device.Report("LCALIB", 1);
  auto* progress = OnlyOpenWindow<cLightListCalibrationDialog>();
  ASSERT_NE(progress, nullptr) << "one window for two reports";
  EXPECT_EQ(progress->GetTitle(), "Calibration");
  // The report carries just the step reached. The total of 12 is not part of it.
  device.ReportText("LCALIBProgress", "6", -1, ch_OtherVars);
  EXPECT_EQ(progress->ProgressBar().Value(), 6);
  EXPECT_EQ(progress->ProgressBar().Total(), 12);

  recorder->Clear();
  wxCommandEvent abort;
  // Abort asks the device to stop and keeps the window open until the device answers with 0, so
  // the main window stays blocked in the meantime.
  progress->OnAbort(abort);
  EXPECT_EQ(StatusLines("LCALIB"), std::vector<std::string>{"10 LCALIB=0 @-1"});
  EXPECT_EQ(OnlyOpenWindow<cLightListCalibrationDialog>(), progress) << "Abort leaves the window to the device";

  device.Report("LCALIB", 0);
  ExpectAllClosed("after the device's off");
  EXPECT_TRUE(read.IsEnabled()) << "the blocking name is off again";
}

TEST_F(CalibrationWindowTest, AnySaturationPulseDisablesAllThreeButtons) {
  // No question is expected in this test. The check of asked below would show one.
  prompts.okAnswers = {};
  cLightListCalibrationButton& read = ReadButton();
  auto* calibrate = new cNewLightListCalibrationButton(frame, int(std::size(kCalibrateBlocking)), kCalibrateBlocking);
  auto* adjust = new cFOffsetCalibrationButton(frame, int(std::size(kCalibrateBlocking)), kCalibrateBlocking);
  EXPECT_EQ(adjust->GetLabel(), "Adjust");
  // "S" stands in both lists, so one report must disable all three buttons.
  device.Report("S", 1);
  for (cStatusButton* button : {static_cast<cStatusButton*>(&read), static_cast<cStatusButton*>(calibrate),
                                static_cast<cStatusButton*>(adjust)})
    EXPECT_FALSE(button->IsEnabled()) << button->GetLabel();
  recorder->Clear();
  qvtest::ClickButton(read);
  EXPECT_TRUE(StatusLines("LCALIB").empty()) << "a click on a disabled button does nothing";
  EXPECT_TRUE(prompts.asked.empty());
  device.Report("S", 0);
  // Separates the two lists: this name blocks calibrate and adjust but leaves read enabled.
  device.Report("LLCALIB", 1);
  EXPECT_TRUE(read.IsEnabled());
  EXPECT_FALSE(calibrate->IsEnabled());
  EXPECT_FALSE(adjust->IsEnabled()) << "either action blocks both";
  EXPECT_TRUE(OtherTopLevels(frame).empty()) << "calibrate and adjust have no window";
}

// Every way out of the progress window that does not wait for the device.
TEST_F(CalibrationWindowTest, TheProgressWindowGoesWhenTheDeviceCannotEndIt) {
  // The three ends run in this order, with the loss of the device last, because the loop cannot go
  // on with device 1 after it.
  enum { kOtherChannel, kWindowSystem, kLost };
  struct {
    const char* name;
    int end;
    const char* lastLcalib;  // the last "LCALIB" posted, empty for none
  } const cases[] = {
      {"another device becomes current", kOtherChannel, ""},
      {"window-system close", kWindowSystem, "10 LCALIB=0 @-1"},
      {"the device is lost", kLost, ""},
  };
  for (const auto& c : cases) {
    // Each round has its own button, destroyed below, so that one button alone answers the next
    // "LCALIB" report.
    cLightListCalibrationButton& read = ReadButton();
    device.Report("LCALIB", 1);
    ASSERT_NE(OnlyOpenWindow<cLightListCalibrationDialog>(), nullptr) << c.name;
    // Cleared once the window is open, so that the lines read below come from the closing alone.
    recorder->Clear();
    if (c.end == kOtherChannel) MakeCurrent(2);
    if (c.end == kWindowSystem) CloseThroughWindowSystem("Calibration");
    if (c.end == kLost) Lose(fluorometer);
    ExpectAllClosed(c.name);
    std::vector<std::string> lines = StatusLines("LCALIB");
    // Only the close through the window system must tell the device to stop. After a change of
    // channel or a loss nothing is posted for -1, which gives the empty string.
    EXPECT_EQ(lines.empty() ? std::string() : lines.back(), c.lastLcalib) << c.name;
    // The button must drop its pointer by itself when the window goes, or it would keep one to a
    // deleted window.
    EXPECT_EQ(read.Frame(), nullptr) << c.name;
    read.Destroy();
    // None of these ends waits for the device's own 0, so the variable is put back here. The next
    // round then starts with a fresh change to 1.
    recorder->Post(std::make_unique<cVarCommand>(ch_Status, "LCALIB", 0, 1));
    // After the loss, number 1 is held by a virtual device, and this was the last case.
    if (cDevices::Instance->FindDevice(1)->IsVirtual()) break;
    MakeCurrent(1);
  }
}

TEST_F(CalibrationWindowTest, AnAbortWithoutAnswerClosesAfterTenSecondsWithAWarning) {
  cLightListCalibrationButton& read = ReadButton();
  device.Report("LCALIB", 1);
  auto* progress = OnlyOpenWindow<cLightListCalibrationDialog>();
  ASSERT_NE(progress, nullptr);
  wxCommandEvent abort;
  progress->OnAbort(abort);
  // One tick short of the limit the window must still be open, so the test fails if the patience
  // is shorter as well as if it is longer.
  SlowTicks(cLightListCalibrationDialog::kAbortPatienceTicks - 1);
  EXPECT_NE(OnlyOpenWindow<cLightListCalibrationDialog>(), nullptr) << "still waiting";
  // Leaves only what the last tick posts, so exactly one line on ch_Info is the warning.
  recorder->Clear();
  SlowTicks(1);
  ExpectAllClosed("after the patience ran out");
  EXPECT_EQ(recorder->Lines({ch_Info}).size(), 1u);
  // The late 0 ends the old calibration for the button. The 1 after it must open a new window,
  // which fails if the button still holds the closed one.
  device.Report("LCALIB", 0);
  device.Report("LCALIB", 1);
  EXPECT_NE(OnlyOpenWindow<cLightListCalibrationDialog>(), nullptr) << "the button forgot the old window";
  read.Destroy();
}

// The four calibration frames as their calibration variable opens them.
struct FrameCase {
  const char* variable;
  const char* title;
  const char* first;
  const char* second;
  // The start of the command name. The step number is added to it: "CalibrateOxy" and step 2 give
  // "CalibrateOxy2".
  const char* stem;
  std::vector<const char*> labels;  // of the value rows, in order
  bool settingsPage;
  int boxes;  // group boxes: those of the settings page and the one of the steps
};

// The two pH frames share a title, so the button texts and the commands tell them apart. The box
// count of 6 for oxygen is five on the settings page and one for the steps; a frame without the
// page has that one alone.
const FrameCase kFrames[] = {
    {"OXYSCALIB", "O2 Calibration",  "Calibrate 0%",   "Calibrate 100%",  "CalibrateOxy",  {"Phaseshift", "Oxyg.*"}, true, 6},
    {"PHSCALIB",  "pH Calibration",  "Calibrate pH1",  "Calibrate pH2",   "CalibratePH",   {"Calibration pH 1", "Calibration pH 2"}, false, 1},
    {"PYPHCALIB", "pH Calibration",  "Calibrate pH 2", "Calibrate pH 11", "CalibratePyPH", {"Phaseshift", "pH*"}, true, 4},
    {"AUXSCALIB", "Aux Calibration", "Calibrate Aux1", "Calibrate Aux2",  "CalibrateAux",  {"Calibration 1", "Calibration 2"}, false, 1},
};

// Counts the window itself and everything below it. The descent goes through group boxes too,
// since a box can be the parent of further controls.
int BoxesIn(wxWindow& window) {
  int count = dynamic_cast<wxStaticBox*>(&window) ? 1 : 0;
  for (wxWindow* child : window.GetChildren()) count += BoxesIn(*child);
  return count;
}

// Walks depth first in the order of the children, so the value rows come out as they were created.
// It goes down only into panels and group boxes; texts inside other kinds of windows are not
// listed.
std::vector<std::string> LabelsOf(wxWindow& window) {
  std::vector<std::string> labels;
  for (wxWindow* child : window.GetChildren()) {
    if (dynamic_cast<wxStaticText*>(child)) labels.push_back(child->GetLabel().utf8_string());
    if (dynamic_cast<wxPanel*>(child) || dynamic_cast<wxStaticBox*>(child))
      for (const std::string& inner : LabelsOf(*child)) labels.push_back(inner);
  }
  return labels;
}

TEST_F(CalibrationWindowTest, EachCalibrationVariableOpensItsFrameAndPostsItsSteps) {
  for (const FrameCase& c : kFrames) {
    auto* button = new cSensorCalibrationButton(c.variable, frame, int(std::size(kOxygenBlocking)), kOxygenBlocking);
    EXPECT_EQ(button->GetLabel(), "Start Calibration");
    recorder->Clear();
    // The frame must also open for a report that no click caused, and the second report must not
    // open another.
    device.Report(c.variable, 1);  // another sender than the button
    device.Report(c.variable, 1);
    auto* calibration = OnlyOpenWindow<cSensorCalibrationDialog>();
    ASSERT_NE(calibration, nullptr) << c.variable;
    EXPECT_EQ(calibration->GetTitle(), c.title);
    EXPECT_EQ(calibration->HasSettingsPage(), c.settingsPage) << c.variable;
    EXPECT_EQ(BoxesIn(*calibration), c.boxes) << c.variable;
    // Centre is position plus half the size. The two pixels of tolerance take up the rounding of
    // odd sizes, and only the horizontal centre is compared.
    const wxPoint centre = calibration->GetScreenRect().GetPosition() + calibration->GetSize() / 2;
    const wxPoint parentCentre = frame->GetScreenRect().GetPosition() + frame->GetSize() / 2;
    EXPECT_LE(std::abs(centre.x - parentCentre.x), 2) << "centred over the main window";
    EXPECT_EQ(calibration->CalibrateButton(1).GetLabel(), c.first);
    EXPECT_EQ(calibration->CalibrateButton(2).GetLabel(), c.second);
    std::vector<std::string> labels = LabelsOf(*calibration);
    // Stops the test before the first two labels are read from a list that is too short.
    ASSERT_GE(labels.size(), 2u) << c.variable;
    EXPECT_EQ(labels[0], c.labels[0]) << c.variable;
    EXPECT_EQ(labels[1], c.labels[1]) << c.variable;

    // The answers meet the clicks on steps 2, 1 and 2 in that order: step 1 is cancelled, so step
    // 2 is posted twice and nothing for step 1.
    prompts.okAnswers = {true, false, true};
    for (int step : {2, 1, 2}) qvtest::ClickButton(calibration->CalibrateButton(step));
    const std::string stem = std::string("15 ") + c.stem;
    EXPECT_EQ(recorder->Lines({ch_SettingsAdmin}), (std::vector<std::string>{stem + "2", stem + "2"})) << c.variable;
    EXPECT_TRUE(calibration->SentBox(2).GetValue());
    EXPECT_FALSE(calibration->SentBox(1).GetValue()) << "Cancel leaves the box";
    EXPECT_EQ(calibration->SentBox(1).GetLabel(), "sent") << "the box claims only what the frame did";
    EXPECT_FALSE(calibration->SentBox(1).IsEnabled());

    // Closing posts 0 for the calibration variable, and the main window must be usable again
    // without an answer from the device.
    qvtest::ClickButton(calibration->CloseButton());
    EXPECT_EQ(StatusLines(c.variable).back(), std::string("10 ") + c.variable + "=0 @-1");
    ExpectAllClosed(c.variable);
    // The notes of this round go, so that the questions of the next frame are not mixed with them.
    prompts.asked.clear();
    button->Destroy();
  }
}

TEST_F(CalibrationWindowTest, AStepNumberOtherThanOneOrTwoIsAnError) {
  // Made directly and not by a button, so the test has to destroy it at the end.
  cSensorCalibrationDialog* calibration = CreateSensorCalibrationDialog(frame, "PHSCALIB");
  ASSERT_NE(calibration, nullptr);
  // The variable name is matched with its case, and an unknown name gives null and no frame.
  EXPECT_EQ(CreateSensorCalibrationDialog(frame, "phscalib"), nullptr);
  // The buttons pass 1 or 2. Any other number must end in one error line and no calibration
  // command.
  calibration->OnBalibrationButtonClicked(3);
  EXPECT_EQ(recorder->Lines({ch_Info}),
            std::vector<std::string>{"24 AddError SensorCalibrationDialog OnBalibrationButtonClicked called with Nr: 3 L0"});
  EXPECT_TRUE(recorder->Lines({ch_SettingsAdmin}).empty());
  calibration->Destroy();
}

TEST_F(CalibrationWindowTest, TheOxygenSettingsPageWritesAndShowsItsValues) {
  auto* button = new cSensorCalibrationButton("OXYSCALIB", frame, int(std::size(kOxygenBlocking)), kOxygenBlocking);
  qvtest::ClickButton(*button);
  EXPECT_FALSE(button->IsEnabled()) << "the click disables the button";
  auto* calibration = OnlyOpenWindow<cSensorCalibrationDialog>();
  ASSERT_NE(calibration, nullptr) << "the click opens the frame at once";
  // Searches the whole window tree with a stack and keeps the last match it visits. Children are
  // taken from the end of the stack, so among siblings with the same label that is the one created
  // first.
  auto radio = [&](const wxString& label, wxWindow* in) -> cSettingRadioButton* {
    std::vector<wxWindow*> stack{in};
    cSettingRadioButton* found = nullptr;
    int seen = 0;
    while (!stack.empty()) {
      wxWindow* w = stack.back();
      stack.pop_back();
      for (wxWindow* child : w->GetChildren()) stack.push_back(child);
      if (auto* r = dynamic_cast<cSettingRadioButton*>(w); r && r->GetLabel() == label && ++seen) found = r;
    }
    return found;
  };
  cSettingRadioButton* o2 = radio("%O2 (air)", calibration);
  cSettingRadioButton* tov = radio("TOV sensor", calibration);
  cSettingRadioButton* water = radio("%air sat. (water)", calibration);
  // All three are checked before the loop uses them as pointers.
  ASSERT_TRUE(o2 && tov && water);
  // SetValue sends no event in wxWidgets, so the click event is made by hand, with the button as
  // its source.
  for (cSettingRadioButton* r : {o2, tov}) {
    r->SetValue(true);
    wxCommandEvent click(wxEVT_RADIOBUTTON, r->GetId());
    click.SetEventObject(r);
    r->ProcessWindowEvent(click);
  }
  EXPECT_EQ(GetVariableStore()->GetVariableText("OXYOUT", -1), "12");
  EXPECT_EQ(GetVariableStore()->GetVariableText("OXYTS", -1), "3");
  // The way back: a value reported by the device moves the selection, here to the entry that
  // stands for 4.
  device.ReportText("OXYOUT", "4", -1, ch_Setting);
  EXPECT_TRUE(water->GetValue());
  // The close through the window system must post the same 0 as the Close button.
  CloseThroughWindowSystem("O2 Calibration");
  ExpectAllClosed("window-system close of the oxygen frame");
  EXPECT_EQ(StatusLines("OXYSCALIB").back(), "10 OXYSCALIB=0 @-1") << "taken as Close";
  button->Destroy();
}

TEST_F(CalibrationWindowTest, ACalibrationFrameGoesWithTheChannelOrTheDevice) {
  // The change of channel comes first because the fixture can undo it. After the loss, device 1 is
  // not made current again.
  for (bool lose : {false, true}) {
    // No blocking names: a count of 0 with a null list is allowed.
    auto* button = new cSensorCalibrationButton("AUXSCALIB", frame, 0, nullptr);
    device.Report("AUXSCALIB", 1);
    ASSERT_NE(OnlyOpenWindow<cSensorCalibrationDialog>(), nullptr);
    if (lose)
      Lose(fluorometer);
    else
      MakeCurrent(2);
    ExpectAllClosed(lose ? "device lost" : "channel changed");
    // Checked before Destroy, since the button itself must have let go of the deleted frame.
    EXPECT_EQ(button->Frame(), nullptr);
    button->Destroy();
    if (!lose) MakeCurrent(1);
  }
}

}  // namespace calibrationwindows_guitest
