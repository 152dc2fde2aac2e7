// The search window over a scripted fake search, a real device collection and a hidden main window: the
// progress log, each of its ends (completed in normal and teaching mode, failed and its three answers, forced
// offline, the offline button, closing), the channel dialog on the search's records, and the process ends
// in a child process.
#include "app/searchframe.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/radiobut.h>

#include <cstdio>
#include <fstream>

#include "app/appdata.h"
#include "app/channeldialog.h"
#include "app/mainframe.h"
#include "app/shellprompts.h"
#include "comm/startupoptions.h"
#include "tests/app/support/fakeplugins.h"
#include "tests/devices/support/testdevices.h"
#include "tests/support/testsupport.h"
#include "tests/ui/support/modaltest.h"

namespace searchframe_guitest {

// Answers of the start-up questions, and what the timer did while each was asked.
class cFakePrompts : public cShellPrompts {
 public:
  bool AskLoadAutosave() override {
    asked.push_back("autosave");
    timerRunning.push_back(TimerRuns());
    return loadAutosave;
  }
  void TellOtherInstance() override { asked.push_back("other instance"); }
  // Answers are taken from the front of retries, one for each question. With none left the answer
  // is endProgram, so an unscripted failure cannot keep a search going.
  cRetry AskRetrySearch(wxWindow* parent) override {
    asked.push_back("retry");
    parents.push_back(parent);
    cRetry answer = retries.empty() ? endProgram : retries.front();
    if (!retries.empty()) retries.erase(retries.begin());
    return answer;
  }
  static bool TimerRuns() { return cGlobalTimerHelper::Instance() && cGlobalTimerHelper::Instance()->IsRunning(); }
  std::vector<std::string> asked;
  std::vector<bool> timerRunning;
  std::vector<wxWindow*> parents;
  std::vector<cRetry> retries;
  bool loadAutosave = false;
};

class SearchFrameTest : public qvtest::DeviceFixture {
 protected:
  // Members are initialised in the order of their declaration, not of this list: prompts and
  // pluginLog are declared before main, so both exist when the main window's constructor gets
  // them.
  SearchFrameTest()
      : config(new wxFileConfig("qvtest", "", qvtest::TestHome() + "/search.ini", "", wxCONFIG_USE_LOCAL_FILE)),
        appData(*collection, config.get()),
        main(new cMainFrame(appData, *collection, prompts,
                            {nullptr, qvtest::FakePluginHost::Maker({{"visible"}}, pluginLog), {}, {}})) {
    main->SetAutosavePath(wxString::FromUTF8(qvtest::TestHome() + "/tovautosave.tov"));
    if (wxFileExists(main->AutosavePath())) wxRemoveFile(main->AutosavePath());
    ends.releaseInstanceChecker = [this] {
      ++released;
    };
    ends.endProcess = [this] {
      ++processEnds;
    };
    StartupOptions::appMode = 1;
    StartupOptions::networkMode = false;
    StartupOptions::autostartBatchFile.clear();
    StartupOptions::otherInstanceRunning = false;
    StartupOptions::suppressAutosavePrompt = false;
  }
  // Destroy() on a top-level window only queues the deletion, and the idle passes in Settle()
  // carry it out. That must happen in this body, because main was built on appData and prompts,
  // which go away after it.
  ~SearchFrameTest() override {
    if (frame) frame->Destroy();
    main->Destroy();
    Settle();
    appData.Data().DeleteAutosaveFile();
    StartupOptions::appMode = 1;
    StartupOptions::autostartBatchFile.clear();
  }
  // Runs the start; the fake search keeps the window as its receiver.
  void Start(std::function<void(cTovSearchInfoReceiver&)> inStarter = {}) {
    auto starter = [this, inStarter](cTovSearchInfoReceiver& r, const wxArrayInt& p, bool c,
                                     const wxArrayString& models) {
      // The starter runs while the window is still being constructed, so frame is not yet assigned
      // here. A test reaches the window through receiver, which is good only as long as the window
      // lives.
      receiver = &r;
      ports = p;
      configMode = c;
      usbModels = models;
      if (inStarter) inStarter(r);
      // The returned function stands for aborting the search. It notes whether the main window was
      // already visible, so a test can check the order of the two steps as well as the number of
      // aborts.
      return std::function<void()>(
          [this] { aborts.push_back(main->IsShown() ? "after the main window" : "before the main window"); });
    };
    wxArrayInt filter;
    filter.Add(300);
    frame = new cTovSearchFrame(*main, *collection, prompts, filter, true, starter, ends);
    window = frame;
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) wxTheApp->ProcessIdle();
  }
  // The window is gone once the window library has deleted it.
  bool WindowGone() {
    Settle();
    // frame is a plain pointer and would dangle; clearing it keeps the destructor from calling
    // Destroy() on a deleted window.
    if (!window) frame = nullptr;
    return !window;
  }
  void WriteCrashFile() { std::ofstream(main->AutosavePath().utf8_string()) << "crash\n"; }

  std::unique_ptr<wxFileConfig> config;
  cAppData appData;
  cFakePrompts prompts;
  qvtest::FakePluginHost::cLog pluginLog = std::make_shared<std::vector<std::string>>();
  cMainFrame* main;
  cTovSearchFrame::cEnds ends;
  cTovSearchFrame* frame = nullptr;
  wxWeakRef<wxFrame> window;
  cTovSearchInfoReceiver* receiver = nullptr;
  wxArrayInt ports;
  bool configMode = false;
  wxArrayString usbModels;
  std::vector<std::string> aborts;
  int released = 0;
  int processEnds = 0;
  qvtest::cModalGuard guard;
};

TEST_F(SearchFrameTest, EightTextsLeaveTheLastFive) {
  Start();
  EXPECT_TRUE(frame->IsShown());
  EXPECT_EQ(ports.size(), 1u);
  EXPECT_TRUE(configMode);
  EXPECT_TRUE(usbModels.empty());
  for (int i = 1; i <= 8; ++i) EXPECT_FALSE(receiver->OnSearchFinished(wxString::Format("text %d", i)));
  const auto texts = frame->ProgressTexts();
  // Index 0 must hold "text 4" and index 4 "text 8": texts 1 to 3 have been pushed out, and the
  // oldest remaining one comes first.
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], wxString::Format("text %d", int(i) + 4));
}

TEST_F(SearchFrameTest, PictureCoversTheWindowByTheLargerRatio) {
  Start();
  // The scale each client size must give with the built-in 640 x 480 background.
  auto paint = [this](wxSize size) {
    frame->SetClientSize(size);
    frame->Refresh();
    for (const qvtest::Deadline settled(200); !settled.Passed();) {
      wxTheApp->Yield(true);
      wxMilliSleep(5);
    }
    // The client size is read back because a window manager may grant another size than the one
    // asked for; the expected scale follows the size the window really got.
    const wxSize client = frame->GetClientSize();
    return std::max(client.x / 640.0, client.y / 480.0);
  };
  // At 2000 x 1000 the ratios are 2000 / 640 = 3.125 and 1000 / 480 = 2.08, so the width's ratio
  // wins and passes the bound of 3.0.
  double want = paint(wxSize(2000, 1000));
  EXPECT_DOUBLE_EQ(cTovSearchFrame::LastScale(), want);
  EXPECT_GT(want, 3.0) << "wide: the width decides";
  // At 1000 x 1600 the ratios are 1.5625 and 3.33, so now the height's ratio is the scale.
  want = paint(wxSize(1000, 1600));
  EXPECT_DOUBLE_EQ(cTovSearchFrame::LastScale(), want);
  EXPECT_GT(want, 3.2) << "tall: the height decides";
}

TEST_F(SearchFrameTest, TeachingModeWithoutNetworkSearchesTheTeachingModels) {
  StartupOptions::appMode = 2;
  Start();
  EXPECT_EQ(usbModels.size(), 4u);
  frame->Destroy();
  frame = nullptr;
  StartupOptions::networkMode = true;
  Start();
  EXPECT_TRUE(usbModels.empty());
  // The destructor puts back appMode and the batch file but not networkMode.
  StartupOptions::networkMode = false;
}

TEST_F(SearchFrameTest, CompletedShowsTheMainWindowAndStartsAutosave) {
  WriteCrashFile();
  StartupOptions::autostartBatchFile = "run.qvb";
  Start();
  EXPECT_FALSE(receiver->OnSearchFinished("COMPLETED"));
  EXPECT_TRUE(main->IsShown());
  EXPECT_EQ(wxTheApp->GetTopWindow(), main);
  EXPECT_EQ(*pluginLog, std::vector<std::string>{"load"}) << "the plug-in menu is built once";
  EXPECT_EQ(prompts.asked, std::vector<std::string>{"autosave"});
  // The timer was still stopped while the question was open and is running once OnSearchFinished()
  // has returned, so it started after the answer.
  EXPECT_EQ(prompts.timerRunning, std::vector<bool>{false});
  ASSERT_TRUE(cGlobalTimerHelper::Instance()->IsRunning());
  EXPECT_EQ(cGlobalTimerHelper::Instance()->GetInterval(), 10);
  EXPECT_EQ(appData.Data().AutosavePath(), main->AutosavePath());
  std::ifstream file(main->AutosavePath().utf8_string());
  std::string first;
  std::getline(file, first);
  EXPECT_NE(first, "crash") << "No replaces the crash's file with the new autosave file";
  EXPECT_EQ(recorder->Lines({0}), std::vector<std::string>{"0 BatchAutoStart run.qvb"});
  EXPECT_EQ(released, 0);
  EXPECT_TRUE(aborts.empty());
  EXPECT_TRUE(WindowGone());
}

TEST_F(SearchFrameTest, CompletedInTeachingModeShowsTheTeachingWindow) {
  StartupOptions::appMode = 2;
  wxFrame* teaching = nullptr;
  // This is set before Start(), which hands ends to the window. The new frame has no parent that
  // would delete it, so the test destroys it at the end.
  ends.makeTeachingWindow = [&](cMainFrame& m) {
    EXPECT_EQ(&m, main);
    teaching = new wxFrame(nullptr, wxID_ANY, "teaching");
    return teaching;
  };
  Start();
  receiver->OnSearchFinished("COMPLETED");
  ASSERT_NE(teaching, nullptr);
  EXPECT_TRUE(teaching->IsShown());
  EXPECT_EQ(wxTheApp->GetTopWindow(), teaching);
  EXPECT_FALSE(main->IsShown());
  EXPECT_TRUE(WindowGone());
  teaching->Destroy();
}

TEST_F(SearchFrameTest, OfflineEnds) {
  struct Row {
    const char* name;
    std::function<void()> end;
    std::vector<std::string> aborts;
  };
  const Row rows[] = {
      {"FAILED, then No",
       [this] {
         // The first FAILED is answered with a retry, so OnSearchFinished() returns true to go on
         // searching; the second is answered with working offline and returns false.
         prompts.retries = {cShellPrompts::retrySearch, cShellPrompts::workOffline};
         prompts.parents.clear();
         EXPECT_TRUE(receiver->OnSearchFinished("FAILED"));
         EXPECT_FALSE(receiver->OnSearchFinished("FAILED"));
         EXPECT_EQ(prompts.parents, (std::vector<wxWindow*>{frame, frame}));
       },
       {}},
      {"FORCEOFFLINE", [this] { EXPECT_FALSE(receiver->OnSearchFinished("FORCEOFFLINE")); }, {}},
      {"Offline-Mode",
       [this] {
         wxWindow* button = frame->FindWindow(cTovSearchFrame::idOfflineMode);
         ASSERT_NE(button, nullptr);
         wxCommandEvent click(wxEVT_BUTTON, cTovSearchFrame::idOfflineMode);
         click.SetEventObject(button);
         button->GetEventHandler()->ProcessEvent(click);
       },
       {"before the main window"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    StartupOptions::appMode = 2;  // the offline ends show the main window even so
    // All rows share one fixture, so the state is put back first; otherwise the second row would
    // find the main window already shown and released already at 1.
    main->Hide();
    released = 0;
    aborts.clear();
    prompts.asked.clear();
    recorder->Clear();
    WriteCrashFile();
    Start();
    r.end();
    EXPECT_TRUE(main->IsShown());
    EXPECT_EQ(wxTheApp->GetTopWindow(), main);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(aborts, r.aborts);
    EXPECT_EQ(collection->Mode(), 1);
    const auto group = recorder->Lines({23});
    EXPECT_NE(std::find(group.begin(), group.end(), "23 Mode=Offline"), group.end());
    // Offline, the crash's file is offered and becomes the autosave path; no new one is made.
    EXPECT_EQ(prompts.asked.back(), "autosave");
    EXPECT_EQ(appData.Data().AutosavePath(), main->AutosavePath());
    EXPECT_TRUE(recorder->Lines({0}).empty());
    EXPECT_TRUE(WindowGone());
    // The next row expects the same path, so one left over here would let its check pass without
    // the window having set it.
    appData.Data().SetAutosavePath(wxString());
  }
}

TEST_F(SearchFrameTest, FailedWhileStartingGoesOfflineOnceTheSearchIsBack) {
  prompts.retries = {cShellPrompts::workOffline};
  // The failure arrives before the starter has returned its abort function, so the window can
  // abort only afterwards. The one recorded entry shows that it does so, after the main window is
  // up.
  Start([this](cTovSearchInfoReceiver& r) {
    EXPECT_FALSE(r.OnSearchFinished("FAILED"));
    EXPECT_TRUE(aborts.empty()) << "the search is not deleted from inside its constructor";
  });
  EXPECT_EQ(aborts, std::vector<std::string>{"after the main window"});
  EXPECT_TRUE(main->IsShown());
  EXPECT_TRUE(WindowGone());
}

TEST_F(SearchFrameTest, CancelAndCloseEndTheProcess) {
  prompts.retries = {cShellPrompts::endProgram};
  Start();
  EXPECT_FALSE(receiver->OnSearchFinished("FAILED"));
  EXPECT_EQ(processEnds, 1);
  frame->Close();
  EXPECT_EQ(processEnds, 2);
  EXPECT_FALSE(main->IsShown());
}

TEST_F(SearchFrameTest, ChannelChoicesReachTheRecords) {
  Start();
  std::vector<cFoundDevice> found(2);
  found[0].id.Set(5, 1, 0);
  found[1].id.Set(13, 1, 0);
  qvtest::cModalScript script;
  // The step runs before the dialog is shown. Returning kShowIt lets the real modal loop run, and
  // WhenModal() makes its edits inside that loop, where the click on OK can end it.
  script.Then([this](wxDialog& dialog) {
    EXPECT_EQ(dialog.GetParent(), frame);
    qvtest::WhenModal(dialog, [](wxDialog& d) {
      auto& channels = dynamic_cast<cTovSearchConfigurationDialog&>(d);
      channels.IgnoreButton(0)->SetValue(true);
      channels.IdField(1)->ChangeValue("7");
      qvtest::Click(d, wxID_OK);
    });
    return qvtest::cModalScript::kShowIt;
  });
  EXPECT_TRUE(receiver->ConfigureFoundDevices(&found));
  EXPECT_TRUE(found[0].ignore);
  EXPECT_TRUE(found[1].changeAddress);
  EXPECT_EQ(found[1].newAddress, 7);
  EXPECT_EQ(processEnds, 0);
}

// The real end: a child process that ends with 0 before any destructor runs.
TEST_F(SearchFrameTest, TheProcessEndsAtOnce) {
  // The threadsafe style starts the test program anew for the child and runs this test up to the
  // death statement, instead of only forking a process in which the window library may already
  // have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ends.endProcess = nullptr;
  // A normal exit() runs the destructors of static objects, and this one would then write to the
  // child's stderr, which the matcher searches. The object is created inside the death statement,
  // so only the child has one.
  struct cNoisyStatic {
    ~cNoisyStatic() { std::fprintf(stderr, "static destructors ran\n"); }
  };
  EXPECT_EXIT(
      {
        static cNoisyStatic noisy;
        Start();
        frame->Close();
      },
      testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("static destructors ran")));
}

}  // namespace searchframe_guitest
