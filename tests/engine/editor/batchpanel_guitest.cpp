// A batch page on the display with a real engine: the buttons in every engine state, a program typed into a
// new page run, paused, continued, stepped and aborted, the clock question, what reaches the console and the
// editor marks, the comment and log records it posts, saving and the questions before closing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/config.h>
#include <wx/file.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "core/busfakes.h"
#include "core/commands.h"
#include "core/globaltimer.h"
#include "core/varcommand.h"
#include "data/sync.h"
#include "engine/editor/batchpanel.h"
#include "engine/editor/console.h"
#include "engine/editor/sourcepanel.h"
#include "engine/run/batchengine.h"
#include "support/testsupport.h"
#include "engine/commands/objectcommands.h"
#include "engine/macrotemplates.h"
#include "tests/engine/run/gatedcompiler.h"
#include "ui/support/modaltest.h"
#include "ui/viewfield.h"

namespace batchpanel_guitest {

// "Test.Wait" waits for a global value that never comes, "Test.Fail" fails its statement; every other
// object command is accepted and does nothing.
class TestCommands : public cObjectCommands {
 public:
  // Accepting every object command lets a program that uses one get past the check and start.
  int32_t Check(cBatchEngine&, const wxString&, const wxString&, cCommandNode&) override {
    return cBatchCommandHandler::accepted;
  }
  void Execute(cBatchEngine& engine, const wxString& nameSpace, const wxString& command, cCommandNode& node) override {
    if (nameSpace != "Test") return;
    if (command == "Wait") engine.WaitForGlobal("never", false);
    // Clearing the parent is how this handler reports failure; the "failed" row of the button test
    // sees the state Failed after one tick.
    if (command == "Fail") node.parent = nullptr;
  }
};

// Compiles every text; gives the warnings set and counts its compiles.
class WarningCompiler : public cLoggerCompiler {
 public:
  // The counter goes up when a compiler is made, not when Compile() runs. The reference is not
  // kept, so only the caller's variable has to live as long as the constructor call.
  WarningCompiler(std::vector<cLineWarning> warnings, int& compiles) : warnings(std::move(warnings)) { ++compiles; }
  // A result of 0 together with an error line of -1 stands for a text without errors, which leaves
  // the warnings as the only outcome.
  int Compile() override { return 0; }
  int ErrorLine() const override { return -1; }
  wxString ErrorText() const override { return wxString(); }
  size_t InstructionCount() const override { return 1; }
  size_t StringCount() const override { return 0; }
  std::vector<cLineWarning> Warnings() const override { return warnings; }
  std::vector<wxString> Listing() const override { return {}; }
  std::vector<wxString> UploadCommands() const override { return {}; }
  std::vector<cLineWarning> warnings;
};

// Pages live in a notebook on a real window, while the tests drive the engine by hand through
// Tick(). The helpers act on "page", the one made last; earlier pages stay in the notebook.
class BatchPanelTest : public bustest::BusTest {
 protected:
  BatchPanelTest() {
    cGlobalTimerHelper::SetClock([]() -> std::int64_t { return 0; });
    // Like the global timer, the stopwatch stands at 0, so time read from these clocks does not
    // move during a test.
    cBatchEngine::SetStopwatchClock([] { return int64_t{0}; });
    // The engine class gets a pointer to a member of this fixture, which the destructor must
    // withdraw before that member goes.
    cBatchEngine::InstallObjectCommands(&commands);
    window = new wxFrame(nullptr, wxID_ANY, "batch");
    notebook = new wxNotebook(window, wxID_ANY);
    window->SetClientSize(900, 600);
    window->Show();
  }
  ~BatchPanelTest() override {
    // The pages and their engines go first, with idle rounds to carry out the deferred deletion.
    // Only then are the command handler and the clocks they may still use taken away.
    window->Destroy();
    for (int i = 0; i < 3; ++i) wxTheApp->ProcessIdle();
    cBatchEngine::InstallObjectCommands(nullptr);
    cBatchEngine::SetStopwatchClock(nullptr);
    cGlobalTimerHelper::SetClock(nullptr);
  }

  cBatchPanel& NewPage(const wxString& name = wxString(), const wxString& path = wxString()) {
    page = new cBatchPanel(notebook, nullptr, name, path);
    // The notebook owns the page from here on, and the last argument selects it.
    notebook->AddPage(page, "page", true);
    window->Layout();
    return *page;
  }
  // A new page with the program typed into its editor.
  cBatchPanel& Typed(const char* program) {
    NewPage();
    // The text is added after the page was built, so it differs from the saved text and the page
    // counts as changed, unless the program is empty.
    page->Source()->AddText(program);
    return *page;
  }
  void Click(wxButton* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    // The click is handled before this returns, so its effect can be checked at once. Sending it
    // to the handler does not ask whether the button is enabled; a test that cares must check that
    // itself.
    button->GetEventHandler()->ProcessEvent(click);
  }
  void Menu(int id, bool checked = false) {
    wxCommandEvent choice(wxEVT_MENU, id);
    // The integer of a menu event is what IsChecked() reads, so this makes the choice look like
    // switching a check item on or off.
    choice.SetInt(checked ? 1 : 0);
    page->ProcessWindowEvent(choice);
  }
  // Calls the engine's tick directly instead of waiting for a timer, so a test decides how far a
  // program gets. A page without an engine is passed over.
  void Tick(int times = 1) {
    for (int i = 0; i < times; ++i)
      if (page->Engine()) page->Engine()->OnFastTick();
  }
  eEngineState State() const { return page->Engine()->GetState(); }
  // "Run+ Stop- Step- OE-": label, then + for enabled, - for disabled; OE the options and edit buttons.
  std::string Buttons() const {
    auto mark = [](wxButton* b) { return std::string(b->IsEnabled() ? "+" : "-"); };
    // The edit button is expected to go with the options button. Where the two differ, the added
    // text makes any comparison with a table entry fail and names the cause.
    return page->RunButton()->GetLabel().utf8_string() + mark(page->RunButton()) + " " +
           page->StopButton()->GetLabel().utf8_string() + mark(page->StopButton()) + " Step" +
           mark(page->StepButton()) + " OE" + mark(page->OptionsButton()) +
           (page->EditButton()->IsEnabled() == page->OptionsButton()->IsEnabled() ? "" : " (edit differs)");
  }
  std::vector<std::string> ConsoleLines() const {
    std::vector<std::string> lines;
    // The kind comes first as a number: printed text and warnings show up as "0 ...", line errors
    // as "1 ...".
    for (const cConsole::cLine& line : page->Console()->Lines())
      lines.push_back(std::to_string(line.kind) + " " + line.text.utf8_string());
    return lines;
  }
  std::vector<int> Marked(int marker) const {
    std::vector<int> lines;
    for (int line = 0; line < page->Source()->GetLineCount(); ++line)
      if (page->Source()->MarkerGet(line) & (1 << marker)) lines.push_back(line);
    return lines;
  }
  // Sets the variable in the store itself, without posting a command.
  void SetClock(int on) { store.Update(cVarCommand(ch_Status, "C", on, -1)); }
  // Runs the event loop until done holds; false when ten seconds went by first.
  static bool RunEventsUntil(const std::function<bool()>& done) {
    // This is the real clock, not one of those set to 0 by the fixture, so the wait does run out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before any event is handled, so a result already there costs no
    // wait.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // Handles the waiting events, timers included; the short sleep after it keeps the loop from
      // using up the processor.
      wxYield();
      wxMilliSleep(2);
    }
    return true;
  }

  TestCommands commands;
  wxFrame* window;
  wxNotebook* notebook;
  // Owned by the notebook. After a test has closed the page this pointer is no longer valid, so
  // such tests ask a wxWeakRef instead.
  cBatchPanel* page = nullptr;
};

TEST_F(BatchPanelTest, TheButtonsFollowTheEngineStateInEveryState) {
  struct Row {
    const char* name;
    const char* program;  // typed into a new page; null: a page for a file that does not exist
    // Applied in this order: run clicks, then ticks, then stop clicks. The "paused" row clicks run
    // once, ticks once and clicks stop once, which gives Paused with the labels "Continue" and
    // "Abort".
    int clicksOnRun, ticks, clicksOnStop;
    eEngineState state;
    const char* buttons;
  };
  // clang-format off
  const Row rows[] = {
      {"idle",            "print \"a\"",            0, 0, 0, eEngineState::Idle,          "Run+ Stop- Step+ OE+"},
      {"running",         "do\nprint \"a\"\nuntil 0", 1, 1, 0, eEngineState::Running,       "Run- Stop+ Step- OE-"},
      {"paused",          "do\nprint \"a\"\nuntil 0", 1, 1, 1, eEngineState::Paused,        "Continue+ Abort+ Step+ OE-"},
      {"delaying",        "delay 100\nprint \"a\"",  1, 1, 0, eEngineState::Delaying,      "Run- Stop+ Step+ OE-"},
      {"paused in delay", "delay 100\nprint \"a\"",  1, 1, 1, eEngineState::PausedInDelay, "Continue+ Abort+ Step+ OE-"},
      {"failed",          "Test.Fail",             1, 1, 0, eEngineState::Failed,        "Run- Abort+ Step- OE-"},
      {"waiting",         "Test.Wait",             1, 1, 0, eEngineState::Waiting,       "Run- Abort+ Step- OE-"},
      {"load failed",     nullptr,                 0, 0, 0, eEngineState::LoadFailed,    "Run- Abort+ Step- OE-"},
  };
  // clang-format on
  for (const Row& row : rows) {
    if (row.program)
      Typed(row.program);
    else
      NewPage("missing.qvb", wxString::FromUTF8(qvtest::TestHome()) + "/no/such/missing.qvb");
    // The row for the missing file has no clicks and no ticks: building the page alone leads to
    // LoadFailed.
    for (int i = 0; i < row.clicksOnRun; ++i) Click(page->RunButton());
    Tick(row.ticks);
    for (int i = 0; i < row.clicksOnStop; ++i) Click(page->StopButton());
    ASSERT_EQ(State(), row.state) << row.name;
    EXPECT_EQ(Buttons(), row.buttons) << row.name;
    // The text can be edited in the idle state only, also after a failure.
    EXPECT_EQ(page->Source()->GetReadOnly(), row.state != eEngineState::Idle) << row.name;
    // Whatever the state, the stop button leads back to idle: a pause first where the program runs.
    for (int i = 0; i < 2 && State() != eEngineState::Idle && page->StopButton()->IsEnabled(); ++i)
      Click(page->StopButton());
    // Two clicks are the limit: a running program is paused by the first and aborted by the
    // second, a paused one needs just one, and an idle one none.
    EXPECT_EQ(State(), eEngineState::Idle) << row.name;
    EXPECT_EQ(Buttons(), "Run+ Stop- Step+ OE+") << row.name;
  }
}

TEST_F(BatchPanelTest, ATypedProgramRunsPausesContinuesStepsAndAborts) {
  qvtest::cModalGuard guard;
  Typed("$n = 0\ndo\n$n = $n + 1\nif $n > 3\nprint \"more\"\nendif\nuntil 0\n");
  page->Console()->AddLine("old", 0);
  Click(page->RunButton());
  EXPECT_EQ(State(), eEngineState::Running);
  EXPECT_TRUE(ConsoleLines().empty()) << "a start from idle clears the console";
  EXPECT_EQ(page->Source()->GetLineIndentation(2), 2) << "and re-indents";
  EXPECT_EQ(page->Source()->GetLineIndentation(4), 4);
  EXPECT_EQ(page->Engine()->GetSourceLines()[4], "    print \"more\"") << "the engine has the re-indented text";
  // Enough ticks for the loop to get past its third pass, so that "more" has been printed.
  Tick(40);
  ASSERT_FALSE(ConsoleLines().empty());
  EXPECT_EQ(ConsoleLines().back(), "0 more");
  EXPECT_TRUE(page->Source()->GetReadOnly());

  Click(page->StopButton());
  EXPECT_EQ(State(), eEngineState::Paused);
  const int pausedAt = page->Engine()->GetCurrentLine();
  // The engine's current line counts from 1 and the marker lines from 0, hence the difference of
  // one.
  EXPECT_EQ(Marked(cBatchSourcePanel::kCurrentMarker), (std::vector<int>{pausedAt - 1}));
  // Continuing neither asks the clock question nor takes the editor's text again.
  SetClock(1);
  // The engine's copy of the source is emptied on purpose. If continuing took over the editor's
  // text as a start does, the lines would be back in the check below.
  page->Engine()->SetSourceLines(wxArrayString());
  Click(page->RunButton());
  EXPECT_EQ(State(), eEngineState::Running);
  EXPECT_TRUE(page->Engine()->GetSourceLines().empty());
  Click(page->StopButton());

  // A step leaves the engine paused again, one place further, and the marker moves along with it.
  Click(page->StepButton());
  EXPECT_EQ(State(), eEngineState::Paused);
  EXPECT_NE(page->Engine()->GetCurrentLine(), pausedAt) << "a step moves on";
  EXPECT_EQ(Marked(cBatchSourcePanel::kCurrentMarker), (std::vector<int>{page->Engine()->GetCurrentLine() - 1}));

  // From Paused one click aborts. Idle again, the page loses its line marker and can be edited.
  Click(page->StopButton());
  EXPECT_EQ(State(), eEngineState::Idle);
  EXPECT_TRUE(Marked(cBatchSourcePanel::kCurrentMarker).empty());
  EXPECT_FALSE(page->Source()->GetReadOnly());
}

TEST_F(BatchPanelTest, TheRepetitiveClockAsksBeforeAStartUnlessTheProgramPermitsIt) {
  struct Row {
    const char* name;
    int clock;
    const char* program;
    int answer;  // 0: no question expected
    eEngineState state;
  };
  // clang-format off
  const Row rows[] = {
      {"clock off",                  0, "if 1\nprint \"a\"\nendif",                 0,          eEngineState::Running},
      {"permitted at the line start", 1, "Batch.PermitClock\nprint \"a\"",          0,          eEngineState::Running},
      {"after blanks and a TAB",      1, "if 1\n \tBatch.PermitClock\nendif",        0,          eEngineState::Running},
      {"not at the line start",       1, "print \"a\" // Batch.PermitClock",       wxID_OK,     eEngineState::Running},
      {"no permit, OK",               1, "if 1\nprint \"a\"\nendif",                 wxID_OK,     eEngineState::Running},
      {"no permit, Cancel",           1, "if 1\nprint \"a\"\nendif",                 wxID_CANCEL, eEngineState::Idle},
  };
  // clang-format on
  for (const Row& row : rows) {
    // Every row types into a page of its own, so no text or engine state is carried over from the
    // row before.
    SetClock(row.clock);
    Typed(row.program);
    qvtest::cModalScript script;
    // The step refers to "row" by reference. That holds, because the dialog opens and is answered
    // inside the click below.
    if (row.answer != 0)
      script.Then([&](wxDialog& dialog) {
        EXPECT_EQ(qvtest::DialogTitle(dialog), "Clock is running");
        auto* box = dynamic_cast<wxMessageDialog*>(&dialog);
        EXPECT_TRUE(box && box->GetMessage().StartsWith("Are you sure that you want to start\nthe batch"));
        return row.answer;
      });
    Click(page->RunButton());
    EXPECT_EQ(State(), row.state) << row.name;
    if (row.state == eEngineState::Idle) {
      // The program holds an "if" whose body would be indented by a start. Finding it unchanged
      // shows that the question comes before the re-indenting.
      EXPECT_EQ(page->Source()->GetText(), row.program) << "a refused start leaves the text as it was";
      EXPECT_TRUE(page->Engine()->GetSourceLines().empty()) << "and gives the engine nothing";
    }
  }
}

TEST_F(BatchPanelTest, LineMessagesAndWarningsReachTheConsoleWithTheirMarks) {
  Typed("print \"a\"\nprint (\n");
  Click(page->RunButton());
  EXPECT_EQ(State(), eEngineState::Idle);
  ASSERT_FALSE(ConsoleLines().empty());
  EXPECT_EQ(ConsoleLines().back().substr(0, 9), "1 Line 2:") << ConsoleLines().back();
  EXPECT_EQ(Marked(cBatchSourcePanel::kErrorMarker), (std::vector<int>{1}));

  int compiles = 0;
  // The factory ignores the text it is given and always hands out the same two warnings.
  page->Engine()->SetLoggerCompilerFactory([&](const wxString&) {
    return std::make_unique<WarningCompiler>(std::vector<cLineWarning>{{1, "first"}, {2, "second"}}, compiles);
  });
  page->Source()->SetText("print \"a\"\nprint \"b\"\n");
  Menu(batchpage::idCheckSarnDA, true);
  // The compiler is made during the menu call itself; its outcome comes back later through the
  // event loop, which is why the next check has to wait.
  EXPECT_EQ(compiles, 1);
  EXPECT_TRUE(RunEventsUntil([&] { return ConsoleLines().size() >= 2; })) << "the check's outcome came back";
  // These two lines are all there is: the error line of the refused start is gone.
  EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{"0 Line 1: Warning: first", "0 Line 2: Warning: second"}));
  EXPECT_EQ(Marked(cBatchSourcePanel::kWarningMarker), (std::vector<int>{0, 1}));
  Menu(batchpage::idCheckSarnDA, false);
  EXPECT_EQ(compiles, 1) << "switching the check off compiles nothing";

  page->Console()->Clear();
  page->Engine()->SetLoggerCompilerFactory([&](const wxString&) {
    return std::make_unique<WarningCompiler>(std::vector<cLineWarning>{}, compiles);
  });
  page->Engine()->LoggerCompile();
  cBatchEvent empty{cEngineEvent::warningsChanged, wxString()};
  // The event is handed to the page directly, so the empty list is handled here and now rather
  // than in a later round of the event loop.
  page->OnBatchEvent(empty);
  EXPECT_TRUE(ConsoleLines().empty()) << "an empty warning list writes nothing";
}

// The check of "Check Sarn-DA compatibility" compiles beside the GUI thread: the window goes on answering while
// it runs (here the event loop itself lets the compile end), and its error is shown and marked once it is back.
// Switched off before then, the check shows nothing.
TEST_F(BatchPanelTest, TheLoggerCheckRunsWhileTheWindowGoesOnAnswering) {
  Typed("print \"a\"\nprint \"b\"\nprint \"c\"\n");
  {
    // The compile is held until the gate opens. The compiler refers to the gate, so the gate must
    // outlive it.
    enginetest::cCompileGate gate;
    page->Engine()->SetLoggerCompilerFactory(
        [&](const wxString&) { return std::make_unique<enginetest::cGatedCompiler>(gate, 2); });
    // A compile on the GUI thread would hold the loop, and with it this timer and the gate.
    wxTimer opener;
    opener.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { gate.Open(); });
    // The timer can fire only while the event loop runs, so the gate stays shut until the wait
    // below handles events.
    opener.StartOnce(20);
    Menu(batchpage::idCheckSarnDA, true);
    // The menu call has returned and the gate is still shut, so the check is under way without
    // having held up the caller.
    EXPECT_TRUE(ConsoleLines().empty()) << "nothing is shown while the check runs";
    ASSERT_TRUE(RunEventsUntil([&] { return !ConsoleLines().empty(); }));
    EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{"1 Line 2: check 1"}));
    EXPECT_EQ(Marked(cBatchSourcePanel::kErrorMarker), (std::vector<int>{1}));
  }
  Menu(batchpage::idCheckSarnDA, false);
  page->Console()->Clear();
  enginetest::cCompileGate gate;
  page->Engine()->SetLoggerCompilerFactory(
      [&](const wxString&) { return std::make_unique<enginetest::cGatedCompiler>(gate, 3); });
  Menu(batchpage::idCheckSarnDA, true);
  // The check is switched off while its compile still waits at the gate, so the result can only
  // come too late.
  Menu(batchpage::idCheckSarnDA, false);
  gate.Open();
  // First the compile has to be over, then the yields deliver whatever it may have sent. Checked
  // any earlier, an empty console would prove nothing.
  ASSERT_TRUE(gate.WaitGone(1));
  for (int i = 0; i < 5; ++i) wxYield();
  EXPECT_TRUE(ConsoleLines().empty());
  // The mark set by the first check is gone as well.
  EXPECT_TRUE(Marked(cBatchSourcePanel::kErrorMarker).empty());
}

TEST_F(BatchPanelTest, CommentsAndLogLinesArePostedAsRecords) {
  std::vector<std::string> records;
  auto& data = Make("data", {ch_DataDelivery});
  // Called for each command on the data channel; deliveries that hold no cSync are left out.
  data.action = [&](cBaseCommand* command) {
    auto* delivery = dynamic_cast<cDataDeliveryCommand*>(command);
    const auto* sync = delivery ? dynamic_cast<const cSync*>(delivery->Entry()) : nullptr;
    // The time is not compared exactly. A value at or below the bound adds " no time" and fails
    // the test, so a record stamped with the fixture's clock of 0 would be noticed.
    if (sync)
      records.push_back(std::to_string(sync->GetTypeCode()) + " [" + sync->GetDescription().utf8_string() + "] [" +
                        sync->GetText().utf8_string() + "]" + (sync->GetTime() > 1'700'000'000'000 ? "" : " no time"));
  };
  Typed("comment \"seen\"\nlog \"kept\"\n");
  Click(page->RunButton());
  Tick(4);
  // The text of "comment" goes into the description and that of "log" into the text field, with a
  // different type code for each.
  EXPECT_EQ(records, (std::vector<std::string>{"11 [seen] []", "10 [] [kept]"}));
}

TEST_F(BatchPanelTest, TheExportHasTheTextTheEngineLastGot) {
  int compiles = 0;
  Typed("print \"old\"\n");
  // The start hands "old" to the engine; the two stops, pause and abort, bring it back to idle.
  Click(page->RunButton());
  Click(page->StopButton());
  Click(page->StopButton());
  page->Engine()->SetLoggerCompilerFactory([&](const wxString&) {
    return std::make_unique<WarningCompiler>(std::vector<cLineWarning>{}, compiles);
  });
  // This changes the editor only. With no start in between, the engine still holds "old", and that
  // is what the export must write.
  page->Source()->SetText("print \"new\"\n");
  const std::string path = qvtest::TestHome() + "/export.qvcb";
  qvtest::cModalScript script;
  script.Then([&](wxDialog& dialog) {
    auto* files = dynamic_cast<wxFileDialog*>(&dialog);
    EXPECT_TRUE(files && files->GetWildcard() == "*.qvcb");
    if (files) files->SetPath(wxString::FromUTF8(path));
    return static_cast<int>(wxID_OK);
  });
  Menu(batchpage::idExport);
  EXPECT_EQ(script.Seen(), (std::vector<std::string>{"Export Batch"}));
  wxString written;
  ASSERT_TRUE(wxFile(wxString::FromUTF8(path)).ReadAll(&written));
  EXPECT_TRUE(written.Contains("old"));
  EXPECT_FALSE(written.Contains("new"));
}

TEST_F(BatchPanelTest, ZoomGoesFiveStepsAtATime) {
  NewPage();
  Menu(batchpage::idZoomIn);
  EXPECT_EQ(page->Source()->GetZoom(), 5);
  Menu(batchpage::idZoomOut);
  Menu(batchpage::idZoomOut);
  // From 5 the two steps out go through 0 to -5, so the zoom may also fall below the normal size.
  EXPECT_EQ(page->Source()->GetZoom(), -5);
}

TEST_F(BatchPanelTest, TheDelayFieldShowsTheTimeLeft) {
  Typed("delay 100\n");
  Click(page->RunButton());
  // The delay statement is carried out by a tick, not by the click, so the field has something to
  // show only after this.
  Tick();
  EXPECT_FALSE(page->DelayField()->GetText().empty());
}

// Closing: the questions of a changed page, a failed save that keeps the text unsaved, and the running
// question.
class BatchPanelClose : public BatchPanelTest {
 protected:
  // Answers the save dialog with a path, or cancels it when path is empty.
  static qvtest::cModalScript::cStep SaveTo(std::string path) {
    // The path is captured by copy, because the step runs when the dialog opens, long after this
    // function has returned.
    return [path](wxDialog& dialog) {
      auto* files = dynamic_cast<wxFileDialog*>(&dialog);
      EXPECT_NE(files, nullptr);
      // An empty path cancels before the file types are looked at, so only a real save checks
      // them.
      if (!files || path.empty()) return static_cast<int>(wxID_CANCEL);
      EXPECT_EQ(files->GetWildcard(), "Quorvantel-3 Batch File|*.qvb|Text File|*.txt");
      files->SetPath(wxString::FromUTF8(path));
      return static_cast<int>(wxID_OK);
    };
  }
  std::string Folder() const { return qvtest::TestHome(); }
};

TEST_F(BatchPanelClose, ANewUneditedPageClosesWithoutAQuestion) {
  qvtest::cModalGuard guard;
  NewPage();
  EXPECT_TRUE(page->SavedText().empty());
  // The weak reference turns null when the page is deleted, whereas the fixture's pointer would
  // keep its old value.
  wxWeakRef<cBatchPanel> alive(page);
  Click(dynamic_cast<wxButton*>(page->FindWindow(batchpage::idClose)));
  // The page may be deleted in idle processing only, so it gets a few rounds before the check.
  for (int i = 0; i < 3; ++i) wxTheApp->ProcessIdle();
  EXPECT_FALSE(alive) << "the engine's closing takes the page with it";
}

TEST_F(BatchPanelClose, YesThenACancelledSaveAsksAgainAndNoCloses) {
  Typed("print \"a\"");
  qvtest::cModalScript script;
  script.Then([](wxDialog& dialog) {
    auto* box = dynamic_cast<wxMessageDialog*>(&dialog);
    EXPECT_TRUE(box && box->GetMessage() == "The batch new.qvb has been changed.\nDo you want so save before closing it?");
    return static_cast<int>(wxID_YES);
  });
  // The cancelled save does not count as an answer: the question comes back, and No then lets the
  // page close without saving.
  script.Then(SaveTo("")).Answer(wxID_NO);
  EXPECT_TRUE(page->QueryClose());
  EXPECT_EQ(script.Seen(), (std::vector<std::string>{"Close Batch", "Save current batch file", "Close Batch"}));
}

TEST_F(BatchPanelClose, AFailedSaveKeepsTheTextUnsavedAndAsksAgain) {
  // A folder where the file should be cannot be written over, by whoever runs the test.
  const std::string blocked = Folder() + "/blocked.qvb";
  ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(blocked)));
  Typed("print \"a\"");
  qvtest::cModalScript script;
  // Yes, then a path that cannot be written, then Cancel at the repeated question, which makes
  // QueryClose() return false.
  script.Answer(wxID_YES).Then(SaveTo(blocked)).Answer(wxID_CANCEL);
  EXPECT_FALSE(page->QueryClose());
  EXPECT_TRUE(page->SavedText().empty());
  // The question, the save dialog and the question again; any further dialog would break this
  // count.
  EXPECT_EQ(script.Seen().size(), 3u);
}

TEST_F(BatchPanelClose, SavingWritesTheFileClearsTheConsoleAndKeepsTheFolder) {
  const std::string path = Folder() + "/saved.qvb";
  Typed("print \"a\"");
  page->Console()->AddLine("before", 0);
  qvtest::cModalScript script;
  script.Then(SaveTo(path));
  EXPECT_TRUE(page->SaveAs());
  EXPECT_TRUE(wxFileName::FileExists(wxString::FromUTF8(path)));
  // Saving takes over the editor's text as the saved text. QueryClose() at the end of the test
  // asks nothing because the two are now equal.
  EXPECT_EQ(page->SavedText(), "print \"a\"");
  EXPECT_EQ(page->Engine()->GetFileName(), "saved.qvb");
  EXPECT_TRUE(ConsoleLines().empty());
  // Only the folder is remembered, without the file name.
  EXPECT_EQ(wxConfigBase::Get()->Read(batchpage::kFolderKey, ""), wxString::FromUTF8(Folder()));
  EXPECT_TRUE(page->QueryClose()) << "nothing unsaved is left";
}

TEST_F(BatchPanelClose, ARunningPageAsksFirstAndNoKeepsIt) {
  Typed("do\nuntil 0");
  Click(page->RunButton());
  wxWeakRef<cBatchPanel> alive(page);
  {
    qvtest::cModalScript script;
    script.Then([](wxDialog& dialog) {
      auto* box = dynamic_cast<wxMessageDialog*>(&dialog);
      EXPECT_TRUE(box && box->GetMessage() == "The batch is currently running.\nAre you sure you want to close?");
      return static_cast<int>(wxID_NO);
    });
    Click(dynamic_cast<wxButton*>(page->FindWindow(batchpage::idClose)));
    // One dialog only: No to the running question ends the matter before the changed text comes
    // up.
    EXPECT_EQ(script.Seen(), (std::vector<std::string>{"Close Batch"}));
  }
  // Gives a deletion that was wrongly queued the chance to happen; without these rounds the page
  // would seem to be kept in any case.
  for (int i = 0; i < 3; ++i) wxTheApp->ProcessIdle();
  ASSERT_TRUE(alive);
  EXPECT_EQ(State(), eEngineState::Running);
  qvtest::cModalScript script;
  // This time the running question gets Yes, so the second one follows, about saving the changed
  // text.
  script.Answer(wxID_YES).Answer(wxID_NO);
  Click(dynamic_cast<wxButton*>(page->FindWindow(batchpage::idClose)));
  for (int i = 0; i < 3; ++i) wxTheApp->ProcessIdle();
  EXPECT_FALSE(alive);
}

// A program's tab window is a page of the notebook that holds its editor page, and goes with the program.
TEST_F(BatchPanelTest, TabWindowsOfAProgramArePagesBesideItsEditor) {
  // Replaces the fixture's handler, which accepts the Window commands but does nothing with them,
  // so that the tab is really made.
  InstallObjectCommands();
  // The endless loop at the end keeps the program running, as its tab goes away once the program
  // is stopped.
  Typed("Window.CreateTab\nWindow.CreateLabel \"hello\"\nWindow.Show\n$n = 0\ndo\n$n = $n + 1\nuntil 0\n");
  Click(page->RunButton());
  Tick(5);
  ASSERT_EQ(notebook->GetPageCount(), 2u);
  EXPECT_EQ(notebook->GetPageText(1), "UI");
  // The new tab comes to the front, but the editor page keeps index 0.
  EXPECT_EQ(notebook->GetSelection(), 1);
  // Two clicks, first to pause and then to abort; the tab is checked only once the engine is idle.
  Click(page->StopButton());
  Click(page->StopButton());
  EXPECT_EQ(State(), eEngineState::Idle);
  EXPECT_EQ(notebook->GetPageCount(), 1u) << "stopping the program removes its page";
  // Puts the fixture's own handler back in place of the one this test installed.
  cBatchEngine::InstallObjectCommands(&commands);
}

// The page's template items insert the shared table's texts; its recorder writes into this page's editor.
TEST_F(BatchPanelTest, TemplatesAndTheRecorderWriteIntoThePagesEditor) {
  // Starts from an empty editor, so any text found later was inserted by the template or the
  // recorder.
  Typed("");
  Menu(315);
  EXPECT_NE(page->Source()->GetText().Find("wait $S = 0"), wxNOT_FOUND) << page->Source()->GetText();
  Menu(cMacroRecorder::idRecordMacro, true);
  ASSERT_TRUE(page->IsRecording());
  EXPECT_TRUE(page->EditMenu().IsChecked(cMacroRecorder::idRecordMacro));
  // The command is posted by a processor that knows nothing of the page, so the text can reach the
  // editor only by way of the bus and the recorder.
  cCommandProcessor poster;
  poster.PostCommand(std::make_unique<cStringCommand>(ch_RecordMacro, "Chart.Autoscale"));
  EXPECT_NE(page->Source()->GetText().Find("Chart.Autoscale"), wxNOT_FOUND) << page->Source()->GetText();
  Menu(cMacroRecorder::idRecordMacro, false);
  EXPECT_FALSE(page->IsRecording());
}

}  // namespace batchpanel_guitest
