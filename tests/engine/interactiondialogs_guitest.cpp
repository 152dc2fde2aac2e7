// The dialogs of a program's questions on the display: the message and yes/no boxes as the user answers
// them, and the number input run modally for real, typed into and closed by its Ok button.
#include "engine/interactiondialogs.h"

#include <wx/frame.h>
#include <wx/stattext.h>

#include "tests/ui/support/modaltest.h"
#include "ui/settingfield.h"

namespace interactiondialogs_guitest {

using qvtest::cModalScript;

// Runs ShowBatchInteraction with a real wxFrame as parent and checks what it shows and what it
// writes back into the interaction. A test first queues a handler on a cModalScript, then makes
// the call; the handler checks the dialog and returns the button id that counts as the user's
// answer. Returning kShowIt instead runs the dialog modally, with a WhenModal callback to type
// into it and close it. The guard is declared before the frame, so it is in place first and goes
// away only after the destructor has called Destroy on the frame.
class InteractionDialogsTest : public ::testing::Test {
 protected:
  InteractionDialogsTest() : frame(new wxFrame(nullptr, wxID_ANY, "main")) { frame->Show(); }
  ~InteractionDialogsTest() override { frame->Destroy(); }

  // The box as shown: its caption, text, buttons and icon, and its parent.
  void ExpectBox(wxDialog& dialog, const wxString& text, long style) {
    auto* box = dynamic_cast<wxMessageDialog*>(&dialog);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetCaption(), "Message");
    EXPECT_EQ(box->GetMessage(), text);
    // The mask keeps the listed button and icon bits only, so other style flags cannot disturb the
    // comparison, while an extra Cancel button or a warning icon still fails it.
    constexpr long kShown = wxOK | wxYES_NO | wxCANCEL | wxICON_INFORMATION | wxICON_QUESTION | wxICON_WARNING;
    EXPECT_EQ(box->GetMessageDialogStyle() & kShown, style);
    EXPECT_EQ(box->GetParent(), frame);
  }

  qvtest::cModalGuard guard;
  wxFrame* frame;
};

TEST_F(InteractionDialogsTest, MessageIsAnInformationBoxWithOk) {
  cModalScript script;
  script.Then([&](wxDialog& dialog) -> int {
    ExpectBox(dialog, "Pump primed\nnext step", wxOK | wxICON_INFORMATION);
    return wxID_OK;
  });
  cBatchInteractionSingleParameterNoReturn<wxString> message(cBatchInteraction::inputOk, "Pump primed\nnext step");
  ShowBatchInteraction(frame, message);
  EXPECT_EQ(script.Seen(), std::vector<std::string>{"Message"});
}

TEST_F(InteractionDialogsTest, QuestionAnswersOneForYesOnly) {
  const struct {
    int pressed;
    // Cancel is no button of this box, but a dialog ended that way must still count as No.
    int expected;
  } rows[] = {{wxID_YES, 1}, {wxID_NO, 0}, {wxID_CANCEL, 0}};
  for (const auto& row : rows) {
    cModalScript script;
    script.Then([&](wxDialog& dialog) -> int {
      ExpectBox(dialog, "Continue?", wxYES_NO | wxICON_QUESTION);
      return row.pressed;
    });
    cBatchInteractionSingleParameterOneReturn<wxString, int> question(cBatchInteraction::inputYesNo, "Continue?");
    question.answer = 7;  // shows that the answer is written, not left
    ShowBatchInteraction(frame, question);
    EXPECT_EQ(question.answer, row.expected) << "pressed " << row.pressed;
  }
}

TEST_F(InteractionDialogsTest, NumberInputShowsTheStartWithinTheBoundsAndTakesTheTypedNumber) {
  // No row's bounds, start or typed text leads to 77, so finding it afterwards proves that the
  // result was not written.
  constexpr cNumber kUnchanged(77, 0);
  // Null and "" differ: null presses Ok on the text shown at first, while "" clears the field, so
  // the start of 3 is not taken and the result stays 77.
  const char* const kLeave = nullptr;
  const struct {
    const char* name;
    cNumber minimum, maximum, start;
    // The start is limited to the bounds and shown as a whole number, halves away from zero: with
    // bounds 0.5 to 10.5 a start of 0 becomes 0.5 and shows as 1.
    const char* shown;  // what the field shows at first
    const char* typed;  // replaces the field's text before Ok; null leaves it
    // Both parts are compared, so 1.5 must come back as 15 with 1 decimal. Ok takes the field's
    // text, not the start: 12.35 shows as 12 and gives 12.
    cNumber expected;   // the interaction's result afterwards
  } rows[] = {
      {"start rounded to a whole number", {0, 0}, {100, 0}, {1235, 2}, "12", kLeave, {12, 0}},
      {"start above the maximum shows the maximum", {0, 0}, {100, 0}, {150, 0}, "100", kLeave, {100, 0}},
      {"start below the minimum shows the minimum", {5, 0}, {10, 0}, {1, 0}, "5", kLeave, {5, 0}},
      {"negative start", {-10, 0}, {10, 0}, {-5, 0}, "-5", kLeave, {-5, 0}},
      {"half rounds away from zero", {-10, 0}, {10, 0}, {-25, 1}, "-3", kLeave, {-3, 0}},
      {"typed decimals are kept", {0, 0}, {10, 0}, {0, 0}, "0", "1.5", {15, 1}},
      {"typed above the maximum takes the maximum", {0, 0}, {10, 0}, {0, 0}, "0", "1234", {10, 0}},
      {"typed below the minimum takes the minimum", {0, 0}, {10, 0}, {0, 0}, "0", "-3", {0, 0}},
      {"a fractional maximum holds", {5, 1}, {105, 1}, {0, 0}, "1", "11", {105, 1}},
      {"an empty field leaves the result", {0, 0}, {10, 0}, {3, 0}, "3", "", kUnchanged},
      {"a lone minus leaves the result", {0, 0}, {10, 0}, {3, 0}, "3", "-", kUnchanged},
      {"maximum below the minimum: empty field", {10, 0}, {5, 0}, {7, 0}, "", kLeave, kUnchanged},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    cModalScript script;
    script.Then([&](wxDialog& dialog) -> int {
      auto* input = dynamic_cast<cBatchInputVarDialog*>(&dialog);
      EXPECT_NE(input, nullptr);
      if (!input) return wxID_CANCEL;
      EXPECT_EQ(input->GetTitle(), "Input");
      EXPECT_FALSE(input->HasFlag(wxCLOSE_BOX)) << "only the Ok button closes it";
      EXPECT_EQ(input->Field()->GetText(), row.shown);
      const char* typed = row.typed;
      // The callback must be set up before kShowIt is returned, because the modal loop then runs
      // until Ok is pressed. It is called after this handler has ended, hence the copy of typed.
      qvtest::WhenModal(dialog, [typed](wxDialog& shown) {
        if (typed) static_cast<cBatchInputVarDialog&>(shown).Field()->Box()->SetText(typed);
        qvtest::Click(shown, cBatchInputVarDialog::idOk);
      });
      return cModalScript::kShowIt;
    });
    cBatchInteractionInputVar ask;
    ask.lowerBound = row.minimum;
    ask.upperBound = row.maximum;
    ask.initialValue = row.start;
    ask.prompt = "Volume";
    ask.result = kUnchanged;
    ShowBatchInteraction(frame, ask);
    EXPECT_EQ(ask.result.scaled, row.expected.scaled);
    EXPECT_EQ(ask.result.decimals, row.expected.decimals);
  }
}

TEST_F(InteractionDialogsTest, NumberInputShowsItsLabelAndKeepsTheResultWhenNotEndedByOk) {
  cModalScript script;
  script.Then([&](wxDialog& dialog) -> int {
    bool labelled = false;
    for (wxWindow* child : dialog.GetChildren())
      if (auto* text = dynamic_cast<wxStaticText*>(child)) labelled |= text->GetLabel() == "Dose in ml";
    EXPECT_TRUE(labelled);
    qvtest::WhenModal(dialog, [](wxDialog& shown) { shown.EndModal(wxID_CANCEL); });
    return cModalScript::kShowIt;
  });
  cBatchInteractionInputVar ask;
  ask.lowerBound = {0, 0};
  ask.upperBound = {10, 0};
  ask.initialValue = {4, 0};
  ask.prompt = "Dose in ml";
  // 2.1 differs from the start value 4 in both parts, so a field stored in spite of the Cancel
  // would be noticed.
  ask.result = {21, 1};
  ShowBatchInteraction(frame, ask);
  EXPECT_EQ(ask.result.scaled, 21);
  EXPECT_EQ(ask.result.decimals, 1);
}

TEST_F(InteractionDialogsTest, OtherKindsShowNothing) {
  cModalScript script;  // any dialog fails the test
  for (int32_t kind : {3, cBatchInteraction::at, cBatchInteraction::delay, cBatchInteraction::end, 42}) {
    cBatchInteraction other(kind);
    ShowBatchInteraction(frame, other);
  }
  // Unlike the bare interactions above, this one carries its value, and it must still open no
  // dialog.
  cBatchInteractionSingleParameterNoReturn<cNumber> delay(cBatchInteraction::delay, cNumber(5, 0));
  ShowBatchInteraction(frame, delay);
  EXPECT_TRUE(script.Seen().empty());
}

}  // namespace interactiondialogs_guitest
