// The view fields and the value label on the display: the binding contract for every bus-bound class, what
// each field shows for plain commands, status values, the store and the PAR levels, blinking on hand-stepped
// slow ticks, repaints, and the sizes measured in bold zeros.
#include "ui/viewfield.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/frame.h>

#include "core/valuetypeids.h"
#include "core/valuetypes.h"
#include "tests/ui/support/bindingcontract.h"
#include "tests/ui/support/modaltest.h"
#include "ui/binding.h"
#include "ui/valuestatictext.h"

namespace viewfields_guitest {

using qvtest::cBindingBus;
using qvtest::cBindingClass;
using qvtest::cBoundControl;

constexpr int kFtType = 1;  // "Ft", internal name "cFt"

// Stays at 0, as no test writes it.
std::int64_t frozenNowUs = 0;
std::int64_t FrozenClock() { return frozenNowUs; }

// The tests create their fields as children of this frame and leave most of them to the
// destructor. The bus is a local of the test body, so it is gone before those fields are
// destroyed.
class ViewFieldsTest : public ::testing::Test {
 protected:
  // A clock that stands still keeps the running timer from ticking on its own; the tests tick by hand.
  ViewFieldsTest() : frame(new wxFrame(nullptr, wxID_ANY, "view fields")) {
    cGlobalTimerHelper::SetClock(&FrozenClock);
    frame->Show();
  }
  ~ViewFieldsTest() override {
    // Destroy() on a frame only queues it for deletion at idle time. Destroying the children first
    // ends the fields here, while the frozen clock is still set.
    frame->DestroyChildren();
    frame->Destroy();
    // The clock is shared by the whole process, so it must not stay frozen for tests that run
    // later.
    cGlobalTimerHelper::SetClock(nullptr);
  }

  // Stands in for the timer: one call to TickClients(false) is one slow tick for the clients of
  // the timer helper.
  static void SlowTicks(int n) {
    for (int i = 0; i < n; ++i) cGlobalTimerHelper::Instance()->TickClients(false);
  }
  // Measures in the bold form of the frame's font, so the expected sizes hold for whatever font
  // the display provides.
  wxSize BoldExtent(const wxString& text) const {
    wxClientDC dc(frame);
    dc.SetFont(frame->GetFont().Bold());
    return dc.GetTextExtent(text);
  }

  // Declared before the frame, so it is constructed first and still exists while the destructor
  // body tears the windows down.
  qvtest::cModalGuard guard;
  wxFrame* frame;
};

// Adapts any window with a shown text to the contract table.
template <class Control>
class cShownBy : public cBoundControl {
 public:
  // The function reads the shown text from the control, which lets one adapter serve classes with
  // different getters.
  cShownBy(Control* control, std::function<wxString(const Control&)> shown) : control(control), shown(shown) {}
  // The adapter owns the control: dropping the adapter ends the binding at once, as a child window
  // is deleted directly by Destroy(). Nothing else may destroy the control before that.
  ~cShownBy() override { control->Destroy(); }
  std::string Shown() const override { return shown(*control).utf8_string(); }

 private:
  Control* control;
  std::function<wxString(const Control&)> shown;
};

// For classes that show their text through GetText(). The value label is read through GetLabel()
// and builds its own adapter in the table below.
template <class Control>
std::unique_ptr<cBoundControl> Adapt(Control* control) {
  return std::make_unique<cShownBy<Control>>(control, [](const Control& c) { return c.GetText(); });
}

std::string Decimal(int value) { return std::to_string(value); }

// A row gives the title, the channel, whether the class is bound to a device, a fixed variable
// name or "", the factory and the text expected for a number. Where the name is fixed, the factory
// ignores the name it is handed; where the flag is false, it ignores the device.
TEST_F(ViewFieldsTest, EveryBoundClassKeepsTheBindingContract) {
  const wxString ftName = GetValueTypes().GetName(kFtType);
  const cBindingClass classes[] = {
      {"cValueViewField by name", ch_ValueVar, false, "",
       [](wxWindow* p, const wxString& name, int) { return Adapt(new cValueViewField(name, ch_ValueVar, p)); },
       Decimal},
      {"cValueViewField on a given channel", ch_OtherVars, false, "",
       [](wxWindow* p, const wxString& name, int) { return Adapt(new cValueViewField(name, ch_OtherVars, p)); },
       Decimal},
      {"cValueViewField by value type", ch_ValueVar, false, ftName,
       [](wxWindow* p, const wxString&, int) { return Adapt(new cValueViewField(kFtType, p)); }, Decimal},
      {"cDeviceValueViewField by name", ch_ValueVar, true, "",
       [](wxWindow* p, const wxString& name, int device) {
         return Adapt(new cDeviceValueViewField(name, ch_ValueVar, p, device));
       },
       Decimal},
      {"cDeviceValueViewField by value type", ch_ValueVar, true, ftName,
       [](wxWindow* p, const wxString&, int device) { return Adapt(new cDeviceValueViewField(kFtType, p, device)); },
       Decimal},
      {"cValueViewFieldWithStatusColourChange", ch_ValueVar, false, ftName,
       [](wxWindow* p, const wxString&, int) {
         return Adapt(new cValueViewFieldWithStatusColourChange(p, kFtType, "S", *wxRED));
       },
       Decimal},
      {"cBramelParViewField", ch_Setting, true, "SI",
       [](wxWindow* p, const wxString&, int device) { return Adapt(new cBramelParViewField(p, device)); },
       [](int level) {
         // This field shows a text looked up from the level, not the number itself. The expected
         // text comes from the same lookup, so the literal values are checked separately in
         // ParFieldShowsEachLightLevelAndKeepsItsTextForOthers.
         return BramelParText(level).utf8_string();
       }},
      {"cValueStaticText", ch_OtherVars, false, "",
       [](wxWindow* p, const wxString& name, int) {
         return std::make_unique<cShownBy<cValueStaticText>>(new cValueStaticText(name, "T=", " s", p),
                                                             [](const cValueStaticText& t) { return t.GetLabel(); });
       },
       [](int value) {
         // The label puts its prefix and suffix around the value: 7 reads "T=7 s".
         return "T=" + Decimal(value) + " s";
       }},
  };
  for (const cBindingClass& subject : classes) qvtest::RunBindingContract(subject, frame);
}

TEST_F(ViewFieldsTest, GlobalFieldTakesPlainCommandsOfItsNameOnly) {
  cBindingBus bus;
  auto* field = new cValueViewField("Ftx", ch_ValueVar, frame);
  // Bound to the same name, but for device 3. A plain command carries no device, so this field has
  // to stay empty throughout.
  auto* device = new cDeviceValueViewField("Ftx", ch_ValueVar, frame, 3);
  // The rows run in order on one field: the second expects the "12 s" left by the first, which
  // shows that the name is compared up to the equals sign and not just as a prefix. A lone quote
  // as value leaves an empty text.
  const struct {
    const char* text;
    const char* shown;  // by the global field afterwards
  } rows[] = {
      {"Ftx=\"12 s\"", "12 s"},  // quotes dropped
      {"Ftxy=7", "12 s"},        // a longer name that only begins with the bound one
      {"Ftx=7", "7"},
      {"Ftx=\"", ""},
  };
  for (const auto& row : rows) {
    // The result is false even where the field takes the value: showing a plain command does not
    // mark it as handled.
    EXPECT_EQ(bus.recorder->Post(std::make_unique<cCommand>(ch_Unknown, row.text)), false);
    EXPECT_EQ(field->GetText(), row.shown) << row.text;
    EXPECT_EQ(device->GetText(), "") << "a device field ignores " << row.text;
  }
}

TEST_F(ViewFieldsTest, FieldOfNoValueTypeHasNoNameAndNeverChanges) {
  cBindingBus bus;
  auto* field = new cValueViewField(kNoValueType, frame);
  EXPECT_EQ(field->GetVariableName(), "");
  bus.recorder->Post(std::make_unique<cVarCommand>(ch_ValueVar, "", 5, -1));
  // A command with nothing before the equals sign must not match a field that has no name.
  bus.recorder->Post(std::make_unique<cCommand>(ch_Unknown, "=5"));
  EXPECT_EQ(field->GetText(), "");
}

TEST_F(ViewFieldsTest, StatusColourFollowsTheGlobalStatusVariable) {
  cBindingBus bus;
  const wxColour statusColour(200, 30, 30);
  auto* field = new cValueViewFieldWithStatusColourChange(frame, kFtType, "S", statusColour);
  // The normal colour is taken from the value type table, so the test does not depend on the
  // colour chosen there.
  const cRgb typeColour = GetValueTypes().GetBackgroundColour(kFtType);
  const wxColour normal(typeColour.red, typeColour.green, typeColour.blue);
  ASSERT_EQ(field->GetBackgroundColour(), normal);
  // Any value other than 0 sets the status colour, -1 included. The rows depend on their order:
  // the 0 from device 3 arrives while the status colour is on and must not clear it, then the
  // global 0 does.
  const struct {
    int value;
    int device;
    wxColour colour;
  } rows[] = {
      {5, -1, statusColour},  {0, -1, normal},
      {-1, -1, statusColour}, {0, 3, statusColour},  // a device's status is not the global one
      {0, -1, normal},
  };
  for (const auto& row : rows) {
    bus.recorder->Post(std::make_unique<cVarCommand>(ch_Status, "S", row.value, row.device));
    EXPECT_EQ(field->GetBackgroundColour(), row.colour) << "S=" << row.value << " @" << row.device;
  }
  // The field listens to two variables, its own value and the status; following the second must
  // not cost it the first.
  bus.recorder->Post(std::make_unique<cVarCommand>(ch_ValueVar, field->GetVariableName(), 42, -1));
  EXPECT_EQ(field->GetText(), "42") << "the value still shows";
}

TEST_F(ViewFieldsTest, ValueTypeAndDeviceChangesShowTheStoresTextAtOnce) {
  cBindingBus bus;
  // 23 and 24 have to be the numbers of vt_Fo and vt_Fm: the texts are posted under these names
  // and asked for through the enumerators below.
  const wxString fo = GetValueTypes().GetName(23), fm = GetValueTypes().GetName(24);
  // Posted before any field exists, so the fields can get these texts only from the store. The
  // name is the same three times; the device (-1 for global, 3, 2) keeps the entries apart.
  bus.recorder->Post(std::make_unique<cVarCommand>(ch_ValueVar, fo, "0.250", -1));
  bus.recorder->Post(std::make_unique<cVarCommand>(ch_ValueVar, fo, "0.310", 3));
  bus.recorder->Post(std::make_unique<cVarCommand>(ch_ValueVar, fo, "0.420", 2));

  auto* field = new cValueViewField(kFtType, frame);
  const wxColour colour = field->GetBackgroundColour();
  field->SetValueType(vt_Fo);
  EXPECT_EQ(field->GetText(), "0.250");
  EXPECT_EQ(field->GetBackgroundColour(), colour) << "the colour stays";
  // A type with no stored value has to clear the field; keeping "0.250" would show the value of
  // one type under another.
  field->SetValueType(vt_Fm);
  EXPECT_EQ(field->GetText(), "") << fm << " is not in the store";
  field->SetValueType(kNoValueType);
  EXPECT_EQ(field->GetText(), "");

  // The store already holds "0.310" for device 3, but construction does not look it up. The text
  // appears when SetDevice(3) is called further down.
  auto* device = new cDeviceValueViewField(23, frame, 3);
  EXPECT_EQ(device->GetText(), "") << "nothing replays the store";
  device->SetDevice(2);
  EXPECT_EQ(device->GetText(), "0.420");
  device->SetDevice(3);
  EXPECT_EQ(device->GetText(), "0.310");
  // The field has moved from device 2 to 3, so a new value for 2 must pass it by. A binding left
  // over from the earlier SetDevice(2) would show "0.500" here.
  bus.recorder->Post(std::make_unique<cVarCommand>(ch_ValueVar, fo, "0.500", 2));
  EXPECT_EQ(device->GetText(), "0.310") << "the old device is no longer followed";
}

TEST_F(ViewFieldsTest, ParFieldShowsEachLightLevelAndKeepsItsTextForOthers) {
  cBindingBus bus;
  auto* field = new cBramelParViewField(frame, 3);
  bus.recorder->WatchHandled();
  // Levels 1 to 12 have a text. 0, 13 and -1 come right after 12 because they must leave its
  // "7000" standing, and the final 1 shows that the field still follows after levels it does not
  // know.
  const struct {
    int level;
    const char* shown;
  } rows[] = {
      // clang-format off
      {1, "600"},   {2, "1200"},  {3, "1800"},  {4, "2300"},  {5, "2900"},  {6, "3500"},
      {7, "4100"},  {8, "4700"},  {9, "5300"},  {10, "5800"}, {11, "6400"}, {12, "7000"},
      {0, "7000"},  {13, "7000"}, {-1, "7000"}, {1, "600"},
      // clang-format on
  };
  for (const auto& row : rows) {
    // The command counts as handled even for a level that leaves the text unchanged.
    EXPECT_TRUE(bus.recorder->Post(std::make_unique<cVarCommand>(ch_Setting, "SI", row.level, 3)))
        << "handled, level " << row.level;
    EXPECT_EQ(field->GetText(), row.shown) << "level " << row.level;
  }
}

// Counts repaint requests that go through the virtual Refresh(). One made inside the base
// constructor would not be counted, as the override is not in place yet.
class cCountingField : public cViewField {
 public:
  using cViewField::cViewField;
  void Refresh(bool erase = true, const wxRect* rect = nullptr) override {
    ++refreshes;
    cViewField::Refresh(erase, rect);
  }
  int refreshes = 0;
};

TEST_F(ViewFieldsTest, SameTextCausesNoRefresh) {
  auto* field = new cCountingField(frame, "1.5");
  // The text equals the one given to the constructor, so this is a change to nothing.
  field->SetText("1.5");
  EXPECT_EQ(field->refreshes, 0);
  field->SetText("1.6");
  field->SetText("1.6");
  // The total after both calls: the first "1.6" repaints, the second finds the text already there.
  EXPECT_EQ(field->refreshes, 1);
  field->SetBackgroundColour(*wxBLUE);
  EXPECT_EQ(field->refreshes, 2) << "a colour change repaints";
}

TEST_F(ViewFieldsTest, BlinkingAlternatesEveryTwentySlowTicksFromTheNormalColour) {
  const wxColour blue(70, 140, 255), white(255, 255, 255);
  auto* field = new cBlinkingViewField(frame, "Busy");
  // Forty ticks would be enough for the first blue if they counted while blinking is off.
  SlowTicks(40);
  EXPECT_EQ(field->GetBackgroundColour(), white) << "off: no ticks counted";
  field->SetBlinking(true);
  // Ticks are counted from the switch-on. The first blue comes at 40, as the field stays white for
  // two spans of 20; after that the colour changes at 60 and at 80. The rows probe the tick before
  // a change and the change itself.
  const struct {
    int tick;
    wxColour colour;
  } rows[] = {{39, white}, {40, blue}, {59, blue}, {60, white}, {79, white}, {80, blue}};
  int ticked = 0;
  for (const auto& row : rows) {
    // The rows hold totals, so only the difference is ticked: 39, 1, 19, 1, 19, 1.
    SlowTicks(row.tick - ticked);
    ticked = row.tick;
    EXPECT_EQ(field->GetBackgroundColour(), row.colour) << "tick " << row.tick;
    // If this call restarted the count, tick 80 would be only the 21st after it and still white,
    // so the last row would fail.
    if (row.tick == 59) field->SetBlinking(true);  // a second switch-on keeps the count
  }
  // The field is blue at this point (tick 80), so the white below comes from switching off and not
  // from a tick.
  field->SetBlinking(false);
  EXPECT_EQ(field->GetBackgroundColour(), white) << "off: white at once";
  SlowTicks(40);
  EXPECT_EQ(field->GetBackgroundColour(), white);
  field->SetBlinking(true);
  SlowTicks(40);
  EXPECT_EQ(field->GetBackgroundColour(), blue) << "a new switch-on starts the count again";
}

TEST_F(ViewFieldsTest, FieldsSizeThemselvesInBoldZerosPlusSix) {
  const wxSize six = BoldExtent("000000"), ten = BoldExtent("0000000000");
  // The height decides how the given size is read: with 0 or the default -1 the width is a number
  // of digits (10 means ten zeros, the default means six) and 6 pixels are added each way; with a
  // positive height both are pixels.
  const struct {
    const char* what;
    wxSize given;
    wxSize expected;
  } rows[] = {
      {"default size", wxDefaultSize, wxSize(six.x + 6, six.y + 6)},
      {"ten digits", wxSize(10, 0), wxSize(ten.x + 6, ten.y + 6)},
      {"a size of its own", wxSize(120, 30), wxSize(120, 30)},
  };
  for (const auto& row : rows) {
    auto* field = new cViewField(frame, "", wxDefaultPosition, row.given);
    EXPECT_EQ(field->GetSize(), row.expected) << row.what;
    // The minimum size is compared only where the field measured itself.
    if (row.given.y <= 0) {
      EXPECT_EQ(field->GetMinSize(), row.expected) << row.what;
    }
    EXPECT_TRUE(field->GetFont().GetWeight() == wxFONTWEIGHT_BOLD) << row.what;
    field->Destroy();
  }
}

TEST_F(ViewFieldsTest, ValueLabelShowsPlaceholderUntilItsGlobalValueArrives) {
  cBindingBus bus;
  // Counts the label changes after construction; the placeholder set by the base constructor does
  // not reach this override.
  class cCountingLabel : public cValueStaticText {
   public:
    using cValueStaticText::cValueStaticText;
    void SetLabel(const wxString& label) override {
      ++sets;
      cValueStaticText::SetLabel(label);
    }
    int sets = 0;
  };
  auto* label = new cCountingLabel("Clock", "Next: ", " min", frame);
  bus.recorder->WatchHandled();
  // Of the three spaces, one belongs to the prefix "Next: " and two to the placeholder "  0:00".
  EXPECT_EQ(label->GetLabel(), "Next:   0:00 min");
  bus.recorder->Post(std::make_unique<cVarCommand>(ch_OtherVars, "Clock", "1:30", 2));
  // Unlike cValueViewField, the label does not take plain commands of its name.
  bus.recorder->Post(std::make_unique<cCommand>(ch_Unknown, "Clock=2:00"));
  EXPECT_EQ(label->GetLabel(), "Next:   0:00 min") << "device 2 and plain commands are ignored";
  const wxSize before = label->GetSize();
  for (int i = 0; i < 2; ++i) {
    // The second post is still handled, although it brings the value already shown and sets no
    // label.
    EXPECT_TRUE(bus.recorder->Post(std::make_unique<cVarCommand>(ch_OtherVars, "Clock", "12:30:45", -1)));
  }
  EXPECT_EQ(label->GetLabel(), "Next: 12:30:45 min");
  EXPECT_EQ(label->sets, 1) << "the same value twice sets the label once";
  // Setting a longer text has to resize the label too, or its end would be cut off.
  EXPECT_GT(label->GetSize().x, before.x) << "the label fits itself to the longer text";
  EXPECT_TRUE(label->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
}

}  // namespace viewfields_guitest
