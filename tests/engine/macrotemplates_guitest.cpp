// Batch code without typing: every command template lands in an editor with its placeholder selected, the
// "Add command" menu offers them by group, and the macro recorder writes each recorded action after the
// line that reproduces its timing, with one recording page at a time.
#include "engine/macrotemplates.h"

#include <gmock/gmock.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/stc/stc.h>

#include "core/busfakes.h"
#include "core/channels.h"
#include "core/macrorecording.h"
#include "tests/ui/support/modaltest.h"

namespace macrotemplates_guitest {

using ::testing::ElementsAre;

// Exercises the templates and the recorder through the insertion callback both take: IntoEditor
// fills a real control so that selection and caret can be checked, and IntoLog keeps each
// insertion as a string. Recorded actions travel over the command bus from sender to the recorder,
// and their time comes from nowUs, which the tests advance in microseconds. MacroRecordingActive
// is shared by the recorders, so constructor and destructor clear it to keep one test's recording
// out of the next. The frame is declared before the editor because the editor is created as its
// child.
class MacroTemplatesTest : public bustest::BusTest {
 protected:
  MacroTemplatesTest() : frame(new wxFrame(nullptr, wxID_ANY, "main")), editor(new wxStyledTextCtrl(frame)) {
    frame->Show();
    MacroRecordingActive = false;
  }
  ~MacroTemplatesTest() override {
    MacroRecordingActive = false;
    frame->Destroy();
  }

  // Stands in for the source editor: the text alone in the control, the anchor and caret at the offsets.
  cInsertCommandText IntoEditor() {
    return [this](const wxString& text, int selStart, int selEnd) {
      editor->SetText(text);
      // A negative offset means the end of the text, so -1,-1 selects nothing and puts the caret
      // after the last character. The length counts characters and the control's positions count
      // bytes, which agree for ASCII text.
      const int end = static_cast<int>(text.length());
      editor->SetSelection(selStart < 0 ? end : selStart, selEnd < 0 ? end : selEnd);
    };
  }
  // What a recorder inserts, one entry per insertion, each with the selection it asked for.
  cInsertCommandText IntoLog() {
    return [this](const wxString& text, int selStart, int selEnd) {
      inserted.push_back(text.utf8_string() + " @" + std::to_string(selStart) + "," + std::to_string(selEnd));
    };
  }
  void Post(std::unique_ptr<cBaseCommand> command) { sender.PostCommand(std::move(command)); }
  // The line goes out on ch_RecordMacro instead of to a recorder directly, so a recorder has to be
  // listening and recording to insert it. The tests read inserted right afterwards, which needs
  // delivery within the post.
  void Action(const char* line) { Post(std::make_unique<cStringCommand>(ch_RecordMacro, line)); }

  qvtest::cModalGuard guard;
  wxFrame* frame;
  wxStyledTextCtrl* editor;
  cCommandProcessor sender;
  std::vector<std::string> inserted;
  int64_t nowUs = 5'000'000;
};

TEST_F(MacroTemplatesTest, EveryTemplateSelectsItsPlaceholder) {
  const struct {
    int id;
    const char* selected;  // the word the user types over
    // The caret ends the selection: in "for $loopvar = 1 to count" the last word covers offsets 20
    // to 25, so row 328 expects 25.
    int caret;             // -1: after the text
  } rows[] = {
      {315, "", -1}, {316, "", -1}, {317, "level", 44}, {318, "", -1}, {319, "level", 11},
      {320, "", -1}, {321, "", -1}, {322, "level", 11}, {323, "", -1}, {325, "seconds", 13},
      {326, "seconds", 17}, {327, "time", 7}, {328, "count", 25}, {329, "", 7},
  };
  // A template added without a row here stops the test, so no placeholder goes unchecked.
  ASSERT_EQ(CommandTemplates().size(), std::size(rows));
  for (const auto& row : rows) {
    editor->ClearAll();
    ASSERT_TRUE(InsertCommandTemplate(row.id, IntoEditor())) << row.id;
    EXPECT_EQ(editor->GetSelectedText(), row.selected) << row.id;
    const int caret = row.caret < 0 ? editor->GetLength() : row.caret;
    EXPECT_EQ(editor->GetCurrentPos(), caret) << row.id;
    EXPECT_EQ(editor->GetText().Find('\t') != wxNOT_FOUND, row.id != 323) << row.id << ": comments follow a tab";
  }
  InsertCommandTemplate(329, IntoEditor());
  EXPECT_EQ(editor->GetCurrentLine(), 0);
  EXPECT_EQ(editor->GetLineCount(), 3);
  EXPECT_EQ(editor->GetLine(1), "\n") << "an empty line for the block's body";
  EXPECT_EQ(editor->GetLine(2), "wend\t// End of repetition block");
  InsertCommandTemplate(328, IntoEditor());
  EXPECT_EQ(editor->GetLine(0), "for $loopvar = 1 to count\t// Start repetition block with specified number of repetitions\n");
  EXPECT_EQ(editor->GetLine(1), "\n");
  editor->SetText("kept");
  // 324 lies in a gap between the ids in use. The callback would replace the whole text, so "kept"
  // shows that it was not called.
  EXPECT_FALSE(InsertCommandTemplate(324, IntoEditor()));
  EXPECT_EQ(editor->GetText(), "kept");
}

TEST_F(MacroTemplatesTest, TheAddCommandMenuOffersTheTemplatesByGroup) {
  std::unique_ptr<wxMenu> menu(NewAddCommandMenu());
  std::vector<std::string> shown;
  for (wxMenuItem* group : menu->GetMenuItems()) {
    std::string line = group->GetItemLabelText().utf8_string() + ":";
    // The item ids are the ones InsertCommandTemplate takes, so a menu choice can be passed on as
    // it is.
    for (wxMenuItem* item : group->GetSubMenu()->GetMenuItems())
      line += item->IsSeparator() ? " -" : " " + std::to_string(item->GetId()) + " " + item->GetItemLabelText().utf8_string();
    shown.push_back(line);
  }
  EXPECT_THAT(shown, ElementsAre("Measure: 315 Saturation pulse 316 Fo, Fm determination",
                                 "Light sources: 317 Actinic light ON 318 Actinic light OFF 319 Change intensity - "
                                 "320 Meas. light ON 321 Meas. light OFF 322 Change intensity",
                                 "Settings: 323 Reset settings to default",
                                 "Repetition: 328 Repeat specific number of times 329 Repeat indefinitely",
                                 "Timing: 325 Delay 326 Continue Delay 327 Wait until time of day"));
}

TEST_F(MacroTemplatesTest, RecordedActionsFollowTheirTiming) {
  cMacroRecorder recorder(IntoLog(), [this] { return nowUs; });
  Action("$A = 1");
  EXPECT_TRUE(inserted.empty()) << "not recording yet";
  EXPECT_TRUE(recorder.OnRecordMacro(frame));
  EXPECT_TRUE(MacroRecordingActive);
  nowUs += 3'000'000;  // the base is the first action, not the switch
  Action("$A = 1");
  nowUs += 50'000;
  Action("$M = 1");
  // Taking the 50 ms off again puts this moment exactly 12.34 s after the first action, written as
  // 12.3; with the 660 ms added further down it is 13.0. The 50 ms alone were written as 0.0.
  nowUs += 12'340'000 - 50'000;
  devices.Add(2);
  sender.SetCurrentChannel(2, false);
  cCurrentChannelCommand none(ch_CCFinish, -1);
  // A channel command with -1 must add no line, unlike the change to channel 2 just before, which
  // is recorded as an assignment. The ch_Info text that follows is ignored too.
  recorder.OnCurrentChannelCommand(&none);
  Post(std::make_unique<cStringCommand>(ch_Info, "elsewhere"));
  nowUs += 660'000;
  Action("card \"Batch\"");
  EXPECT_THAT(inserted, ElementsAre("$TIMER = 0.0\n$A = 1 @-1,-1", "wait $TIMER >= 0.0\n$M = 1 @-1,-1",
                                    "wait $TIMER >= 12.3\n$CurrentChannel = 2 @-1,-1",
                                    "wait $TIMER >= 13.0\ncard \"Batch\" @-1,-1"));
  inserted.clear();
  EXPECT_TRUE(recorder.OnRecordMacro(frame) == false && !MacroRecordingActive);
  Action("$A = 0");
  recorder.SetMacroRecording(true);
  recorder.SetMacroRecording(true);  // a second switch-on keeps the armed state
  // Switching on only arms the recorder: a base taken at the switch would make this action wait
  // for 99.0 instead of resetting the timer.
  nowUs += 99'000'000;
  Action("$A = 0");
  EXPECT_THAT(inserted, ElementsAre("$TIMER = 0.0\n$A = 0 @-1,-1")) << "a new recording starts a new base";
}

TEST_F(MacroTemplatesTest, OnlyOnePageRecordsAtATime) {
  // Held by pointer so that it can be closed before the test ends. Both recorders write to the
  // same log, so one entry for one action means that only one of them inserted.
  auto first = std::make_unique<cMacroRecorder>(IntoLog(), [this] { return nowUs; });
  cMacroRecorder second(IntoLog(), [this] { return nowUs; });
  ASSERT_TRUE(first->OnRecordMacro(frame));
  {
    qvtest::cModalScript boxes;
    boxes.Then([](wxDialog& dialog) {
      auto* box = dynamic_cast<wxMessageDialog*>(&dialog);
      EXPECT_NE(box, nullptr);
      if (box) {
        EXPECT_EQ(box->GetMessage(), "Macro recording is already active\nin another batch.");
        EXPECT_EQ(box->GetMessageDialogStyle() & (wxOK | wxCANCEL | wxYES_NO), wxOK);
      }
      return wxID_OK;
    });
    EXPECT_FALSE(second.OnRecordMacro(frame)) << "its check mark is cleared again";
    EXPECT_EQ(boxes.Seen(), std::vector<std::string>{"Macro recording"});
  }
  EXPECT_FALSE(second.IsRecording());
  second.SetMacroRecording(false);  // as its run starts
  EXPECT_TRUE(MacroRecordingActive) << "a page that does not record leaves the other's recording";
  Action("$S = 1");
  EXPECT_EQ(inserted.size(), 1u) << "only the recording page inserts";
  first.reset();
  EXPECT_FALSE(MacroRecordingActive) << "a recording page that closes ends the recording";
  EXPECT_TRUE(second.OnRecordMacro(frame));
}

}  // namespace macrotemplates_guitest
