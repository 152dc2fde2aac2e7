// The setting and spin fields and their arrows on the display: the held arrow pressed through the input
// simulator with the slow ticks stepped by hand, wheel steps, the value dialog through the prompts and for
// real, auto-disable, and the device clock box.
#include <functional>

#include <gtest/gtest.h>
#include <wx/textdlg.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "core/tools/novalue.h"
#include "tests/support/testsupport.h"
#include "tests/ui/support/bindingcontract.h"
#include "tests/ui/support/controltest.h"
#include "ui/settingfield.h"

namespace fields_guitest {

using qvtest::cBindingBus;

// Tests the fields on two levels. The held arrow gets real mouse input through HeldArrowTest, with
// SlowTicks standing in for the passing of time; wheel, step and value dialog are called directly
// on the field's box. What a field sends is read as text lines from the bus recorder, and values
// reach it as commands posted there, so the bus is created before the field in each test that uses
// one.
class FieldsTest : public qvtest::cControlWindowTest {};

// Stands in for the text box as the arrow's target and keeps each delta in order, so a test can
// tell single steps from double ones.
class cStepLog : public cSpinTarget {
 public:
  void Step(int delta) override { steps.push_back(delta); }
  std::vector<int> steps;
};

// Lets the display's events arrive until the condition holds (or a second has gone).
bool ProcessUntil(const std::function<bool()>& condition) {
  // The condition is tested before each wait, so one that already holds costs no time; it is
  // tested once more at the end, as the last events may have fulfilled it.
  for (const qvtest::Deadline deadline(1000); !deadline.Passed() && !condition();) {
    wxMilliSleep(10);
    wxYield();
  }
  return condition();
}

// For moments without a condition to wait for: gives the window system a fixed 50 ms to deliver
// what is pending.
void Settle() {
  for (const qvtest::Deadline settled(50); !settled.Passed();) {
    wxMilliSleep(5);
    wxYield();
  }
}

class HeldArrowTest : public FieldsTest {
 protected:
  HeldArrowTest() : button(new cSpinButton(frame, wxID_ANY, true, 1, &log)) {
    button->Move(40, 40);
    frame->Raise();
    Settle();
  }
  ~HeldArrowTest() override {
    // Released here even if the test has done so or has failed midway; otherwise the display's
    // mouse button would stay down for the next test.
    simulator.MouseUp();
    Settle();
  }
  void Press() {
    const wxRect rect = button->GetScreenRect();
    // The simulator works in screen coordinates, so the press aims at the centre of the button's
    // screen rectangle.
    simulator.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
    Settle();
    simulator.MouseDown();
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(ProcessUntil([this] { return !log.steps.empty(); })) << "the press never arrived";
  }
  void Release() {
    simulator.MouseUp();
    ProcessUntil([this] { return !button->IsRepeating(); });
  }

  // Declared before the button, whose constructor gets its address.
  cStepLog log;
  cSpinButton* button;
  wxUIActionSimulator simulator;
};

TEST_F(HeldArrowTest, StepsAtThePressThenRepeatsFasterThenStopsAtTheRelease) {
  Press();
  EXPECT_EQ(log.steps, std::vector<int>{1}) << "one step at the press";
  std::vector<int> ticksWithSteps;
  for (int tick = 1; tick <= 36; ++tick) {
    const size_t before = log.steps.size();
    SlowTicks(1);
    // Packs tick and step size into one number: a double step at tick 33 is noted as -33.
    if (log.steps.size() != before) ticksWithSteps.push_back(log.steps.back() == 2 ? -tick : tick);
  }
  EXPECT_EQ(ticksWithSteps, (std::vector<int>{15, 17, 19, 21, 23, 25, 27, 29, 31, -33, -35}))
      << "single steps from tick 15 on every second tick, double ones (negative) from 33";
  Release();
  const size_t released = log.steps.size();
  SlowTicks(10);
  EXPECT_EQ(log.steps.size(), released) << "nothing after the release";
}

TEST_F(HeldArrowTest, StopsWhenDisabledWhileHeld) {
  Press();
  button->Disable();
  // An arrow still repeating would step first at tick 15, so 40 ticks are more than enough to show
  // that it has stopped.
  SlowTicks(40);
  EXPECT_EQ(log.steps, std::vector<int>{1});
}

TEST_F(HeldArrowTest, StopsWhenThePressLosesTheMouse) {
  Press();
  wxMouseCaptureLostEvent lost(button->GetId());
  lost.SetEventObject(button);
  // Sends the event by hand, as the simulator cannot take the mouse capture away.
  button->ProcessWindowEvent(lost);
  SlowTicks(40);
  EXPECT_EQ(log.steps, std::vector<int>{1});
}

TEST_F(HeldArrowTest, StopsOnATickThatFindsTheButtonUp) {
  Press();
  // The release goes to no window of this button: it is swallowed before the button's handler.
  button->Bind(wxEVT_LEFT_UP, [](wxMouseEvent&) {});
  simulator.MouseUp();
  // The button cannot report this release, so the wait is on the display's own mouse state.
  ProcessUntil([] { return !wxGetMouseState().LeftIsDown(); });
  SlowTicks(40);
  EXPECT_EQ(log.steps, std::vector<int>{1});
  EXPECT_FALSE(button->IsRepeating());
  EXPECT_FALSE(button->IsStarted());
}

TEST_F(FieldsTest, ArrowBitmapIsATriangleFromItsTip) {
  for (bool up : {true, false}) {
    const wxImage image = SpinArrowBitmap(up).ConvertToImage();
    ASSERT_EQ(image.GetWidth(), 5);
    ASSERT_EQ(image.GetHeight(), 7);
    // Opaque black pixels per row, counted from the tip; the down arrow is read from the bottom,
    // its row 0 being y = 6.
    const int widths[] = {1, 1, 3, 3, 5, 5, 5};
    for (int row = 0; row < 7; ++row) {
      const int y = up ? row : 6 - row;
      int opaque = 0;
      for (int x = 0; x < 5; ++x) opaque += image.GetAlpha(x, y) > 128 && image.GetRed(x, y) == 0 ? 1 : 0;
      EXPECT_EQ(opaque, widths[row]) << (up ? "up" : "down") << " row " << row;
    }
  }
}

wxMouseEvent Wheel(int rotation) {
  wxMouseEvent event(wxEVT_MOUSEWHEEL);
  event.m_wheelRotation = rotation;
  // 120 is the rotation of one notch, so 240 stands for two and 60 for half a notch.
  event.m_wheelDelta = 120;
  return event;
}

TEST_F(FieldsTest, WheelNotchesPostSmallAndBigSteps) {
  cBindingBus bus;
  auto* field = new cSettingField(frame, wxDefaultPosition, wxDefaultSize, "IT");
  // Five turns give four posts: one notch is a small step (++ or --), two or three notches give
  // one big step (+++ or ---), and half a notch posts nothing.
  for (int rotation : {120, -120, 240, -360, 60}) {
    wxMouseEvent event = Wheel(rotation);
    field->Box()->OnMouseWheel(event);
  }
  EXPECT_EQ(bus.recorder->Lines(), (std::vector<std::string>{"9 ++IT", "9 --IT", "9 +++IT", "9 ---IT"}));
  EXPECT_EQ(field->GetText(), "-") << "the device's answer brings the value";
}

TEST_F(FieldsTest, SpinFieldsHoldTheirNumberWithinLimits) {
  auto* spin = new cSpinField(frame, 0, 100, "95");
  // The double step from 95 would pass the limit, so it ends at 100; further down, two notches
  // take 10 off, from 99 to 89.
  spin->Box()->Step(2);
  EXPECT_EQ(spin->GetText(), "100");
  spin->Box()->Step(-1);
  EXPECT_EQ(spin->GetText(), "99");
  wxMouseEvent event = Wheel(-240);
  spin->Box()->OnMouseWheel(event);
  EXPECT_EQ(spin->GetText(), "89");
  EXPECT_EQ((new cSpinField(frame, 0, 100, "250"))->GetText(), "100");
  // With the lower limit above the upper one no number can fit: the field stays empty and steps do
  // nothing.
  auto* inert = new cSpinField(frame, 10, 5, "7");
  EXPECT_EQ(inert->GetText(), "");
  inert->Box()->Step(1);
  EXPECT_EQ(inert->GetText(), "");
}

TEST_F(FieldsTest, AutoDisableFollowsThePresenceOfAValue) {
  cBindingBus bus;
  auto* field = new cSettingField(frame, wxDefaultPosition, wxDefaultSize, "IT", -1, true);
  auto* plain = new cSettingField(frame, wxDefaultPosition, wxDefaultSize, "IT", -1, false);
  const wxColour grey(192, 192, 192), white(255, 255, 255);
  struct cStep {
    const char* what;
    int value;
    bool editable;
  };
  const cStep steps[] = {
      {"at the start", 0, false}, {"a value", 5, true}, {"no value", NO_VALUE, false}, {"a value again", 7, true}};
  for (const cStep& s : steps) {
    // A value of 0 marks the row where nothing has been posted yet, so the field is checked as it
    // was built.
    if (s.value != 0) bus.recorder->Post(std::make_unique<cVarCommand>(ch_Setting, "IT", s.value, -1));
    EXPECT_EQ(field->IsEditable(), s.editable) << s.what;
    EXPECT_EQ(field->Box()->IsEnabled(), s.editable) << s.what;
    EXPECT_EQ(field->UpButton()->IsEnabled(), s.editable) << s.what;
    EXPECT_EQ(field->DownButton()->IsEnabled(), s.editable) << s.what;
    EXPECT_EQ(field->Box()->GetBackgroundColour(), s.editable ? white : grey) << s.what;
    if (s.value != 0) {
      EXPECT_TRUE(plain->IsEditable()) << "without auto-disable: " << s.what;
    }
  }
  EXPECT_EQ(field->GetText(), "7");
}

TEST_F(FieldsTest, ValueDialogChecksAndSendsTheTrimmedEntry) {
  struct cCase {
    const char* what;
    bool autoDisable;
    // The same lone minus is sent by a plain field and refused by an auto-disabled one, so the two
    // rows differ only in the flag.
    const char* typed;  // "\x18" cancels
    std::vector<std::string> posts;
    std::vector<std::string> asked;
  };
  const std::string question = "Enter Value: Please enter value: [-]";
  const cCase cases[] = {
      {"a number, trimmed", false, "  12.5 ", {"11 IT=12.5 @-1"}, {question}},
      {"a time", false, "7:05", {"11 IT=7:05 @-1"}, {question}},
      {"cancelled", false, "\x18", {}, {question}},
      {"a lone minus where no value is allowed", false, "-", {"11 IT=- @-1"}, {question}},
      {"a lone minus on an auto-disabled field", true, "-", {}, {question, "Message: Input not valid."}},
      {"blanks between digits", false, "5 3", {}, {question, "Message: Input not valid."}},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.what);
    cBindingBus bus;
    qvtest::cScriptedControlPrompts prompts;
    auto* field = new cSettingField(frame, wxDefaultPosition, wxDefaultSize, "IT", -1, c.autoDisable);
    prompts.texts.push_back(c.typed);
    field->Box()->AskValue();
    EXPECT_EQ(bus.recorder->Lines(), c.posts);
    EXPECT_EQ(prompts.asked, c.asked);
    // Destroyed before the row's bus and prompts go, and so that no field of an earlier row is
    // left to answer the next one.
    field->Destroy();
  }
}

// The real dialog and box, answered by the script without being shown.
TEST_F(FieldsTest, RealValueDialogAndRefusalBox) {
  cBindingBus bus;
  auto* field = new cSettingField(frame, wxDefaultPosition, wxDefaultSize, "IT");
  {
    qvtest::cModalScript script;
    script.Then([](wxDialog& dialog) {
      auto* entry = dynamic_cast<wxTextEntryDialog*>(&dialog);
      EXPECT_NE(entry, nullptr);
      if (entry) {
        // The dialog opens with the field's present text, the "-" of a field without a value.
        EXPECT_EQ(entry->GetValue(), "-");
        entry->SetValue(" 42 ");
      }
      return wxID_OK;
    });
    field->Box()->AskValue();
    EXPECT_EQ(script.Seen(), std::vector<std::string>{"Enter Value"});
  }
  {
    qvtest::cModalScript script;
    script
        .Then([](wxDialog& dialog) {
          // "1e3" is refused although C++ would read it as a number; the refusal opens the second
          // box, which the next script step answers.
          if (auto* entry = dynamic_cast<wxTextEntryDialog*>(&dialog)) entry->SetValue("1e3");
          return wxID_OK;
        })
        .Answer(wxID_OK);
    field->Box()->AskValue();
    EXPECT_EQ(script.Seen(), (std::vector<std::string>{"Enter Value", "Message"}));
  }
  EXPECT_EQ(bus.recorder->Lines(), std::vector<std::string>{"11 IT=42 @-1"});
  EXPECT_EQ(field->GetText(), "42");
}

TEST_F(FieldsTest, SettingRowIsLabelAndGlobalField) {
  cBindingBus bus;
  auto* row = new cSettingPanel(frame, "Gain:", wxDefaultPosition, wxDefaultSize, "GAIN");
  // Not editable until its first value arrives, so the row builds its field with auto-disable.
  EXPECT_FALSE(row->Field()->IsEditable());
  bus.recorder->Post(std::make_unique<cVarCommand>(ch_Setting, "GAIN", 3, -1));
  EXPECT_TRUE(row->Field()->IsEditable());
  EXPECT_EQ(row->Field()->GetText(), "3");
}

TEST_F(FieldsTest, ClockBoxSyncsAndFollowsItsDevice) {
  cBindingBus bus;
  auto* clock = new cSyncDeviceTimePanel(frame, -1);
  // Sent for device 3 while the box still belongs to -1, so the date must stay empty; after
  // SetDevice(3) the time from the same device comes through.
  bus.recorder->Post(std::make_unique<cVarCommand>(ch_MemDev, "DeviceDate", wxString("15.12.26"), 3));
  EXPECT_EQ(clock->DateField()->GetText(), "");
  clock->SetDevice(3);
  bus.recorder->Post(std::make_unique<cVarCommand>(ch_MemDev, "DeviceTime", wxString("18:30:00"), 3));
  EXPECT_EQ(clock->DateField()->GetDevice(), 3);
  EXPECT_EQ(clock->TimeField()->GetDevice(), 3);
  EXPECT_EQ(clock->TimeField()->GetText(), "18:30:00");
  // Drops the two posted values, so that the list compared at the end holds only what the click
  // sent.
  bus.recorder->Clear();
  wxButton* sync = nullptr;
  // Held in a std::function because the lambda calls itself; it goes through the windows from the
  // top down and keeps the first button found.
  std::function<void(wxWindow*)> walk = [&](wxWindow* window) {
    if (auto* button = dynamic_cast<wxButton*>(window); button && !sync) sync = button;
    for (wxWindow* child : window->GetChildren()) walk(child);
  };
  walk(clock);
  ASSERT_NE(sync, nullptr);
  EXPECT_EQ(sync->GetLabel(), "Sync with PC");
  qvtest::ClickButton(*sync);
  EXPECT_EQ(bus.recorder->Lines(), std::vector<std::string>{"0 SyncTime"});
}

}  // namespace fields_guitest
