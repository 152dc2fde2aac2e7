// Closing the main and the teaching window over a real data object: the batch pages' refusal, the
// unsaved-data question in real boxes, the record-file folder, the teardown of what the window owns, and
// what the program's end then does with the autosave and record files.
#include "app/closehandling.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/frame.h>

#include "app/appdata.h"
#include "data/onlinemeasure.h"
#include "tests/devices/support/testdevices.h"
#include "tests/support/testsupport.h"
#include "tests/ui/support/modaltest.h"
#include "tests/ui/support/testprompts.h"

namespace fs = std::filesystem;

namespace closehandling_guitest {

using qvtest::cModalScript;

// Feeds hand-made close events to the close handlers and checks what is left: the veto, the
// windows, the order of the hook calls, the config key and the data files. The main window goes
// through cMainCloseHandling with hooks that note their names, the teaching window through
// CloseTeachingWindow with the answer set here. The last test calls FinishDataFiles directly to
// see which files outlive the program. Rows share one data object and an exit state, so both are
// put back between them.
class cFakeQuestions : public cCloseQuestions {
 public:
  bool ConfirmTeachingExit(wxWindow* parent) override {
    asked.push_back(parent);
    return answer;
  }
  bool answer = true;
  std::vector<wxWindow*> asked;
};

// Destroy() leaves a top-level window to the idle time, which these tests do not reach before they look.
bool Destroyed(wxWindow* window) { return wxPendingDelete.Member(window) || window->IsBeingDeleted(); }

class CloseHandlingTest : public qvtest::DeviceFixture {
 protected:
  CloseHandlingTest()
      : folder(fs::path(qvtest::TestHome()) / "close"),
        config(new wxFileConfig("qvtest", "", qvtest::TestHome() + "/close.ini", "", wxCONFIG_USE_LOCAL_FILE)),
        app(*collection, config.get(), &prompts) {
    fs::create_directories(folder / "records");
    ResetExitState();
    frame = new wxFrame(nullptr, wxID_ANY, "main");
    frame->Show();
  }
  ~CloseHandlingTest() override {
    // A test may have closed the frame already, and Destroy() is only for one still alive. The
    // idle pass then deletes pending windows while the data object and the config, which are
    // members, still exist.
    if (!Destroyed(frame)) frame->Destroy();
    wxTheApp->ProcessIdle();
    ResetExitState();
    fs::remove_all(folder);
  }
  void MakeModified() {
    Change([&] { app.Data().InsertEntry(new cOnlineMeasure(1614861005000, 2, 3, 1, 100, 235), false); });
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(app.Data().Entries().IsModified());
  }
  // The hooks, each noting its name when it runs.
  cCloseHooks RecordingHooks(bool batchAgrees) {
    cCloseHooks hooks;
    // When this returns false the close must stop before the later hooks, which shows as a list
    // holding only this name.
    hooks.batchPagesAgree = [this, batchAgrees] {
      calls.push_back("batch pages");
      return batchAgrees;
    };
    hooks.saveGeometry = [this] { calls.push_back("geometry"); };
    hooks.deleteTrayIcon = [this] { calls.push_back("tray icon"); };
    hooks.deletePluginManager = [this] { calls.push_back("plug-in manager"); };
    hooks.deleteRemoteListener = [this] { calls.push_back("remote listener"); };
    return hooks;
  }
  // The default tells a deleted key from one still holding the "kept" that the tests write
  // beforehand.
  wxString RecordKey() { return config->Read("RecordFileDirectory", "(none)"); }
  static cModalScript::cStep Box(const std::string& caption, int answer) {
    // Captures by copy, because the step runs when the box opens, after Box has returned.
    return [=](wxDialog& dialog) -> int {
      EXPECT_EQ(qvtest::DialogTitle(dialog), caption);
      return answer;
    };
  }

  qvtest::cModalGuard guard;
  fs::path folder;
  // Declared ahead of app, as prompts is: app is built with pointers to both, and members are made
  // in this order and destroyed in reverse.
  std::unique_ptr<wxFileConfig> config;
  qvtest::cTestGuiPrompts prompts;
  cAppData app;
  wxFrame* frame;
  std::vector<std::string> calls;
};

const std::vector<std::string> kTearDown = {"tray icon", "plug-in manager", "remote listener"};

TEST_F(CloseHandlingTest, MainWindowCloseCases) {
  struct Case {
    const char* name;
    bool teaching;
    bool batchAgrees;
    bool modified;
    bool recording;
    bool canVeto;
    std::vector<int> exitAnswers;   // the "Exit" boxes in turn
    std::vector<wxString> saveAs;   // the save chooser's answers, "" cancels
    bool vetoed;
    bool destroyed;
    std::vector<std::string> calls;
    bool recordKeyIsFolder;  // else deleted ("(none)"), or untouched ("kept") when not destroyed
    bool hidden = false;     // during the device search, or in the tray
  };
  const wxString saved = wxString((folder / "saved.tov").string());
  // The hooks of a completed close. They are compared by position, so the geometry has to be saved
  // before anything is torn down.
  std::vector<std::string> full = {"batch pages", "geometry"};
  full.insert(full.end(), kTearDown.begin(), kTearDown.end());
  const Case cases[] = {
      {"nothing unsaved, no record file", false, true, false, false, true, {}, {}, false, true, full, false},
      {"No closes without saving", false, true, true, false, true, {wxID_NO}, {}, false, true, full, false},
      {"Yes, cancelled save, asked again, Cancel", false, true, true, false, true, {wxID_YES, wxID_CANCEL}, {""},
       true, false, {"batch pages"}, false},
      {"Yes and saved", false, true, true, false, true, {wxID_YES}, {saved}, false, true, full, false},
      {"a running record file is stopped and kept", false, true, false, true, true, {}, {}, false, true, full, true},
      {"a batch page refuses", false, false, true, false, true, {}, {}, true, false, {"batch pages"}, false},
      {"a refusal that cannot veto", false, false, true, false, false, {}, {}, false, false, {"batch pages"}, false},
      {"teaching mode only hides", true, true, true, true, true, {}, {}, false, false, {}, false},
      {"a hidden window refuses unasked", false, true, true, false, true, {}, {}, true, false, {}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    config->Write("RecordFileDirectory", "kept");
    if (c.modified) MakeModified();
    if (c.recording) {
      ASSERT_TRUE(app.Data().StartRecordFile(frame, wxString((folder / "records").string())));
    }
    for (const wxString& path : c.saveAs) prompts.choices.push_back({path, 0});
    {
      cModalScript script;
      // One box per answer, in turn. With Yes, Cancel and an empty save path, the first box leads
      // to the save chooser, its cancelling brings the second box, and that one vetoes the close.
      for (int answer : c.exitAnswers) script.Then(Box("Exit", answer));
      cMainCloseHandling closing(*frame, app, c.teaching, RecordingHooks(c.batchAgrees));
      if (c.hidden) frame->Hide();
      wxCloseEvent event(wxEVT_CLOSE_WINDOW, frame->GetId());
      event.SetCanVeto(c.canVeto);
      closing.OnClose(event);
      // A veto and a window that stays are checked apart: a batch refusal that cannot veto leaves
      // GetVeto() false, yet the window is not destroyed.
      EXPECT_EQ(event.GetVeto(), c.vetoed);
    }
    EXPECT_EQ(Destroyed(frame), c.destroyed);
    EXPECT_EQ(frame->IsShown(), !c.destroyed && !c.teaching && !c.hidden);
    EXPECT_EQ(calls, c.calls);
    if (c.recordKeyIsFolder)
      EXPECT_EQ(RecordKey(), wxString((folder / "records").string()));
    else
      EXPECT_EQ(RecordKey(), c.destroyed ? "(none)" : "kept");
    // A running record file must go on after a close that does not end the window, as in teaching
    // mode; ending the window stops it.
    EXPECT_EQ(app.Data().RecordPath().empty(), c.destroyed || !c.recording);
    // The next row starts with a window and data of its own.
    if (c.destroyed) {
      // The idle pass deletes the old window, so frame would point at freed memory if it were not
      // replaced.
      wxTheApp->ProcessIdle();
      frame = new wxFrame(nullptr, wxID_ANY, "main");
    }
    // The teaching and hidden rows leave the frame out of sight.
    frame->Show();
    app.Data().StopRecordFile();
    // Without this, a row that kept its unsaved data would make the next one ask about it too.
    app.Data().Entries().ClearModified();
    ResetExitState();
  }
}

TEST_F(CloseHandlingTest, TeachingCloseAsksThenStopsTheRecordFileAndEndsBoth) {
  wxFrame* teaching = new wxFrame(nullptr, wxID_ANY, "teaching");
  teaching->Show();
  ASSERT_TRUE(app.Data().StartRecordFile(frame, wxString((folder / "records").string())));
  config->Write("RecordFileDirectory", "kept");
  cFakeQuestions questions;
  int geometry = 0;
  questions.answer = false;
  {
    wxCloseEvent event(wxEVT_CLOSE_WINDOW, teaching->GetId());
    event.SetCanVeto(true);
    CloseTeachingWindow(*teaching, *frame, app, questions, [&] { ++geometry; }, event);
    EXPECT_TRUE(event.GetVeto());
    EXPECT_FALSE(Destroyed(teaching));
    EXPECT_FALSE(app.Data().RecordPath().empty());
  }
  questions.answer = true;
  wxCloseEvent event(wxEVT_CLOSE_WINDOW, teaching->GetId());
  CloseTeachingWindow(*teaching, *frame, app, questions, [&] { ++geometry; }, event);
  EXPECT_EQ(questions.asked, (std::vector<wxWindow*>{teaching, teaching}));
  // Two closes but one call: the refused close must not save the geometry.
  EXPECT_EQ(geometry, 1);
  EXPECT_TRUE(app.Data().RecordPath().empty());
  // Unlike the main window's close, this one leaves the key alone although it stops a running
  // record file.
  EXPECT_EQ(RecordKey(), "kept");
  EXPECT_TRUE(Destroyed(teaching));
  EXPECT_TRUE(Destroyed(frame));
}

// The end of the program on each road: what becomes of the pending lines, the record file and the autosave
// file, which is the only copy of unsaved data.
TEST_F(CloseHandlingTest, ExitKeepsTheAutosaveFileWhileItHoldsUnansweredData) {
  // A forced close ends through the exit handler without any question.
  enum eRoad { closedAsked, forceClosed };
  struct Case {
    const char* name;
    eRoad road;
    bool modified;
    bool autosaveKept;
  };
  const Case cases[] = {
      {"a close that asked, unsaved data given up", closedAsked, true, false},
      {"a close with nothing unsaved", closedAsked, false, false},
      {"force close with unsaved data", forceClosed, true, true},
      {"force close with nothing unsaved", forceClosed, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A dismissal left over from a closedAsked row would make the force-close rows lose the
    // autosave file they expect to keep.
    ResetExitState();
    const wxString autosave = wxString((folder / "tovautosave.tov").string());
    app.Data().EnableAutosave(autosave);
    ASSERT_TRUE(app.Data().StartRecordFile(frame, wxString((folder / "records").string())));
    // Taken now, because RecordPath() is empty once the files are finished.
    const wxString record = app.Data().RecordPath();
    // A record whose line is still pending when the program ends.
    Change([&] { app.Data().InsertEntry(new cOnlineMeasure(1614861009000, 2, 3, 1, 100, 236), false); });
    // If no line were still waiting, the checks below would pass even if finishing wrote nothing.
    ASSERT_GT(app.Data().PendingLineCount(), 0);
    // Has to follow the insert, which sets the mark. The pending line stays and must still reach
    // the record file.
    if (!c.modified) app.Data().Entries().ClearModified();
    // Takes the place of the answered question. Force-close rows skip it, and only there, with
    // unsaved data, is the autosave file kept.
    if (c.road == closedAsked) DismissUnsavedData();
    FinishDataFiles(app.Data());
    EXPECT_EQ(app.Data().PendingLineCount(), 0);
    EXPECT_TRUE(app.Data().RecordPath().empty());
    std::ifstream recorded(record.fn_str());
    // The extra parentheses make this a variable; without them the line would declare a function.
    const std::string recordText((std::istreambuf_iterator<char>(recorded)), std::istreambuf_iterator<char>());
    // The value 236 inserted above appears in the file with one decimal, as 23.6.
    EXPECT_NE(recordText.find(";23.6"), std::string::npos) << "the pending line reached the record file: " << recordText;
    EXPECT_EQ(fs::exists(autosave.fn_str().data()), c.autosaveKept);
    if (c.autosaveKept) {
      std::ifstream kept(autosave.fn_str());
      const std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
      EXPECT_NE(text.find(";23.6"), std::string::npos) << "the pending line reached the autosave file";
    }
    // Also removes a file that was rightly kept, so the next row starts without one; where none
    // exists, fs::remove just returns false.
    fs::remove(autosave.fn_str().data());
    app.Data().SetAutosavePath(wxString());
    fs::remove_all(folder / "records");
    fs::create_directories(folder / "records");
  }
}

}  // namespace closehandling_guitest
