// The controls of a batch window: what each shows for the values it receives, and what the user's clicks,
// arrow steps and typed entries write through the agent. The input field's arithmetic is checked against
// python3's decimal module.
#include "tests/engine/windows/windowsfixture.h"

#include <gmock/gmock.h>

#include "support/referencerows.h"

namespace windowelements_guitest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A test adds a control through Window() and picks it up with Last(). The window takes further
// controls, so a table test can give a row a fresh control without a new window.
class WindowElementsTest : public windowstest::WindowsTest {
 protected:
  // Built on the first call; fullScreen has no effect after that. Last() and the direct uses of
  // window dereference the pointer unchecked, so this has to be called first.
  cBatchWindow& Window(bool fullScreen = false) {
    if (window == nullptr) window = NewWindow(fullScreen);
    return *window;
  }
  template <typename tControl>
  tControl& Last() {
    // The newest control is the last child. One of another type makes the reference cast throw
    // std::bad_cast, which fails the test.
    return dynamic_cast<tControl&>(*window->GetChildren().back());
  }
  cNumber Number(const std::string& text) {
    cNumber n;
    n.SetFromText(wxString::FromUTF8(text));
    return n;
  }

  // A child of the fixture's frame, whose children the base destructor destroys, so the tests must
  // not delete it.
  cBatchWindow* window = nullptr;
  // Takes the place of the entry dialogs: texts holds the answers to hand out, asked the questions
  // that were put.
  qvtest::cScriptedControlPrompts prompts;
};

// "up|down" gives "up" and "down". Empty parts are kept, so an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
    parts.push_back(text.substr(start, bar - start));
  parts.push_back(text.substr(start));
  return parts;
}

// A row holds minimum, maximum, step, the actions and the values they should write, both lists
// split at bars. The agent just records, so no written value comes back and the field has to go on
// from its own value.
TEST_F(WindowElementsTest, InputFieldStepsAndTypedEntriesWriteWhatDecimalArithmeticGives) {
  const auto rows = qvtest::ReferenceRows("tests/engine/windows/inputfield_reference.py");
  // Without this, an empty reference would let the loop pass with nothing checked.
  ASSERT_FALSE(rows.empty());
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 5u);
    const std::string name = row[0] + ".." + row[1] + " step " + row[2] + ": " + row[3];
    Window().AddVariableInputField("pump", Number(row[0]), Number(row[1]), Number(row[2]));
    auto& field = Last<cVariableInputField>();
    for (const std::string& action : Split(row[3])) {
      if (action == "up") {
        field.Step(1);
      } else if (action == "down") {
        field.Step(-3);  // one step whatever the size of the direction
      } else {
        // The first character marks the action as a typed entry and is cut off. The answer has to
        // be queued before EnterValue asks for it.
        prompts.texts.push_back(wxString::FromUTF8(action.substr(1)));
        field.EnterValue();
      }
    }
    std::vector<std::string> expected;
    for (const std::string& written : Split(row[4])) expected.push_back("pump=" + written);
    // Nothing is taken from the agent between adding the field and this check, so the list starts
    // with the value that adding it writes.
    EXPECT_EQ(agent.Take(), expected) << name;
  }
}

TEST_F(WindowElementsTest, InputFieldShowsOnlyWhatComesBackWithTheDecimalsOfItsStep) {
  // cNumber(5, 1) is 0.5, and its one decimal is also the one that the shown text gets.
  Window().AddVariableInputField("pump", cNumber(0, 0), cNumber(10, 0), cNumber(5, 1));
  auto& field = Last<cVariableInputField>();
  EXPECT_THAT(agent.Take(), ElementsAre("pump=0"));
  EXPECT_EQ(field.Field().GetText(), "0.0");
  field.Step(1);
  EXPECT_THAT(agent.Take(), ElementsAre("pump=0.5"));
  // The step has written 0.5, but the text waits for VariableChanged.
  EXPECT_EQ(field.Field().GetText(), "0.0");
  window->VariableChanged("pump", "0.5");
  EXPECT_EQ(field.Field().GetText(), "0.5");
  window->VariableChanged("pump", "12.25");  // from outside: shown, not clamped
  EXPECT_EQ(field.Field().GetText(), "12.2");
  EXPECT_EQ(field.Value().Format(), "12.25");
  field.Step(1);  // above the maximum already: no step up
  EXPECT_THAT(agent.Take(), IsEmpty());
  field.Step(0);
  EXPECT_THAT(agent.Take(), IsEmpty());
}

TEST_F(WindowElementsTest, ADoubleClickOnTheInputFieldAsksForTheValue) {
  Window().AddVariableInputField("pump", cNumber(0, 0), cNumber(10, 0), cNumber(5, 1));
  auto& field = Last<cVariableInputField>();
  // Drops the value written on creation, as the Take after the step drops 0.5, so the last check
  // sees the typed entries alone.
  agent.Take();
  field.Step(1);
  agent.Take();
  // 7.3 is 14.6 steps of 0.5 above the minimum 0 and ends on the 14th, which is 7. The second
  // question offers that 7 although no VariableChanged has come: the prompt shows the field's own
  // value, not its text.
  prompts.texts = {"7.3", "\x18"};
  for (int i = 0; i < 2; ++i) {
    wxMouseEvent click(wxEVT_LEFT_DCLICK);
    click.SetEventObject(&field.Field());
    // ProcessEvent handles the click before it returns, so the prompt has been answered when the
    // loop goes on.
    field.Field().GetEventHandler()->ProcessEvent(click);
  }
  EXPECT_THAT(prompts.asked, ElementsAre("Enter Value: Please enter value: [0.5]", "Enter Value: Please enter value: [7]"));
  EXPECT_THAT(agent.Take(), ElementsAre("pump=7"));  // the cancelled second entry writes nothing
}

struct ShownCase {
  int decimals;
  const char* value;
  const char* shown;
};

TEST_F(WindowElementsTest, AViewFieldRoundsTheValueToItsDecimals) {
  // 100 decimals leave the text as it comes. With fewer, the number is rounded, a minus sign is
  // followed by a blank, and "-" becomes a zero with the decimals asked for: 2 gives 0.00.
  const ShownCase cases[] = {
      {1, "2.345", "2.3"}, {1, "-2.345", "- 2.3"}, {100, "2.345", "2.345"}, {100, "-2.345", "-2.345"},
      {0, "-", "0"},       {1, "-", "0.0"},       {2, "-", "0.00"},       {3, "-", "0.000"},
      {100, "-", "-"},     {0, "23.6", "24"},     {3, "1.23456", "1.235"}, {100, "on", "on"},
  };
  for (const ShownCase& row : cases) {
    Window().AddVariableViewField("v", row.decimals, "");
    window->VariableChanged("v", row.value);
    EXPECT_EQ(Last<cVariableViewField>().GetText(), row.shown) << row.value << " with " << row.decimals;
  }
  EXPECT_THAT(agent.Take(), IsEmpty());
}

TEST_F(WindowElementsTest, TheLabeledViewFieldCommandShowsWholeNumbersWithoutItsLabelInAWindow) {
  Start("Window.Create\nWindow.CreateLabeledVariableViewField \"PAR\" $par\n$par = 23.6\n");
  Steps(3);
  // This window comes from the engine's window manager; the fixture's own pointer stays null, so
  // Last() cannot be used.
  auto& shown = dynamic_cast<cBatchWindow&>(*engine->TopWindow()->window);
  ASSERT_EQ(shown.GetChildren().size(), 1u);
  EXPECT_EQ(dynamic_cast<cVariableViewField&>(*shown.GetChildren()[0]).GetText(), "24");
}

TEST_F(WindowElementsTest, ADrawnViewFieldKeepsTheTextAsItComes) {
  // The 0 decimals have no effect on a drawn field, where the plain one shows 23.6 as 24.
  Window(true).AddVariableViewField("PAR", 0, "PAR");
  auto& field = Last<cAltVariableViewField>();
  EXPECT_EQ(field.GetSize(), wxSize(200, 50));
  EXPECT_EQ(field.ValueText(), "");
  window->VariableChanged("PAR", "1234");
  EXPECT_EQ(field.Label(), "PAR");
  EXPECT_EQ(field.ValueText(), "1234");
  window->VariableChanged("PAR", "- 12.345");
  EXPECT_EQ(field.ValueText(), "- 12.345");
  // Refresh marks the field for painting and Update asks for it at once instead of waiting for the
  // event loop. The picture itself is not checked.
  field.Refresh();
  field.Update();
}

TEST_F(WindowElementsTest, ACheckBoxShowsNotZeroAndWritesItsClicks) {
  Window().AddCheckbox("Pump", "p");
  auto& box = Last<cVariableCheckbox>();
  EXPECT_FALSE(box.GetValue());
  // Zero is judged by value, so 0.000 clears the box, while "-" and "x", which are no numbers,
  // check it. The expected states alternate, so each row has to change the box.
  const struct {
    const char* value;
    bool checked;
  } cases[] = {{"1", true}, {"0", false}, {"2", true}, {"0.000", false}, {"-", true}, {"0.0", false}, {"x", true}};
  for (const auto& row : cases) {
    window->VariableChanged("p", row.value);
    EXPECT_EQ(box.GetValue(), row.checked) << row.value;
  }
  qvtest::ClickBox(box);  // "x" left it checked
  qvtest::ClickBox(box);
  // The values received above have written nothing: the list holds the two clicks alone.
  EXPECT_THAT(agent.Take(), ElementsAre("p=0", "p=1"));
}

TEST_F(WindowElementsTest, AnActivationButtonIsEnabledWhileItsVariableIsZero) {
  Window().AddActivationButton("Go", "go");
  auto& button = Last<cActivationButton>();
  EXPECT_TRUE(button.IsEnabled());
  qvtest::ClickButton(button);
  EXPECT_THAT(agent.Take(), ElementsAre("go=1"));
  EXPECT_TRUE(button.IsEnabled());  // until the written value comes back
  // 0.0 counts as zero here, unlike for the drawn button in the next test.
  const struct {
    const char* value;
    bool enabled;
  } cases[] = {{"1", false}, {"0", true}, {"0.0", true}, {"2", false}, {"-", false}, {"0", true}};
  for (const auto& row : cases) {
    window->VariableChanged("go", row.value);
    EXPECT_EQ(button.IsEnabled(), row.enabled) << row.value;
  }
}

TEST_F(WindowElementsTest, ADrawnButtonIsReadyOnlyForZeroAndWritesEveryRelease) {
  Window(true).AddActivationButton("Go", "go");
  auto& button = Last<cAltActivationButton>();
  EXPECT_EQ(button.GetSize(), wxSize(200, 50));
  EXPECT_TRUE(button.IsReady());
  // The value is matched as text: 0.0 and a 0 behind a blank leave the button not ready. The last
  // row makes it ready again for the releases below.
  const struct {
    const char* value;
    bool ready;
  } cases[] = {{"1", false}, {"0", true}, {"0.0", false}, {"-", false}, {" 0", false}, {"0", true}};
  for (const auto& row : cases) {
    window->VariableChanged("go", row.value);
    EXPECT_EQ(button.IsReady(), row.ready) << row.value;
  }
  // The button turns not ready on the release itself, without a value coming back, and a second
  // release in that state still writes go=1.
  for (int i = 0; i < 2; ++i) {
    wxMouseEvent release(wxEVT_LEFT_UP);
    release.SetEventObject(&button);
    button.GetEventHandler()->ProcessEvent(release);
    EXPECT_FALSE(button.IsReady());
  }
  EXPECT_THAT(agent.Take(), ElementsAre("go=1", "go=1"));
  button.Refresh();
  button.Update();
}

TEST_F(WindowElementsTest, ADrawnLabelIsABlackPanelWithItsText) {
  Window(true).AddLabel("Light");
  auto& label = Last<cAltLabel>();
  EXPECT_EQ(label.Text(), "Light");
  EXPECT_EQ(label.GetSize(), wxSize(200, 25));
  label.Refresh();
  label.Update();
}

TEST_F(WindowElementsTest, ADeviceVariableWrittenByAControlGoesOutOnTheBus) {
  // The window writes through the engine: a registered device variable goes out as the device's variable
  // command, which every element bound to it then shows; what the device answers next is shown the same way.
  Start("Window.Create\nWindow.CreateCheckbox \"Light\" $Fo(#2)\nWindow.CreateVariableViewField $Fo(#2)\n");
  Steps(3);
  auto& shown = dynamic_cast<cBatchWindow&>(*engine->TopWindow()->window);
  auto& box = dynamic_cast<cVariableCheckbox&>(*shown.GetChildren()[0]);
  auto& field = dynamic_cast<cVariableViewField&>(*shown.GetChildren()[1]);
  // Drops what building the window has logged, so the check sees the click alone.
  log.clear();
  qvtest::ClickBox(box);
  EXPECT_THAT(log, ElementsAre("bus Variable 12 Fo=1"));
  EXPECT_EQ(field.GetText(), "1");
  PostVariable("Fo", "0", 2);
  EXPECT_FALSE(box.GetValue());
  EXPECT_EQ(field.GetText(), "0");
}

}  // namespace
}  // namespace windowelements_guitest
