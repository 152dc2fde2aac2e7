// The light list and the porometer panel on the bus: the light list's fields, texts and marks, the PAR of
// the set step that it publishes, and the porometer's switches with the free space above them.
#include "ui/lightlist.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/settings.h>

#include "core/varcommand.h"
#include "tests/devices/support/busrecorder.h"
#include "tests/ui/support/controltest.h"
#include "ui/checkboxes.h"
#include "ui/porometerpanel.h"
#include "ui/viewfield.h"
#include "ui/widgets/statictext.h"

namespace lightlist_guitest {

// Runs the light list and the porometer panel against a variable store and a command router that
// belong to the fixture. A test creates a panel on the frame, posts lists, steps or values through
// the recorder as other parts of the program would, and then reads the panel's fields. What the
// panel posts in answer is read from the recorder's log, which has to be emptied before the step
// under test.
class LightListTest : public qvtest::cControlWindowTest {
 protected:
  LightListTest() {
    // The store and the router are in place before the recorder is made, and the destructor takes
    // everything down in the opposite order.
    SetVariableStoreOverride(&store);
    SetCommandRouterOverride(&router);
    recorder = std::make_unique<qvtest::BusRecorder>();
  }
  ~LightListTest() override {
    // The panels go first, while the recorder, router and store they work with still exist.
    frame->DestroyChildren();
    recorder.reset();
    SetCommandRouterOverride(nullptr);
    SetVariableStoreOverride(nullptr);
  }

  void PostList(const char* name, const std::vector<int>& values, int device = -1) {
    recorder->Post(std::make_unique<cVarListCommand>(ch_OtherVars, name, values, device));
  }
  // Takes the step as text and not as a number, so that a test can also post something like
  // "high".
  void PostStep(const wxString& text, int device = -1) {
    recorder->Post(std::make_unique<cVarCommand>(ch_Setting, "AI", text, device));
  }
  // The "AIIntPar" commands posted since the last call: channel, value, text and device.
  std::vector<std::string> Published() {
    std::vector<std::string> posted;
    // Keeps only the PAR values in the order they were posted, then empties the log. A call whose
    // result is dropped therefore just discards what came before.
    for (const qvtest::RecordedCommand& entry : recorder->log)
      if (entry.kind == cc_Variable && entry.name == "AIIntPar")
        posted.push_back(std::to_string(entry.channel) + " " + std::to_string(entry.value) + " " +
                         entry.text.utf8_string() + " @" + std::to_string(entry.device));
    recorder->Clear();
    return posted;
  }

  cVariableStore store;
  cCommandRouter router;
  std::unique_ptr<qvtest::BusRecorder> recorder;
};

TEST_F(LightListTest, ThirteenEmptyFieldsInTwoColumns) {
  auto* list = new cLightListPanel(frame);
  // Without a layout pass the fields have no final positions, and the comparisons at the end need
  // them.
  frame->Layout();
  ASSERT_EQ(list->EntryCount(), 13);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(list->GetEntryText(i), "") << i;
  std::vector<std::string> labels;
  // The first item of the panel's sizer is itself a sizer that holds labels and fields. The cast
  // picks out the labels, in the order in which the sizer places them.
  for (wxSizerItem* item : list->GetSizer()->GetItem(size_t(0))->GetSizer()->GetChildren())
    if (auto* text = dynamic_cast<cStaticText*>(item->GetWindow())) labels.push_back(text->GetLabel().utf8_string());
  EXPECT_EQ(labels, (std::vector<std::string>{
                        "0:", "1:", "7:", "2:", "8:", "3:", "9:", "4:", "10:", "5:", "11:", "6:", "12:"}));
  // Entry 7 opens the right column, one row down: it stands right of entry 0 and level with entry
  // 1.
  EXPECT_LT(list->Entry(0).GetPosition().x, list->Entry(7).GetPosition().x);
  EXPECT_EQ(list->Entry(7).GetPosition().y, list->Entry(1).GetPosition().y);
}

TEST_F(LightListTest, AShortListFillsItsStepsAndDashesTheRest) {
  auto* list = new cLightListPanel(frame);
  // Ten values cover steps 0 to 9, so step 9 shows 90 and steps 10 to 12 have nothing to show.
  PostList("LightList", {0, 10, 20, 30, 40, 50, 60, 70, 80, 90});
  EXPECT_EQ(list->GetEntryText(9), "90");
  for (int i = 10; i < 13; ++i) EXPECT_EQ(list->GetEntryText(i), "-") << i;
  list->SetEntryText(4, "44");
  EXPECT_EQ(list->GetEntryText(4), "44");
}

TEST_F(LightListTest, TheSetStepsParIsPublishedOnEveryChange) {
  auto* list = new cLightListPanel(frame);
  // The list arrives before any step is chosen here; the call after it empties the log so that
  // only the step's own effect is seen.
  PostList("LightList", {0, 45, 80, 120});
  Published();
  PostStep("3");
  EXPECT_EQ(list->SelectedStep(), 3);
  EXPECT_EQ(Published(), (std::vector<std::string>{"16 120 120 @-1"}));
  // The step stays at 3 and only its value moves from 120 to 150, which must be published as well.
  PostList("LightList", {0, 45, 80, 150});
  EXPECT_EQ(Published(), (std::vector<std::string>{"16 150 150 @-1"}));
  // Two values leave only steps 0 and 1, so the chosen step 3 has no PAR.
  PostList("LightList", {0, 45});
  EXPECT_TRUE(Published().empty()) << "the list no longer has the step";
}

TEST_F(LightListTest, StepsOutsideTheListAndDeviceCopiesPublishNothing) {
  auto* list = new cLightListPanel(frame);
  PostList("LightList", {0, 45, 80, 120});
  Published();
  struct {
    const char* text;
    int device;
    int stored;
  } const cases[] = {{"13", -1, 13}, {"-1", -1, -1}, {"high", -1, list->SelectedStep()}, {"2", 1, -1}};
  for (const auto& c : cases) {
    PostStep(c.text, c.device);
    EXPECT_TRUE(Published().empty()) << c.text << " #" << c.device;
    // A step that was wrongly taken over might show only when the next list arrives, so the same
    // list is posted again after each case.
    PostList("LightList", {0, 45, 80, 120});
    EXPECT_TRUE(Published().empty()) << "a later list after " << c.text;
  }
  EXPECT_NE(list->SelectedStep(), 2) << "a device copy of the step is ignored";
}

TEST_F(LightListTest, ColourCodesMarkTheFields) {
  auto* list = new cLightListPanel(frame);
  // Three codes for thirteen fields: 0 keeps the window colour, 1 and 2 mark, and fields 3 to 12
  // without a code look like code 0. The window colour is asked from the system because it depends
  // on the theme.
  PostList("LightListColours", {0, 1, 2});
  const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  EXPECT_EQ(list->Entry(0).GetBackgroundColour(), window);
  EXPECT_EQ(list->Entry(1).GetBackgroundColour(), wxColour(255, 255, 190));
  EXPECT_EQ(list->Entry(2).GetBackgroundColour(), wxColour(255, 0, 0));
  for (int i = 3; i < 13; ++i) EXPECT_EQ(list->Entry(i).GetBackgroundColour(), window) << i;
}

TEST_F(LightListTest, PorometerSwitchesPostAndFollowTheirGlobalValues) {
  auto* panel = new cPorometerPanel(frame);
  // The sizer stretches the panel over the whole frame, which the position check at the end needs.
  frame->SetSizer(new wxBoxSizer(wxVERTICAL));
  frame->GetSizer()->Add(panel, 1, wxEXPAND);
  frame->Layout();
  std::vector<cStatusCheckbox*> boxes;
  // Boxes are gathered in the order of the panel's children, and the names below rely on the pump
  // coming first.
  for (wxWindow* child : panel->GetChildren())
    if (auto* box = dynamic_cast<cStatusCheckbox*>(child)) boxes.push_back(box);
  ASSERT_EQ(boxes.size(), 2u);
  const char* const names[] = {"PORO_PUMP", "PORO_FLUSH"};
  for (size_t i = 0; i < 2; ++i) {
    recorder->Clear();
    qvtest::ClickBox(*boxes[i]);
    EXPECT_EQ(recorder->Lines({ch_Status}), (std::vector<std::string>{std::string("10 ") + names[i] + "=1 @-1"}));
    // The value 0 comes over the bus and not from a click, and must untick the box that the click
    // has just ticked.
    recorder->Post(std::make_unique<cVarCommand>(ch_Status, names[i], 0, -1));
    EXPECT_FALSE(boxes[i]->GetValue()) << names[i];
  }
  // The controls sit at the bottom of a tall panel.
  EXPECT_GT(boxes[0]->GetPosition().y, panel->GetSize().y / 2);
}

}  // namespace lightlist_guitest
