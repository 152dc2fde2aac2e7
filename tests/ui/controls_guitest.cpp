// The bound check boxes, radio buttons and buttons on the display: the binding contract of every class, the
// status sequences of their enable lists, the three-state setting box, the curve program boxes, the status
// and switch buttons, and the batch lines of clicks while a macro is recorded.
#include <gtest/gtest.h>

#include "core/macrorecording.h"
#include "core/tools/novalue.h"
#include "core/variablestore.h"
#include "tests/ui/support/bindingcontract.h"
#include "tests/ui/support/controltest.h"
#include "ui/buttons.h"
#include "ui/checkboxes.h"
#include "ui/commandtext.h"
#include "ui/selectors.h"
#include "ui/settingfield.h"

namespace controls_guitest {

using qvtest::cBindingBus;
using qvtest::cBindingClass;
using qvtest::cBoundControl;
using qvtest::ClickBox;
using qvtest::ClickButton;

class ControlsTest : public qvtest::cControlWindowTest {
 protected:
  // The flag belongs to the whole process. Resetting it here keeps a test that ends early from
  // leaving recording on for the next one, whose clicks would then post extra batch lines.
  ~ControlsTest() override { MacroRecordingActive = false; }
};

// Adapts a window to the contract table by what it shows.
template <class Control>
class cShownBy : public cBoundControl {
 public:
  cShownBy(Control* control, std::function<std::string(const Control&)> shown) : control(control), shown(shown) {}
  // The parent window owns the control, and Destroy takes it out of the parent. The adapter must
  // therefore be the only one to destroy it, and the pointer is not to be used after the adapter
  // is gone.
  ~cShownBy() override { control->Destroy(); }
  std::string Shown() const override { return shown(*control); }

 private:
  Control* control;
  std::function<std::string(const Control&)> shown;
};

// Callers name the base class, as in Adapt<wxCheckBox>, so that several bound classes can share
// one reader such as Ticked. The adapter then holds a base pointer, which is enough because
// Destroy is virtual.
template <class Control>
std::unique_ptr<cBoundControl> Adapt(Control* control, std::function<std::string(const Control&)> shown) {
  return std::make_unique<cShownBy<Control>>(control, shown);
}

std::string Ticked(const wxCheckBox& box) { return box.GetValue() ? "ticked" : "unticked"; }
// Gives the expected text for a status value in the same words that Ticked reads from a box; the
// two must change together.
std::string TickedAbove0(int value) { return value > 0 ? "ticked" : "unticked"; }
std::string Decimal(int value) { return std::to_string(value); }

// A radio button that is not the first of its group, so that it starts unselected.
class cRadioInGroup : public cBoundControl {
 public:
  // wxRB_GROUP opens a new group with the first button, and the bound one joins it because it is
  // created next, without that style. The bound button stands for the value 2, which the contract
  // row relies on.
  cRadioInGroup(wxWindow* parent, const wxString& name, int device)
      : first(new wxRadioButton(parent, wxID_ANY, "first", wxDefaultPosition, wxDefaultSize, wxRB_GROUP)),
        bound(new cSettingRadioButton(parent, "two", wxDefaultPosition, wxDefaultSize, false, name, device, 2)) {}
  // Both buttons are children of the parent window, so both are destroyed here and the next case
  // adds its pair to a window without them.
  ~cRadioInGroup() override {
    bound->Destroy();
    first->Destroy();
  }
  std::string Shown() const override { return bound->GetValue() ? "selected" : "not selected"; }

 private:
  wxRadioButton* first;
  cSettingRadioButton* bound;
};

TEST_F(ControlsTest, EveryBoundClassKeepsTheBindingContract) {
  const char* disable[] = {"S"};
  // Each row gives the class, its channel, whether it is bound to a device, a name, a factory and
  // the text expected for a value. The flag is true just for the rows whose factory passes the
  // device on. A row's two functions have to use the same wording, since the shown text is
  // compared with the expected one.
  const cBindingClass classes[] = {
      {"cStatusCheckbox", ch_Status, false, "",
       [&](wxWindow* p, const wxString& name, int) {
         return Adapt<wxCheckBox>(
             new cStatusCheckbox(name, p, "box", wxDefaultPosition, wxDefaultSize, false, 1, disable), Ticked);
       },
       TickedAbove0},
      {"cInvertedStatusCheckbox", ch_Status, false, "",
       [](wxWindow* p, const wxString& name, int) {
         return Adapt<wxCheckBox>(new cInvertedStatusCheckbox(name, p, "box"), Ticked);
       },
       [](int value) {
         // Turns the value round before the common rule: 0 becomes 1 and is ticked, 3 becomes 0
         // and is unticked.
         return TickedAbove0(value <= 0 ? 1 : 0);
       }},
      {"cShowStatusCheckbox", ch_Status, false, "",
       [](wxWindow* p, const wxString& name, int) {
         return Adapt<wxCheckBox>(new cShowStatusCheckbox(name, p, "box"), Ticked);
       },
       TickedAbove0},
      {"cSettingCheckbox", ch_Setting, false, "",
       [](wxWindow* p, const wxString& name, int) {
         return Adapt<wxCheckBox>(new cSettingCheckbox(p, "box", name, 0, 1),
                                  [](const wxCheckBox& b) { return Decimal(b.Get3StateValue()); });
       },
       [](int value) {
         // This holds for values other than 0. The box is made with 0 and 1 as its two values, so
         // 1 checks it, 2 leaves it undetermined, and 0 would uncheck it.
         return Decimal(value == 1 ? wxCHK_CHECKED : wxCHK_UNDETERMINED);
       }},
      {"cValueChoiceCheckbox", ch_OtherVars, false, "",
       [](wxWindow* p, const wxString& name, int) {
         return Adapt<wxCheckBox>(new cValueChoiceCheckbox(p, name, 2, ch_OtherVars), Ticked);
       },
       [](int value) {
         return TickedAbove0(value == 2);
       }},
      {"cSettingRadioButton", ch_Setting, true, "",
       [](wxWindow* p, const wxString& name, int device) {
         // Built without Adapt, since this adapter has two windows to look after.
         return std::unique_ptr<cBoundControl>(new cRadioInGroup(p, name, device));
       },
       [](int value) {
         return std::string(value == 2 ? "selected" : "not selected");
       }},
      {"cCurveStatusCheckbox", ch_Status, false, "",
       [](wxWindow* p, const wxString& name, int) {
         return Adapt<wxCheckBox>(new cCurveStatusCheckbox(name, p, "box"), Ticked);
       },
       TickedAbove0},
      {"cStatusButton", ch_Status, false, "",
       [](wxWindow* p, const wxString& name, int) {
         return Adapt<cStatusButton>(new cStatusButton(name, p, "go"),
                                     [](const cStatusButton& b) { return std::string(b.IsOn() ? "on" : "off"); });
       },
       [](int value) {
         return std::string(value > 0 ? "on" : "off");
       }},
      {"cStatusSwitchButton", ch_Status, false, "",
       [](wxWindow* p, const wxString& name, int) {
         return Adapt<wxButton>(new cStatusSwitchButton(name, p, "Off", "On"),
                                [](const wxButton& b) { return b.GetLabel().utf8_string(); });
       },
       [](int value) {
         // Every value but 0 turns the switch on, negative ones included, whereas the status
         // button above needs a value greater than 0.
         return std::string(value != 0 ? "On" : "Off");
       }},
      {"cStatusSwitchButtonDisableOffline", ch_Status, false, "",
       [](wxWindow* p, const wxString& name, int) {
         return Adapt<wxButton>(new cStatusSwitchButtonDisableOffline(name, p, "Off", "On"),
                                [](const wxButton& b) { return b.GetLabel().utf8_string(); });
       },
       [](int value) {
         return std::string(value != 0 ? "On" : "Off");
       }},
      {"cSettingField", ch_Setting, true, "",
       [](wxWindow* p, const wxString& name, int device) {
         return Adapt<cSettingField>(new cSettingField(p, wxDefaultPosition, wxDefaultSize, name, device),
                                     [](const cSettingField& f) { return f.GetText().utf8_string(); });
       },
       Decimal},
      {"cValueSelector", ch_OtherVars, false, "",
       [](wxWindow* p, const wxString& name, int) {
         auto* selector = new cValueSelector(p, name, ch_OtherVars, false);
         // The choices go in as 0, 1, 2, so the index of an entry equals its value and Decimal can
         // serve as the expected text. Another order, or a value outside 0 to 2, would break that
         // match.
         for (int value : {0, 1, 2}) selector->AddChoice(wxString::Format("v%d", value), value);
         // Called after the choices are added, so that the list is complete when the selector
         // starts to listen.
         selector->ListenIfDeferred();
         return Adapt<wxComboBox>(selector, [](const wxComboBox& c) { return Decimal(c.GetSelection()); });
       },
       Decimal},
      {"cChartResolutionSelector", ch_OtherVars, false, "ChartResolution",
       [](wxWindow* p, const wxString&, int) {
         // The factory leaves the name unused because this class has a fixed one, which the row
         // states as "ChartResolution".
         return Adapt<wxComboBox>(new cChartResolutionSelector(p),
                                  [](const wxComboBox& c) { return Decimal(c.GetSelection()); });
       },
       // It lists nothing until the devices' capabilities arrive.
       [](int) {
         // With an empty list there is no entry to select, so the expected index is the same for
         // every value.
         return Decimal(wxNOT_FOUND);
       }},
      {"cCommandTextCtrl", ch_OtherVars, true, "",
       [](wxWindow* p, const wxString& name, int device) {
         return Adapt<wxTextCtrl>(
             new cCommandTextCtrl(name, p, wxDefaultPosition, wxSize(8, 0), 20, ch_OtherVars, device),
             [](const wxTextCtrl& t) { return t.GetValue().utf8_string(); });
       },
       Decimal},
  };
  for (const cBindingClass& subject : classes) qvtest::RunBindingContract(subject, frame);
}

// What each class posts for a click and whether its own command comes back to it.
TEST_F(ControlsTest, ClicksPostWithTheClassesDeviceAndEcho) {
  cBindingBus bus;
  auto* status = new cStatusCheckbox("ST", frame, "status");
  auto* inverted = new cInvertedStatusCheckbox("IN", frame, "inverted");
  auto* setting = new cSettingCheckbox(frame, "setting", "SE", 0, 1);
  auto* choice = new cValueChoiceCheckbox(frame, "CH", 3, ch_OtherVars);
  auto* radio = new cSettingRadioButton(frame, "radio", wxDefaultPosition, wxDefaultSize, true, "RA", 2, 4);
  // The two fields share a name and differ only in the device. The value sent by the global one
  // must therefore not show up in the field of device 3.
  auto* field = new cSettingField(frame, wxDefaultPosition, wxDefaultSize, "FI", -1);
  auto* deviceField = new cSettingField(frame, wxDefaultPosition, wxDefaultSize, "FI", 3);

  ClickBox(*status);
  ClickBox(*inverted);
  ClickBox(*setting);
  ClickBox(*choice);
  radio->SetValue(true);
  // SetValue selects the button without sending an event, so the event of a user's click is made
  // by hand and handed to the button.
  wxCommandEvent selected(wxEVT_RADIOBUTTON, radio->GetId());
  selected.SetEventObject(radio);
  radio->ProcessWindowEvent(selected);
  field->SendValue("12");
  // A line holds the channel number, the command and its device: 10 is ch_Status, 11 ch_Setting
  // and 16 ch_OtherVars. The inverted box posts 0 when it is ticked, and the radio button posts
  // its own value 4 to its device 2. The order is that of the clicks.
  EXPECT_EQ(bus.recorder->Lines(), (std::vector<std::string>{"10 ST=1 @-1", "10 IN=0 @-1", "11 SE=1 @-1", "16 CH=3 @-1",
                                                             "11 RA=4 @2", "11 FI=12 @-1"}));
  EXPECT_EQ(setting->Get3StateValue(), wxCHK_CHECKED) << "its echo shows it";
  EXPECT_EQ(field->GetText(), "12") << "a global field receives its own value back";
  EXPECT_EQ(deviceField->GetText(), "-") << "a device field waits for its device";
}

TEST_F(ControlsTest, StatusCheckboxesShowAndFollowTheirDisableList) {
  const char* disable[] = {"S", "A"};
  struct cStep {
    const char* name;
    int value;
    int device;
    bool ticked, enabled;      // cStatusCheckbox
    bool invertedTicked;       // cInvertedStatusCheckbox
    bool invertEnableEnabled;  // cStatusCheckbox with invertEnable
  };
  // Each row builds on the ones before. S=1 and A=1 both disable, so S=0 alone does not enable,
  // and A=0 for device 3 is not taken; only the global A=0 does. X=5 ticks and X=-1 unticks the
  // plain box, and X=1 for device 3 changes nothing.
  const cStep steps[] = {
      // clang-format off
      {"X", 5, -1, true, true, false, false},     {"X", -1, -1, false, true, true, false},
      {"S", 1, -1, false, false, true, true},     {"A", 1, -1, false, false, true, true},
      {"S", 0, -1, false, false, true, true},     {"Q", 0, -1, false, false, true, true},
      {"A", 0, 3, false, false, true, true},      {"A", 0, -1, false, true, true, false},
      {"X", 1, 3, false, true, true, false},      {"X", 2, -1, true, true, false, false},
      // clang-format on
  };
  cBindingBus bus;
  auto* box = new cStatusCheckbox("X", frame, "box", wxDefaultPosition, wxDefaultSize, false, 2, disable);
  auto* inverted = new cInvertedStatusCheckbox("X", frame, "inv", wxDefaultPosition, wxDefaultSize, false, 2, disable);
  // The last argument turns the enable rule round: this box is enabled just while a listed status
  // is on.
  auto* invertEnable = new cStatusCheckbox("X", frame, "ie", wxDefaultPosition, wxDefaultSize, false, 2, disable, true);
  for (const cStep& s : steps) {
    SCOPED_TRACE(std::string(s.name) + "=" + std::to_string(s.value) + " @" + std::to_string(s.device));
    // One command reaches all three boxes, since they are bound to the same name.
    bus.recorder->Post(std::make_unique<cVarCommand>(ch_Status, s.name, s.value, s.device));
    EXPECT_EQ(box->GetValue(), s.ticked);
    EXPECT_EQ(box->IsEnabled(), s.enabled);
    EXPECT_EQ(inverted->GetValue(), s.invertedTicked);
    EXPECT_EQ(inverted->IsEnabled(), s.enabled);
    EXPECT_EQ(invertEnable->IsEnabled(), s.invertEnableEnabled);
  }
  // The recorder's own eight commands are not among its lines, so a line here would come from a
  // box. A box that posted what it receives would send every status round again.
  EXPECT_EQ(bus.recorder->Lines(), std::vector<std::string>{}) << "receiving posts nothing";
}

TEST_F(ControlsTest, DisableOnClickHoldsUntilTheNextStatus) {
  cBindingBus bus;
  auto* box = new cStatusCheckbox("X", frame, "box", wxDefaultPosition, wxDefaultSize, true);
  // The click posts a status itself, and the box is disabled all the same once it is done.
  ClickBox(*box);
  EXPECT_FALSE(box->IsEnabled());
  // The name and value do not matter: the box has no disable list, so a status of another variable
  // is enough to enable it.
  bus.recorder->Post(std::make_unique<cVarCommand>(ch_Status, "Other", 0, -1));
  EXPECT_TRUE(box->IsEnabled());
}

TEST_F(ControlsTest, ShowStatusBoxOnlyMirrors) {
  cBindingBus bus;
  auto* shown = new cShowStatusCheckbox("X", frame, "shown");
  // The last argument shows the opposite, so the same command ticks one box and unticks the other.
  auto* inverted = new cShowStatusCheckbox("X", frame, "shown", true);
  EXPECT_FALSE(shown->IsEnabled());
  bus.recorder->Post(std::make_unique<cVarCommand>(ch_Status, "X", 1, -1));
  EXPECT_TRUE(shown->GetValue());
  EXPECT_FALSE(inverted->GetValue());
  // Asked again after the command, because a status enables other boxes but must leave this one
  // disabled.
  EXPECT_FALSE(shown->IsEnabled());
}

TEST_F(ControlsTest, SettingBoxShowsThreeStatesAndIgnoresTextCommands) {
  struct cStep {
    const char* what;
    // A function and not a command, because Post takes ownership of the command, which could not
    // be moved out of a constant table.
    std::function<std::unique_ptr<cVarCommand>()> command;
    wxCheckBoxState shown;
  };
  // The order matters. "0 again" makes the next row show a real change to undetermined, and the
  // text row follows it because a text "1" read as a number would check the box.
  const cStep steps[] = {
      {"1", [] { return std::make_unique<cVarCommand>(ch_Setting, "SE", 1, -1); }, wxCHK_CHECKED},
      {"0", [] { return std::make_unique<cVarCommand>(ch_Setting, "SE", 0, -1); }, wxCHK_UNCHECKED},
      {"2", [] { return std::make_unique<cVarCommand>(ch_Setting, "SE", 2, -1); }, wxCHK_UNDETERMINED},
      {"0 again", [] { return std::make_unique<cVarCommand>(ch_Setting, "SE", 0, -1); }, wxCHK_UNCHECKED},
      {"no value", [] { return std::make_unique<cVarCommand>(ch_Setting, "SE", NO_VALUE, -1); }, wxCHK_UNDETERMINED},
      {"text 1 changes nothing", [] { return std::make_unique<cVarCommand>(ch_Setting, "SE", wxString("1"), -1); },
       wxCHK_UNDETERMINED},
  };
  cBindingBus bus;
  auto* box = new cSettingCheckbox(frame, "setting", "SE");
  for (const cStep& s : steps) {
    bus.recorder->Post(s.command());
    EXPECT_EQ(box->Get3StateValue(), s.shown) << s.what;
  }
}

TEST_F(ControlsTest, ValueChoiceBoxOfZeroCannotBeUnticked) {
  cBindingBus bus;
  auto* zero = new cValueChoiceCheckbox(frame, "CH", 0, ch_OtherVars);
  auto* two = new cValueChoiceCheckbox(frame, "CH", 2, ch_OtherVars);
  bus.recorder->Post(std::make_unique<cVarCommand>(ch_OtherVars, "CH", 0, -1));
  EXPECT_TRUE(zero->GetValue());
  EXPECT_FALSE(two->GetValue());
  bus.recorder->Clear();
  // Unticking posts 0, which is the very value this box stands for. The click can therefore change
  // nothing, and the box stays ticked and posts no command.
  ClickBox(*zero);
  EXPECT_TRUE(zero->GetValue());
  EXPECT_EQ(bus.recorder->Lines(), std::vector<std::string>{});
  // The first click chooses the value and posts 2, the second gives the choice up and posts 0.
  ClickBox(*two);
  ClickBox(*two);
  EXPECT_EQ(bus.recorder->Lines(), (std::vector<std::string>{"16 CH=2 @-1", "16 CH=0 @-1"}));
}

TEST_F(ControlsTest, RadioButtonsOfOneDevice) {
  cBindingBus bus;
  // The group starts here, and the second button joins it by being created next. Both are bound to
  // device 2, so a command has to name that device to move the selection.
  auto* one = new cSettingRadioButton(frame, "one", wxDefaultPosition, wxDefaultSize, true, "RA", 2, 1);
  auto* two = new cSettingRadioButton(frame, "two", wxDefaultPosition, wxDefaultSize, false, "RA", 2, 2);
  bus.recorder->Post(std::make_unique<cVarCommand>(ch_Setting, "RA", 2, 2));
  EXPECT_TRUE(two->GetValue());
  bus.recorder->Post(std::make_unique<cVarCommand>(ch_Setting, "RA", 1, -1));
  EXPECT_TRUE(two->GetValue()) << "the global command is not its device's";
  bus.recorder->Post(std::make_unique<cVarCommand>(ch_Setting, "RA", 7, 2));
  EXPECT_TRUE(two->GetValue()) << "a value of no button keeps the selection";
  bus.recorder->Post(std::make_unique<cVarCommand>(ch_Setting, "RA", 1, 2));
  EXPECT_TRUE(one->GetValue());
}

// "LC", "IC" and "REC" boxes through status sequences of the single and combined programs.
TEST_F(ControlsTest, CurveBoxesFollowTheCombinedPrograms) {
  struct cStep {
    const char* name;
    int value;
    int device;
    const char* ticked;   // LC, IC, REC: 1 ticked
    const char* enabled;  // LC, IC, REC: 1 enabled
  };
  // The rows build on each other. LCR alone ticks REC, the running main curve moves the tick to
  // LC, and its end moves it back. LCR for device 2 is ignored. REC=1 keeps its box ticked beside
  // IC, since its own program counts too. MAINCURVERUNN is never set back after its second 1, so
  // the later LCR=1 ticks LC at once, even while the box is disabled.
  const cStep steps[] = {
      // clang-format off
      {"LC", 1, -1, "100", "111"},           {"LC", 0, -1, "000", "111"},
      {"LCR", 1, -1, "001", "111"},          {"MAINCURVERUNN", 1, -1, "100", "111"},
      {"MAINCURVERUNN", 0, -1, "001", "111"}, {"LCR", 0, -1, "000", "111"},
      {"ICR", 1, -1, "001", "111"},          {"MAINCURVERUNN", 1, -1, "010", "111"},
      {"LCR", 1, 2, "010", "111"},           {"REC", 1, -1, "011", "111"},
      {"ICR", 0, -1, "001", "111"},          {"REC", 0, -1, "000", "111"},
      {"IC", 1, -1, "010", "010"},           {"LCR", 1, -1, "110", "010"},
      // clang-format on
      {"IC", 0, -1, "100", "111"},
  };
  // The LC and REC boxes are disabled while "IC" runs.
  const char* disableIc[] = {"IC"};
  cBindingBus bus;
  // The array order gives the digit order of the table's columns. The IC box has no disable list,
  // so it stays enabled while its own program runs.
  cCurveStatusCheckbox* boxes[] = {
      new cCurveStatusCheckbox("LC", frame, "LC", wxDefaultPosition, wxDefaultSize, 1, disableIc),
      new cCurveStatusCheckbox("IC", frame, "IC"),
      new cCurveStatusCheckbox("REC", frame, "REC", wxDefaultPosition, wxDefaultSize, 1, disableIc),
  };
  for (const cStep& s : steps) {
    SCOPED_TRACE(std::string(s.name) + "=" + std::to_string(s.value) + " @" + std::to_string(s.device));
    bus.recorder->Post(std::make_unique<cVarCommand>(ch_Status, s.name, s.value, s.device));
    std::string ticked, enabled;
    for (auto* box : boxes) {
      ticked += box->GetValue() ? '1' : '0';
      enabled += box->IsEnabled() ? '1' : '0';
    }
    EXPECT_EQ(ticked, s.ticked);
    EXPECT_EQ(enabled, s.enabled);
  }
}

TEST_F(ControlsTest, StatusButtonDisablesItselfUntilThePulseIsDone) {
  const char* disable[] = {"S"};
  struct cStep {
    const char* what;
    std::function<void(cBindingBus&, cStatusButton&)> act;
    bool enabled;
  };
  auto status = [](const char* name, int value) {
    // Captures by value: the function is called later from the table, when the parameters of
    // status no longer exist.
    return [=](cBindingBus& bus, cStatusButton&) {
      bus.recorder->Post(std::make_unique<cVarCommand>(ch_Status, name, value, -1));
    };
  };
  // The list keeps the last reported S, so A=0 does not enable while S is 1, and S=0 does. After
  // the second click S is still known as 0, and A=1 therefore enables the button. The S=1 that the
  // click itself posts does not count as a report.
  const cStep steps[] = {
      {"click", [](cBindingBus&, cStatusButton& b) { ClickButton(b); }, false},
      {"the device reports S 1", status("S", 1), false},
      {"another status", status("A", 0), false},
      {"S 0", status("S", 0), true},
      {"click again", [](cBindingBus&, cStatusButton& b) { ClickButton(b); }, false},
      {"another status before S 1 re-enables", status("A", 1), true},
  };
  cBindingBus bus;
  auto* button = new cStatusButton("S", frame, "   &SAT   ", wxDefaultPosition, wxDefaultSize, true, 1, disable);
  // Has neither a list nor the option to disable itself, so it must stay enabled through every
  // step meant for the other button.
  auto* plain = new cStatusButton("P", frame, "plain");
  for (const cStep& s : steps) {
    s.act(bus, *button);
    EXPECT_EQ(button->IsEnabled(), s.enabled) << s.what;
    EXPECT_TRUE(plain->IsEnabled()) << "without a list the bus never disables it: " << s.what;
  }
  // Just the two clicks appear. The statuses that the test posts through the recorder are not
  // listed.
  EXPECT_EQ(bus.recorder->Lines(), (std::vector<std::string>{"10 S=1 @-1", "10 S=1 @-1"})) << "one post a click";
}

TEST_F(ControlsTest, FoFmButtonRefusesWithTheLightsInTheWay) {
  struct cCase {
    const char* what;
    std::vector<std::pair<const char*, int>> reported;
    const char* message;  // empty when it posts
  };
  // M at 0 refuses and so does A at 1, each with its own message. A at 2 does not, so the check is
  // for that one value and not for a light being on. With nothing reported the button posts.
  const cCase cases[] = {
      {"measuring light off", {{"M", 0}}, "Alert: Fo,Fm cannot be measured when Measuring Light is off"},
      {"actinic light on", {{"M", 1}, {"A", 1}}, "Alert: Fo,Fm cannot be measured when Actinic Light is on"},
      {"actinic light 2", {{"M", 1}, {"A", 2}}, ""},
      {"nothing reported", {}, ""},
  };
  const char* disable[] = {"S", "FOFM"};
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.what);
    cBindingBus bus;
    qvtest::cScriptedControlPrompts prompts;
    // These reports go out before the button exists, so it cannot have heard them. The values it
    // checks have to come from what was kept of them.
    for (const auto& [name, value] : c.reported)
      bus.recorder->Post(std::make_unique<cVarCommand>(ch_Status, name, value, -1));
    bus.recorder->Clear();
    auto* button = new cFoFmButton("FOFM", frame, " Fo, Fm ", wxDefaultPosition, wxDefaultSize, true, 2, disable);
    ClickButton(*button);
    const std::string message = c.message;
    EXPECT_EQ(prompts.asked, message.empty() ? std::vector<std::string>{} : std::vector<std::string>{message});
    // A refused click shows one message and posts no status; an accepted one posts and shows none.
    // Only the status channel is compared.
    EXPECT_EQ(bus.recorder->Lines({ch_Status}),
              message.empty() ? std::vector<std::string>{"10 FOFM=1 @-1"} : std::vector<std::string>{});
    button->Destroy();
  }
}

TEST_F(ControlsTest, SwitchButtonStaysOnForTheNameThatTurnedItOn) {
  cBindingBus bus;
  auto* button = new cStatusSwitchButton("IC", frame, "Start", "Stop");
  button->AddStatusName("ICR");
  const struct {
    const char* name;
    int value;
    const char* label;
    const char* active;
  } steps[] = {{"ICR", 1, "Stop", "ICR"}, {"IC", 0, "Stop", "ICR"}, {"ICR", 0, "Start", "IC"}};
  // ICR=1 turns the button on and makes ICR the active name. IC=0 then belongs to the other name
  // and must not turn it off. ICR=0 does, and the active name goes back to the first one, IC.
  for (const auto& s : steps) {
    bus.recorder->Post(std::make_unique<cVarCommand>(ch_Status, s.name, s.value, -1));
    EXPECT_EQ(button->GetLabel(), s.label) << s.name << "=" << s.value;
    EXPECT_EQ(button->ActiveName(), s.active) << s.name << "=" << s.value;
  }
  bus.recorder->Clear();
  ClickButton(*button);
  // A click on the button while it is off starts the name it was created with, not the added one
  // that was active last.
  EXPECT_EQ(bus.recorder->Lines(), std::vector<std::string>{"10 IC=1 @-1"});
  EXPECT_EQ(button->GetLabel(), "Stop");
}

TEST_F(ControlsTest, OfflineSwitchButtonWaitsForTheDevices) {
  cBindingBus bus;
  auto* button = new cStatusSwitchButtonDisableOffline("IC", frame, "Start", "Stop");
  // The mode is a plain text command on the device group channel, not a variable command, so the
  // button has to listen to that channel as well as to the status.
  bus.recorder->Post(std::make_unique<cCommand>(ch_DevGroup, "Mode=Offline"));
  EXPECT_FALSE(button->IsEnabled());
  bus.recorder->Post(std::make_unique<cVarCommand>(ch_Status, "IC", 1, -1));
  EXPECT_EQ(button->GetLabel(), "Start") << "status commands are ignored while offline";
  EXPECT_FALSE(button->IsEnabled());
  bus.recorder->Post(std::make_unique<cCommand>(ch_DevGroup, "Mode=SingleChannel"));
  EXPECT_TRUE(button->IsEnabled());
  // Sent again because the same status was ignored while offline.
  bus.recorder->Post(std::make_unique<cVarCommand>(ch_Status, "IC", 1, -1));
  EXPECT_EQ(button->GetLabel(), "Stop");
}

TEST_F(ControlsTest, CommandButtonAsksWhenTold) {
  cBindingBus bus;
  qvtest::cScriptedControlPrompts prompts;
  auto* button = new cCommandButton("SyncTime", frame, "Sync");
  // No confirmation is set yet, so this click posts without asking; the scripted prompt records
  // nothing for it.
  ClickButton(*button);
  button->SetConfirmation("Really?", "Question");
  // The answers are used in order: the first question is refused and the second accepted. Three
  // clicks therefore give two posts, the unasked one and the accepted one, and two questions.
  prompts.okAnswers = {false, true};
  ClickButton(*button);
  ClickButton(*button);
  EXPECT_EQ(bus.recorder->Lines(), (std::vector<std::string>{"0 SyncTime", "0 SyncTime"}));
  EXPECT_EQ(prompts.asked, (std::vector<std::string>{"Question: Really?", "Question: Really?"}));
}

// While a macro is recorded, each click also goes out as a batch line after its variable command.
TEST_F(ControlsTest, RecordedClicksBecomeBatchLines) {
  struct cCase {
    const char* what;
    // Takes the parent and creates a new control on every call, because each case is run twice and
    // both runs must start from a control that is off. The parent window owns these controls.
    std::function<void(wxWindow*)> click;
    std::vector<std::string> posts;
  };
  const cCase cases[] = {
      {"status check box",
       [](wxWindow* f) { ClickBox(*new cStatusCheckbox("L", f, "box")); },
       {"10 L=1 @-1", "30 $L = 1"}},
      {"status button",
       [](wxWindow* f) { ClickButton(*new cStatusButton("S", f, "SAT")); },
       {"10 S=1 @-1", "30 $S = 1"}},
      {"switch button, on then off",
       [](wxWindow* f) {
         // The second click posts 0 because the first one left the button on, so a pair of clicks
         // records both the start and the stop.
         auto* button = new cStatusSwitchButton("A", f, "On", "Off");
         ClickButton(*button);
         ClickButton(*button);
       },
       {"10 A=1 @-1", "30 $A = 1", "10 A=0 @-1", "30 $A = 0"}},
      {"curve box",
       [](wxWindow* f) { ClickBox(*new cCurveStatusCheckbox("LC", f, "LC")); },
       {"10 LC=1 @-1", "30 $LC = 1"}},
      {"inverted box records nothing",
       [](wxWindow* f) { ClickBox(*new cInvertedStatusCheckbox("M", f, "box")); },
       {"10 M=0 @-1"}},
  };
  for (const cCase& c : cases) {
    cBindingBus bus;
    // The flag is set before the click, because it is the click that decides whether a batch line
    // follows. The first run compares all channels, and so also checks that the variable command
    // comes before its batch line.
    MacroRecordingActive = true;
    c.click(frame);
    EXPECT_EQ(bus.recorder->Lines(), c.posts) << c.what;
    MacroRecordingActive = false;
    bus.recorder->Clear();
    c.click(frame);
    // Looks at the macro channel alone, since the variable commands still go out when nothing is
    // recorded.
    EXPECT_EQ(bus.recorder->Lines({ch_RecordMacro}), std::vector<std::string>{}) << c.what << ", not recording";
  }
}

}  // namespace controls_guitest
