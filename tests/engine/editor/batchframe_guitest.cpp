// The batch editor frame on the display: the start-up batch and its safety check, "BatchRunning" as request
// and as report, the close query over the pages, and window tabs that are no batch pages.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include "core/busfakes.h"
#include "core/commands.h"
#include "core/globaltimer.h"
#include "core/tools/novalue.h"
#include "core/varcommand.h"
#include "engine/editor/batchframe.h"
#include "engine/editor/batchpanel.h"
#include "engine/editor/sourcepanel.h"
#include "engine/run/batchengine.h"
#include "support/testsupport.h"
#include "ui/support/modaltest.h"

namespace batchframe_guitest {

// The condition of the loop never comes true, so a page started with this program stays busy until
// something stops it.
constexpr const char* kEndless = "do\nuntil 0\n";

// Each test gets a main window with the batch frame inside it, a status and a warning subscriber,
// and "app" as the sender of requests. What the subscribers receive lands as text lines in "log",
// which the helpers below read and trim.
class BatchFrameTest : public bustest::BusTest {
 protected:
  BatchFrameTest() {
    // The global timer reads 0 throughout a test; the destructor takes this clock away again.
    cGlobalTimerHelper::SetClock([]() -> std::int64_t { return 0; });
    window = new wxFrame(nullptr, wxID_ANY, "main");
    batch = new cBatchFrame(window);
    window->SetClientSize(900, 600);
    window->Show();
    Make("status", {ch_Status});
    Make("warnings", {}, cc_Warning);
    app = &Make("app", {}, cc_None, false);
    // Whatever building the frame and the subscribers has posted is dropped, so a test sees only
    // its own traffic.
    log.clear();
  }
  ~BatchFrameTest() override {
    window->Destroy();
    // Destroy() on a top-level window only queues it, and the deletion happens in idle processing.
    // Without these rounds the frame would live on into the next test.
    for (int i = 0; i < 3; ++i) wxTheApp->ProcessIdle();
    cGlobalTimerHelper::SetClock(nullptr);
  }

  // A batch file with the permissions given, in a folder with its own.
  std::string WriteBatch(const std::string& folderName, const std::string& fileName, const char* program,
                         mode_t fileMode = 0644, mode_t folderMode = 0755) {
    const std::string folder = qvtest::TestHome() + "/" + folderName;
    wxFileName::Mkdir(wxString::FromUTF8(folder), 0755, wxPATH_MKDIR_FULL);
    const std::string path = folder + "/" + fileName;
    wxFFile file(wxString::FromUTF8(path), "w");
    file.Write(program);
    // The file is closed before its mode is set. The mode has to be set by chmod, because the
    // umask cuts the mode of a newly created file: with a umask of 022 a wanted 0664 would end up
    // as 0644, and the group-writable case would test nothing.
    file.Close();
    ::chmod(path.c_str(), fileMode);
    ::chmod(folder.c_str(), folderMode);
    return path;
  }
  void PostPlain(const std::string& text) { app->PostCommand(std::make_unique<cCommand>(ch_Unknown, wxString::FromUTF8(text))); }
  // The request itself reaches the status subscriber too; only the frame's answer stays in the log.
  void PostRunning(int value) {
    app->PostCommand(std::make_unique<cVarCommand>(ch_Status, "BatchRunning", value, -1));
    // Only the first matching line is removed. If the frame answers with the same value, its own
    // line comes second and stays: after PostRunning(0) with batches running, one "BatchRunning=0"
    // is left. When no line matches, nothing is erased.
    const auto request = std::find(log.begin(), log.end(), "status Variable 10 BatchRunning=" + std::to_string(value));
    if (request != log.end()) log.erase(request);
  }
  // Null for a tab that is no batch page. The tests use the result unchecked, so the index must be
  // that of a batch page.
  cBatchPanel* Page(size_t index) const { return dynamic_cast<cBatchPanel*>(batch->Notebook()->GetPage(index)); }
  // A new page (the frame's own button) with a program, left idle.
  cBatchPanel* NewPage(const char* program) {
    wxCommandEvent click(wxEVT_BUTTON, batchframe::idNewBatch);
    batch->ProcessWindowEvent(click);
    // The button appends its page, so the new one is the last tab, even behind a window tab at
    // index 0.
    cBatchPanel* page = Page(batch->Notebook()->GetPageCount() - 1);
    page->Source()->SetText(program);
    return page;
  }
  // Returns the lines about BatchRunning and warnings, then empties the whole log. Each call
  // therefore covers just the time since the call before, and a second call in a row returns
  // nothing.
  std::vector<std::string> Posted() {
    std::vector<std::string> posted;
    for (const std::string& line : log)
      if (line.find("BatchRunning") != std::string::npos || line.find("Warning") != std::string::npos)
        posted.push_back(line);
    log.clear();
    return posted;
  }
  static eEngineState State(cBatchPanel* page) { return page->Engine()->GetState(); }

  // The batch frame is a child of this window and goes with it, so the destructor destroys only
  // the window.
  wxFrame* window;
  cBatchFrame* batch;
  bustest::RecordingProcessor* app;
};

TEST_F(BatchFrameTest, TheStartUpBatchOpensForTheWholePathAndRuns) {
  // Blanks in both folder and file name show that all text after the first word is the path; a cut
  // at the next blank would end at ".../my".
  const std::string path = WriteBatch("my batches", "start up.qvb", kEndless);
  PostPlain("BatchAutoStart " + path);
  ASSERT_EQ(batch->Notebook()->GetPageCount(), 1u);
  EXPECT_EQ(batch->Notebook()->GetPageText(0), "start up.qvb");
  EXPECT_EQ(Page(0)->Engine()->GetFilePath(), wxString::FromUTF8(path));
  EXPECT_EQ(State(Page(0)), eEngineState::Running);
  // No request was posted here, so this line is the frame's own report of the start.
  EXPECT_EQ(Posted(), (std::vector<std::string>{"status Variable 10 BatchRunning=1"}));
}

TEST_F(BatchFrameTest, AStartUpBatchThatOthersMayWriteOrWithoutPathIsNotRun) {
  struct Row {
    const char* name;
    std::string command;
    bool warned;
  };
  // The files are written while the table is built, so all of them exist before the first command
  // goes out. In the "world" row the file itself is 0644 and only its folder is open to others,
  // which is enough for a refusal. The last row shows that the first word must match whole, not
  // just begin with "BatchAutoStart".
  const Row rows[] = {
      {"no path", "BatchAutoStart", false},
      {"an empty path", "BatchAutoStart ", false},
      {"a group-writable file", "BatchAutoStart " + WriteBatch("group", "a.qvb", kEndless, 0664), true},
      {"a world-writable folder", "BatchAutoStart " + WriteBatch("world", "a.qvb", kEndless, 0644, 0777), true},
      {"a missing file", "BatchAutoStart " + qvtest::TestHome() + "/none.qvb", true},
      {"another first word", "BatchAutoStarter " + WriteBatch("fine", "a.qvb", kEndless), false},
  };
  for (const Row& row : rows) {
    PostPlain(row.command);
    EXPECT_EQ(batch->Notebook()->GetPageCount(), 0u) << row.name;
    // Reading the log also clears it, so a warning of one row cannot count for the next.
    const std::vector<std::string> posted = Posted();
    EXPECT_EQ(posted.size(), row.warned ? 1u : 0u) << row.name;
    // A failed EXPECT does not end the test, so the list is checked again before its first entry
    // is read.
    if (row.warned && !posted.empty()) {
      EXPECT_TRUE(posted[0].find("a.qvb") != std::string::npos || posted[0].find("none.qvb") != std::string::npos)
          << "the warning names the file: " << posted[0];
    }
  }
}

TEST_F(BatchFrameTest, AStartRequestRunsOnlyTheFirstTab) {
  cBatchPanel* first = NewPage(kEndless);
  cBatchPanel* second = NewPage(kEndless);
  // The second tab is selected to show that the request goes by tab order and not by selection.
  batch->Notebook()->SetSelection(1);
  log.clear();
  PostRunning(1);
  EXPECT_EQ(State(first), eEngineState::Running);
  EXPECT_EQ(State(second), eEngineState::Idle);
  EXPECT_TRUE(Posted().empty()) << "the request already said 1";
  // A second batch started while one runs changes nothing that is posted.
  second->Run();
  EXPECT_TRUE(Posted().empty());
  // A stop request pauses the running batches and leaves the others.
  cBatchPanel* idle = NewPage(kEndless);
  PostRunning(0);
  EXPECT_EQ(State(first), eEngineState::Paused);
  EXPECT_EQ(State(second), eEngineState::Paused);
  EXPECT_EQ(State(idle), eEngineState::Idle);
  // Two batches were paused but only one report is posted: the frame speaks once, when none runs
  // any more.
  EXPECT_EQ(Posted(), (std::vector<std::string>{"status Variable 10 BatchRunning=0"}));
}

TEST_F(BatchFrameTest, AStartRequestWithoutPagesAsksForAFile) {
  {
    // The block ends this script before the second one below is set up.
    qvtest::cModalScript script;
    script.Answer(wxID_CANCEL);
    PostRunning(1);
    EXPECT_EQ(script.Seen(), (std::vector<std::string>{"Choose a batch file"}));
  }
  EXPECT_EQ(batch->Notebook()->GetPageCount(), 0u);
  // The request had announced 1 to the status subscriber; with the dialog cancelled the frame
  // posts 0 to put that right.
  EXPECT_EQ(Posted(), (std::vector<std::string>{"status Variable 10 BatchRunning=0"})) << "nothing started";

  const std::string path = WriteBatch("chosen", "run me.qvb", kEndless);
  qvtest::cModalScript script;
  script.Then([&](wxDialog& dialog) {
    auto* files = dynamic_cast<wxFileDialog*>(&dialog);
    EXPECT_TRUE(files && files->GetDirectory().empty()) << "no folder is taken from the configuration";
    if (files) files->SetPath(wxString::FromUTF8(path));
    return static_cast<int>(wxID_OK);
  });
  PostRunning(1);
  ASSERT_EQ(batch->Notebook()->GetPageCount(), 1u);
  EXPECT_EQ(batch->Notebook()->GetPageText(0), "run me.qvb");
  EXPECT_EQ(State(Page(0)), eEngineState::Running);
  EXPECT_TRUE(Posted().empty()) << "the request already said 1";
}

TEST_F(BatchFrameTest, ABatchRunningWithoutValueAsksNothing) {
  qvtest::cModalScript noDialog;
  // No value is neither 1 nor 0, so it must not open the file dialog that a start without pages
  // opens.
  PostRunning(NO_VALUE);
  EXPECT_EQ(batch->Notebook()->GetPageCount(), 0u);
  EXPECT_TRUE(noDialog.Seen().empty());
}

TEST_F(BatchFrameTest, TheCloseQueryStopsAtTheFirstRefusal) {
  NewPage("print \"a\"");
  NewPage("print \"b\"");
  qvtest::cModalScript script;
  // One answer is enough, because the refusal on the first page ends the round.
  script.Answer(wxID_CANCEL);
  EXPECT_FALSE(batch->QueryCloseAll());
  EXPECT_EQ(script.Seen().size(), 1u) << "the second page is not asked";
}

TEST_F(BatchFrameTest, WindowTabsAreNeitherAskedNorCounted) {
  // The plain panel is added first and takes index 0, the place where a start request looks.
  auto* tab = new wxPanel(batch->Notebook());
  batch->Notebook()->AddPage(tab, "program window");
  cBatchPanel* page = NewPage(kEndless);
  log.clear();
  PostRunning(1);
  EXPECT_EQ(State(page), eEngineState::Idle) << "the first tab is no batch page";
  EXPECT_EQ(Posted(), (std::vector<std::string>{"status Variable 10 BatchRunning=0"})) << "nothing started";
  qvtest::cModalGuard guard;
  // The page was never saved, so an empty editor leaves nothing to ask about, and the query has to
  // pass over the plain panel as well.
  page->Source()->SetText(wxString());
  EXPECT_TRUE(batch->QueryCloseAll());
}

TEST_F(BatchFrameTest, ANewPageIsTitledNewUntilSaved) {
  cBatchPanel* page = NewPage("print \"a\"");
  EXPECT_EQ(batch->Notebook()->GetPageText(0), batchframe::kNewTitle);
  const std::string path = qvtest::TestHome() + "/renamed.qvb";
  qvtest::cModalScript script;
  script.Then([&](wxDialog& dialog) {
    if (auto* files = dynamic_cast<wxFileDialog*>(&dialog)) files->SetPath(wxString::FromUTF8(path));
    return static_cast<int>(wxID_OK);
  });
  EXPECT_TRUE(page->SaveAs());
  // The title is the last part of the path chosen in the dialog.
  EXPECT_EQ(batch->Notebook()->GetPageText(0), "renamed.qvb");
}

TEST_F(BatchFrameTest, AClosedPageLeavesTheNotebookAndTheCount) {
  cBatchPanel* page = NewPage(kEndless);
  page->Run();
  EXPECT_EQ(Posted(), (std::vector<std::string>{"status Variable 10 BatchRunning=1"}));
  qvtest::cModalScript script;
  // Yes to closing a running batch, then No to saving its changed text.
  script.Answer(wxID_YES).Answer(wxID_NO);
  wxCommandEvent click(wxEVT_BUTTON, batchpage::idClose);
  click.SetEventObject(page);
  page->ProcessWindowEvent(click);
  // The page is deleted in idle processing, so the notebook is checked only after these rounds.
  for (int i = 0; i < 3; ++i) wxTheApp->ProcessIdle();
  EXPECT_EQ(batch->Notebook()->GetPageCount(), 0u);
  EXPECT_EQ(Posted(), (std::vector<std::string>{"status Variable 10 BatchRunning=0"}));
}

}  // namespace batchframe_guitest
