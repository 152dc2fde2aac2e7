// The data object's boxes and dialogs on the display: what each box and dialog is built with, how its
// answers come back, the "Load" bar, and the merge dialog running modally for real.
#include "ui/dataprompts_gui.h"

#include <gtest/gtest-spi.h>
#include <wx/file.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/progdlg.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include "data/windata.h"
#include "tests/data/loadfakes.h"
#include "tests/support/testsupport.h"
#include "tests/ui/support/modaltest.h"
#include "tests/ui/support/testprompts.h"
#include "ui/mergedialog.h"

namespace dataprompts_guitest {

using qvtest::cModalScript;

// Each test starts with a shown frame as parent, a modal guard, and prompts whose file and folder
// choosers are scripted. A test fills `prompts.choices`; each chooser call takes the next entry,
// an empty path standing for Cancel, and leaves a record of how it was built in
// `prompts.choosers`. Message boxes and the merge dialog go through a cModalScript, which must
// exist before the call that opens them: its step inspects the dialog and returns either the
// pressed button's id or kShowIt to let the dialog really run. The delayed "Load" bar and the real
// choosers are tested on cGuiDataPrompts itself.
class DataPromptsTest : public ::testing::Test {
 protected:
  DataPromptsTest() : frame(new wxFrame(nullptr, wxID_ANY, "main")) { frame->Show(); }
  // A top-level window goes through Destroy() and not delete, because wxWidgets may still hold
  // events for it and frees it later from the event loop.
  ~DataPromptsTest() override { frame->Destroy(); }

  static wxString TempPath(const std::string& name) { return wxString::FromUTF8(qvtest::TestHome() + "/" + name); }
  wxWindow* Parent() const { return frame; }

  // Declared first, so it is built before the other members and outlives them; the frame is
  // already given to Destroy() in the destructor's body by then.
  qvtest::cModalGuard guard;
  wxFrame* frame;
  qvtest::cTestGuiPrompts prompts;
};

TEST_F(DataPromptsTest, BoxesShowTheirTextAndButtonsAndReturnTheAnswer) {
  enum eCall { yesNoCancel, okCancel, message };
  // One table covers three calls with different results, so each answer is turned into an int: the
  // enum value, 1 or 0 for OK/Cancel, and -1 where the call returns nothing.
  const struct {
    const char* name;
    eCall call;
    long buttons;  // the box's button styles
    int pressed;   // what ShowModal returns
    int expected;  // eAnswer, 1/0 for OK/Cancel, -1 for none
  } rows[] = {
      {"yes", yesNoCancel, wxYES_NO | wxCANCEL, wxID_YES, cDataPrompts::a_Yes},
      {"no", yesNoCancel, wxYES_NO | wxCANCEL, wxID_NO, cDataPrompts::a_No},
      {"cancel", yesNoCancel, wxYES_NO | wxCANCEL, wxID_CANCEL, cDataPrompts::a_Cancel},
      {"box closed counts as cancel", yesNoCancel, wxYES_NO | wxCANCEL, wxID_CLOSE, cDataPrompts::a_Cancel},
      {"ok", okCancel, wxOK | wxCANCEL, wxID_OK, 1},
      {"cancel of ok/cancel", okCancel, wxOK | wxCANCEL, wxID_CANCEL, 0},
      {"message", message, wxOK, wxID_OK, -1},
  };
  // The style of a message box also carries bits for icon and placement; masking with this leaves
  // only the buttons to compare, so a change of icon does not break the rows.
  constexpr long kButtons = wxYES_NO | wxCANCEL | wxOK;
  for (const auto& row : rows) {
    cModalScript script;
    // The step runs in place of the user: what it returns is what the prompts get from ShowModal,
    // so no box waits for a click.
    script.Then([&](wxDialog& dialog) -> int {
      auto* box = dynamic_cast<wxMessageDialog*>(&dialog);
      // EXPECT with an early return, because ASSERT macros return void and cannot be used in a
      // lambda that returns int.
      EXPECT_NE(box, nullptr) << row.name;
      if (!box) return wxID_CANCEL;
      EXPECT_EQ(box->GetCaption(), "Caption") << row.name;
      EXPECT_EQ(box->GetMessage(), "first\nsecond") << row.name;
      EXPECT_EQ(box->GetMessageDialogStyle() & kButtons, row.buttons) << row.name;
      EXPECT_EQ(box->GetParent(), frame) << row.name;
      return row.pressed;
    });
    // Stays -1 in the message row, where nothing is assigned, and so matches that row's expected
    // value.
    int got = -1;
    switch (row.call) {
      case yesNoCancel: got = prompts.AskYesNoCancel(Parent(), "Caption", "first\nsecond"); break;
      case okCancel: got = prompts.AskOkCancel(Parent(), "Caption", "first\nsecond") ? 1 : 0; break;
      case message: prompts.ShowMessage(Parent(), "Caption", "first\nsecond"); break;
    }
    EXPECT_EQ(got, row.expected) << row.name;
  }
}

TEST_F(DataPromptsTest, OpenChooserStartsInTheGivenPlaceAndReturnsPathAndFilter) {
  const wxString wildcard = "A (*.a)|*.a|B (*.b)|*.b;*.B|C (*.c)|*.c|D (*.d)|*.d";
  const wxString home = wxString::FromUTF8(qvtest::TestHome());
  // Two calls, two answers: the first picks a file with filter index 3, the fourth pair of the
  // wildcard (*.d), the second is a Cancel.
  prompts.choices = {{TempPath("chosen.d"), 3}, {"", 0}};
  // Values no chooser would give, so that an output written by mistake shows up; both are set
  // again before the cancelled call.
  wxString path = "unchanged";
  int filter = -1;
  ASSERT_TRUE(prompts.ChooseOpenFile(Parent(), "Open Data File", wildcard, home, "chosen.d", path, filter));
  EXPECT_EQ(path, TempPath("chosen.d"));
  EXPECT_EQ(filter, 3);
  // An ASSERT, since the next line indexes the first record and a missing one would be read out of
  // bounds.
  ASSERT_EQ(prompts.choosers.size(), 1u);
  const auto& open = prompts.choosers[0];
  EXPECT_EQ(open.title, "Open Data File");
  EXPECT_EQ(open.wildcard, wildcard);
  EXPECT_EQ(open.folder, home);
  EXPECT_EQ(open.file, "chosen.d");
  // Only the four listed flags are compared: open and must-exist have to be set, save and multiple
  // have to be missing, and other style bits are free to change.
  EXPECT_EQ(open.style & (wxFD_OPEN | wxFD_SAVE | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST),
            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  EXPECT_EQ(open.parent, frame);
  path = "unchanged";
  filter = -1;
  EXPECT_FALSE(prompts.ChooseOpenFile(Parent(), "Open Data File", wildcard, "", "", path, filter));
  EXPECT_EQ(path, "unchanged") << "a cancelled chooser leaves the path alone";
  EXPECT_EQ(filter, -1);
}

TEST_F(DataPromptsTest, SaveChooserAsksBeforeOverwritingAndStartsWithoutName) {
  const wxString home = wxString::FromUTF8(qvtest::TestHome());
  prompts.choices = {{TempPath("new.tov"), 0}};
  wxString path;
  int filter = 0;
  ASSERT_TRUE(prompts.ChooseSaveFile(Parent(), "Save Data File", "T (*.tov)|*.tov;*.TOV", home, path, filter));
  EXPECT_EQ(path, TempPath("new.tov"));
  ASSERT_EQ(prompts.choosers.size(), 1u);
  const auto& save = prompts.choosers[0];
  EXPECT_EQ(save.title, "Save Data File");
  EXPECT_EQ(save.wildcard, "T (*.tov)|*.tov;*.TOV");
  EXPECT_EQ(save.folder, home);
  EXPECT_EQ(save.file, "");
  // The overwrite question belongs to the chooser itself here; it covers the name as typed, while
  // a name lengthened by an extension needs a question of its own, tested further down.
  EXPECT_EQ(save.style & (wxFD_OPEN | wxFD_SAVE | wxFD_OVERWRITE_PROMPT), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  EXPECT_EQ(save.parent, frame);
}

// The chooser hands back a typed name as it stands; the chosen filter's extension is added to a bare name.
TEST_F(DataPromptsTest, SaveChooserAddsTheFilterExtensionToABareName) {
  // Filter indexes count the pairs from 0: *.tov is 0, *.* is 1, * is 2 and *.txt is 3, so the row
  // with 7 points past the end of the list.
  const wxString wildcard = "T (*.tov)|*.tov;*.TOV|Any (*.*)|*.*|All|*|Text (*.txt)|*.txt";
  // The dot in the folder's name is deliberate: a search for the last dot in the whole path would
  // take "d/new" for an extension and leave "new" without its ".tov".
  const std::string folder = qvtest::TestHome() + "/save.d";
  // The full flag creates missing parent folders and accepts a folder that already exists.
  wxFileName::Mkdir(wxString::FromUTF8(folder), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  const auto in = [&](const std::string& name) {
    return wxString::FromUTF8(folder + "/" + name);
  };
  const struct {
    const char* name;
    const char* typed;
    int filter;
    const char* expected;
  } rows[] = {
      {"bare name in a dotted folder, .tov filter", "new", 0, "new.tov"},
      {"name with the extension", "new.tov", 0, "new.tov"},
      {"upper-case extension kept", "NEW.TOV", 0, "NEW.TOV"},
      {"another extension kept", "new.csv", 0, "new.csv"},
      {"bare name, other filter with an extension", "new", 3, "new.txt"},
      {"filter *.* adds nothing", "new", 1, "new"},
      {"filter * adds nothing", "new", 2, "new"},
      {"filter beyond the list adds nothing", "new", 7, "new"},
      {"a dotted name of a hidden file is no extension", ".notes", 0, ".notes.tov"},
  };
  for (const auto& row : rows) {
    // Assigning replaces the whole list, so each row starts with exactly one answer, whatever the
    // row before left.
    prompts.choices = {{in(row.typed), row.filter}};
    wxString path;
    int filter = 0;
    EXPECT_TRUE(prompts.ChooseSaveFile(Parent(), "Save Data File", wildcard, "", path, filter)) << row.name;
    EXPECT_EQ(path, in(row.expected)) << row.name;
  }
}

// The chooser asked about the bare name only: replacing the file of the longer name is asked before it is
// chosen, and No goes back to the chooser.
TEST_F(DataPromptsTest, SaveChooserAsksBeforeTheAddedExtensionReplacesAFile) {
  // This file must exist through all the rows and the cancelled case below. A Yes only returns the
  // path and writes nothing, so the file is still there for the next question.
  const wxString existing = TempPath("kept.tov");
  {
    // The write mode creates the file, and the inner block closes it before a chooser looks for
    // it.
    wxFile file(existing, wxFile::write);
    ASSERT_TRUE(file.IsOpened());
  }
  const struct {
    const char* name;
    int answer;                              // to the box
    std::vector<std::string> expectedPaths;  // in the order the chooser's answers were taken
    const char* expected;
  } rows[] = {
      {"yes replaces it", wxID_YES, {"kept"}, "kept.tov"},
      {"no asks for another name", wxID_NO, {"kept", "other"}, "other.tov"},
  };
  for (const auto& row : rows) {
    // The number of records is compared per row, so those of the row before have to go first.
    prompts.choosers.clear();
    prompts.choices.clear();
    // In the "no" row "kept" becomes kept.tov, which exists, so the box comes up; No reopens the
    // chooser, "other" becomes other.tov, which does not exist, and is returned without a second
    // box. One script step is therefore enough for either row.
    for (const std::string& typed : row.expectedPaths) prompts.choices.push_back({TempPath(typed), 0});
    cModalScript script;
    script.Then([&](wxDialog& dialog) -> int {
      auto* box = dynamic_cast<wxMessageDialog*>(&dialog);
      EXPECT_NE(box, nullptr) << row.name;
      if (!box) return wxID_CANCEL;
      EXPECT_EQ(box->GetCaption(), "Save Data File") << row.name;
      EXPECT_EQ(box->GetMessage(), "kept.tov already exists.\nDo you want to replace it?") << row.name;
      EXPECT_EQ(box->GetParent(), frame) << row.name;
      return row.answer;
    });
    wxString path;
    int filter = 0;
    EXPECT_TRUE(prompts.ChooseSaveFile(Parent(), "Save Data File", "T (*.tov)|*.tov;*.TOV", "", path, filter))
        << row.name;
    EXPECT_EQ(path, TempPath(row.expected)) << row.name;
    // One chooser per typed name: Yes ends after the first, No opens exactly one more.
    EXPECT_EQ(prompts.choosers.size(), row.expectedPaths.size()) << row.name;
    EXPECT_TRUE(prompts.choices.empty()) << row.name;
  }
  // Cancelled after a No: nothing is chosen.
  prompts.choices = {{TempPath("kept"), 0}, {"", 0}};
  cModalScript script;
  // The No sends the call back to the chooser, which takes the second entry, the empty path, as
  // Cancel; the path must then keep its old text instead of the refused "kept.tov".
  script.Answer(wxID_NO);
  wxString path = "unchanged";
  int filter = 0;
  EXPECT_FALSE(prompts.ChooseSaveFile(Parent(), "Save Data File", "T (*.tov)|*.tov;*.TOV", "", path, filter));
  EXPECT_EQ(path, "unchanged");
}

TEST_F(DataPromptsTest, FolderChooserHasNoDefaultFolder) {
  const wxString home = wxString::FromUTF8(qvtest::TestHome());
  // The second number of each entry is a filter index, which has no meaning here because
  // ChooseFolder has no filter to return.
  prompts.choices = {{home, 0}, {"", 0}};
  wxString folder;
  ASSERT_TRUE(prompts.ChooseFolder(Parent(), "Select Record File Directory", folder));
  EXPECT_EQ(folder, home);
  ASSERT_EQ(prompts.choosers.size(), 1u);
  EXPECT_EQ(prompts.choosers[0].title, "Select Record File Directory");
  EXPECT_EQ(prompts.choosers[0].folder, "");
  EXPECT_EQ(prompts.choosers[0].parent, frame);
  folder = "unchanged";
  EXPECT_FALSE(prompts.ChooseFolder(Parent(), "Select Record File Directory", folder));
  EXPECT_EQ(folder, "unchanged");
}

// The real choosers run modally; an OK that brings no path back is no choice.
TEST_F(DataPromptsTest, RealChoosersTakeCancelAndAnEmptyOkAsNoChoice) {
  cGuiDataPrompts real;
  for (const int pressed : {wxID_CANCEL, wxID_OK}) {
    cModalScript script;
    // One answer for each of the three choosers below; the script is made anew for each button, so
    // its list of seen titles starts empty.
    script.Answer(pressed).Answer(pressed).Answer(pressed);
    wxString path = "unchanged";
    int filter = -1;
    EXPECT_FALSE(real.ChooseOpenFile(Parent(), "Open Data File", "A (*.a)|*.a", "", "", path, filter)) << pressed;
    EXPECT_FALSE(real.ChooseSaveFile(Parent(), "Save Data File", "A (*.a)|*.a", "", path, filter)) << pressed;
    EXPECT_FALSE(real.ChooseFolder(Parent(), "Select Record File Directory", path)) << pressed;
    EXPECT_EQ(path, "unchanged") << pressed;
    EXPECT_EQ(filter, -1) << pressed;
    // The titles in call order show that each chooser was really run, and that a false result did
    // not come from a call that gave up before opening one.
    EXPECT_EQ(script.Seen(),
              (std::vector<std::string>{"Open Data File", "Save Data File", "Select Record File Directory"}));
  }
}

// Finds the bar among the application's top-level windows, since cLoadProgress does not hand it
// out. It gives the first one or null and passes on no ownership, so a test should have one bar
// open at a time.
wxProgressDialog* OpenBar() {
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* bar = dynamic_cast<wxProgressDialog*>(window)) return bar;
  return nullptr;
}

TEST_F(DataPromptsTest, LoadBarIsModalWithoutAbortAndClosesWithItsObject) {
  // The returned object owns the bar's lifetime: the bar is there as soon as the call returns with
  // these test prompts, and goes when the object does.
  std::unique_ptr<cLoadProgress> progress = prompts.OpenProgress(Parent(), "Loading TOV data");
  wxProgressDialog* bar = OpenBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetTitle(), "Load");
  EXPECT_EQ(bar->GetMessage(), "Loading TOV data");
  EXPECT_EQ(bar->GetRange(), 100);
  EXPECT_EQ(bar->GetParent(), frame);
  EXPECT_TRUE(bar->IsShown());
  EXPECT_EQ(bar->FindWindow(wxID_CANCEL), nullptr) << "no abort button";
  EXPECT_FALSE(frame->IsEnabled()) << "the rest of the application waits";
  progress->Update(40);
  EXPECT_EQ(bar->GetValue(), 40);
  // 250 is held to the range's end of 100, which also counts as the end of the load and hides the
  // bar, although its object still lives.
  progress->Update(250);  // the range's end, not beyond it
  EXPECT_EQ(bar->GetValue(), 100);
  EXPECT_FALSE(bar->IsShown()) << "hidden at its end";
  // From here `bar` must not be used any more, so the next check searches the windows again.
  // Closing the bar also has to enable the frame, or the application would stay locked after a
  // load.
  progress.reset();
  EXPECT_EQ(OpenBar(), nullptr);
  EXPECT_TRUE(frame->IsEnabled());
}

// A step right after the one shown is left out, the end never.
TEST_F(DataPromptsTest, LoadBarShowsAFewStepsASecondAndItsEnd) {
  std::unique_ptr<cLoadProgress> progress = prompts.OpenProgress(Parent(), "Loading TOV data");
  progress->Update(10);
  EXPECT_EQ(OpenBar()->GetValue(), 10);
  // 11 and 12 come at once after 10 was shown, so both are skipped and the bar still reads 10; the
  // 100 that follows just as quickly is shown because it is the end.
  progress->Update(11);
  progress->Update(12);
  EXPECT_EQ(OpenBar()->GetValue(), 10);
  progress->Update(100);
  EXPECT_EQ(OpenBar()->GetValue(), 100);
}

// The program's own prompts: a load that ends within the delay never opens the bar, a longer one opens it
// at its next step after the delay.
TEST_F(DataPromptsTest, LoadBarOpensOnlyOnceTheLoadHasRunForItsDelay) {
  // Shortens the delay to 60 ms so that the test can wait it out; the quick load above it keeps
  // the program's own delay, which only has to be longer than two immediate calls.
  class cShortDelay : public cGuiDataPrompts {
   protected:
    std::chrono::milliseconds LoadBarDelay() const override { return std::chrono::milliseconds(60); }
  };
  {
    cGuiDataPrompts real;
    std::unique_ptr<cLoadProgress> quick = real.OpenProgress(Parent(), "Loading TOV data");
    quick->Update(50);
    // Even the final step does not open a bar that was not up yet, or a quick load would flash
    // one.
    quick->Update(100);
    EXPECT_EQ(OpenBar(), nullptr) << "a quick load";
  }
  cShortDelay delayed;
  std::unique_ptr<cLoadProgress> progress = delayed.OpenProgress(Parent(), "Loading TOV data");
  progress->Update(10);
  EXPECT_EQ(OpenBar(), nullptr) << "within the delay";
  // 80 ms is past the delay of 60 ms. Sleeping alone opens nothing, as the check for the delay is
  // made in Update: the bar first appears with the step to 20.
  wxMilliSleep(80);
  progress->Update(20);
  ASSERT_NE(OpenBar(), nullptr);
  EXPECT_EQ(OpenBar()->GetValue(), 20);
  EXPECT_EQ(OpenBar()->GetMessage(), "Loading TOV data");
  EXPECT_FALSE(frame->IsEnabled()) << "the rest of the application waits";
  // The step that opened the bar counts as shown, so 21 right after it is left out and the bar
  // stays at 20.
  progress->Update(21);
  EXPECT_EQ(OpenBar()->GetValue(), 20) << "a step right after the one shown";
  progress->Update(100);
  EXPECT_EQ(OpenBar()->GetValue(), 100);
  progress.reset();
  EXPECT_EQ(OpenBar(), nullptr);
  EXPECT_TRUE(frame->IsEnabled());
}

TEST_F(DataPromptsTest, LoadBarWithoutParent) {
  std::unique_ptr<cLoadProgress> progress = prompts.OpenProgress(nullptr, "Loading TOV Data");
  ASSERT_NE(OpenBar(), nullptr);
  EXPECT_EQ(OpenBar()->GetParent(), nullptr);
  // A value below the range is held to 0, the counterpart of 250 becoming 100.
  progress->Update(-3);
  EXPECT_EQ(OpenBar()->GetValue(), 0);
}

TEST_F(DataPromptsTest, MergeDialogOpensOnOneMinute) {
  cMergeDialog dialog(frame);
  EXPECT_EQ(dialog.GetTitle(), "Max. time distance");
  EXPECT_TRUE(dialog.HasFlag(wxCAPTION) && dialog.HasFlag(wxCLOSE_BOX));
  const struct {
    const char* label;
    int ms;
    // clang-format off
  } expected[] = {{"1 second", 1000},  {"10 seconds", 10000}, {"30 seconds", 30000},
                  {"1 minute", 60000}, {"5 minutes", 300000}};
  // clang-format on
  ASSERT_EQ(std::size(expected), size_t(kMergeChoiceCount));
  // The buttons and kMergeChoices share one index, so a choice moved in one but not in the other
  // fails here. Index 3, one minute, is the one selected at the start.
  for (int i = 0; i < kMergeChoiceCount; ++i) {
    EXPECT_EQ(dialog.ChoiceButton(i)->GetLabel(), expected[i].label) << i;
    EXPECT_EQ(kMergeChoices[i].ms, expected[i].ms) << expected[i].label;
    EXPECT_EQ(dialog.ChoiceButton(i)->GetValue(), i == 3) << expected[i].label;
    // wxRB_GROUP starts a new group and the buttons after it join in; set on a later button as
    // well, it would split the group and allow two selections at once.
    EXPECT_EQ(dialog.ChoiceButton(i)->HasFlag(wxRB_GROUP), i == 0) << "one group: " << expected[i].label;
  }
  EXPECT_EQ(dialog.DistanceMs(), 60000);
  EXPECT_NE(dialog.FindWindow(wxID_OK), nullptr);
  EXPECT_NE(dialog.FindWindow(wxID_CANCEL), nullptr);
  bool textFound = false;
  // The question is looked for two levels down, in the children of the dialog's direct children,
  // because it sits inside the frame and not on the dialog itself.
  for (wxWindow* child : dialog.GetChildren())
    for (wxWindow* inner : child->GetChildren())
      if (auto* text = dynamic_cast<wxStaticText*>(inner))
        textFound |= text->GetLabel() ==
                     "Please choose the maximum timedistance\nin which measures should have the same measure number:";
  EXPECT_TRUE(textFound) << "the question stands in the frame";
}

// The dialog runs modally for real; the user's choice and button come from the dialog's own loop.
TEST_F(DataPromptsTest, MergeDialogGivesTheChosenDistanceFromItsModalLoop) {
  const struct {
    const char* name;
    int choice;  // -1 leaves the selection as it opens
    int button;
    int expected;
  } rows[] = {
      // clang-format off
      {"OK at once", -1, wxID_OK, 60000},     {"1 second", 0, wxID_OK, 1000},
      {"10 seconds", 1, wxID_OK, 10000},      {"30 seconds", 2, wxID_OK, 30000},
      {"5 minutes", 4, wxID_OK, 300000},      {"cancel", 4, wxID_CANCEL, 0},
      // clang-format on
  };
  for (const auto& row : rows) {
    cModalScript script;
    // The step comes before the dialog is shown, so it cannot click yet: it leaves the click with
    // WhenModal, to be done once the modal loop runs, and returns kShowIt to let that loop start.
    script.Then([&](wxDialog& dialog) -> int {
      EXPECT_EQ(dialog.GetParent(), frame) << row.name;
      qvtest::WhenModal(dialog, [&](wxDialog& running) {
        // The cast holds because ChooseMergeDistance opens a cMergeDialog. A choice of -1 skips
        // the selection, so OK returns the preselected 60000.
        if (row.choice >= 0) static_cast<cMergeDialog&>(running).ChoiceButton(row.choice)->SetValue(true);
        qvtest::Click(running, row.button);
      });
      return cModalScript::kShowIt;
    });
    // The cancel row selects five minutes first and still expects 0: the result 0 means no merge,
    // whatever was selected.
    EXPECT_EQ(prompts.ChooseMergeDistance(Parent()), row.expected) << row.name;
  }
}

// The whole road of a merge: the data object asks through the real dialog, which runs modally and is
// confirmed as it opens; the merge is armed with one minute.
TEST_F(DataPromptsTest, MergeConfirmedAtOnceArmsOneMinute) {
  cGuiDataPrompts real;
  datatest::cFakeLoadDevices devices;
  cDataTimer timer;
  // A local file below the test's home keeps the settings apart from the user's own. It is
  // declared before `data`, which gets its address, and so outlives it.
  wxFileConfig config("", "", qvtest::TestHome() + "/merge.ini", "", wxCONFIG_USE_LOCAL_FILE);
  cWinData data(real, devices, timer, &config);
  cModalScript script;
  script.Then([&](wxDialog& dialog) -> int {
    EXPECT_EQ(dialog.GetTitle(), "Max. time distance");
    qvtest::WhenModal(dialog, [](wxDialog& running) { qvtest::Click(running, wxID_OK); });
    return cModalScript::kShowIt;
  });
  ASSERT_TRUE(data.MergeMeasures(Parent()));
  EXPECT_EQ(data.Mode(), 2);
  EXPECT_EQ(data.MergeDistance(), 60000);
  EXPECT_TRUE(data.ChartStartNeeded());
}

// A dialog that nobody ends must fail the test, not hang it.
TEST_F(DataPromptsTest, UnattendedModalDialogFailsInsteadOfHanging) {
  cMergeDialog dialog(frame);
  // Starts with an id the dialog is not expected to return, so that the final check proves
  // ShowModal came back and gave wxID_CANCEL.
  int result = wxID_NONE;
  const auto showUnattended = [&] {
    // A second guard with a time-out of 200 ms, living only inside the lambda; the fixture's guard
    // stays in place around it.
    qvtest::cModalGuard shortGuard(200);
    result = dialog.ShowModal();
  };
  // The macro catches the guard's failure and demands exactly one with this text, so the expected
  // failure does not fail the test, while a guard that stays silent does.
  EXPECT_NONFATAL_FAILURE(showUnattended(), "still open after the time-out");
  EXPECT_EQ(result, wxID_CANCEL);
}

}  // namespace dataprompts_guitest
