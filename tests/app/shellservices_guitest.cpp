// The shell's services on the real main window with the program's own pages: the tray through "MainWin.Hide"
// and a click in a real notification area, the IPC service in the user's runtime folder, "Save Settings" from
// the File menu, the close through the window's own close request, File > Quit after every page was shown and
// a batch page made and exported, and the batch pages' question on the way out.
#include "app/shellservices.h"

#include <sys/stat.h>

#include <filesystem>
#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/fileconf.h>

#include "app/appdata.h"
#include "app/mainframe.h"
#include "app/mainmenus.h"
#include "app/shellprompts.h"
#include "core/channels.h"
#include "core/commands.h"
#include "core/guitexts.h"
#include "engine/editor/batchframe.h"
#include "engine/editor/batchpanel.h"
#include "engine/editor/sourcepanel.h"
#include "tests/app/support/childlines.h"
#include "tests/devices/support/testdevices.h"
#include "tests/ui/support/modaltest.h"
#include "ui/notebook.h"

namespace fs = std::filesystem;

namespace shellservices_guitest {

class cQuietPrompts : public cShellPrompts {
 public:
  bool AskLoadAutosave() override { return false; }
  void TellOtherInstance() override {}
  cRetry AskRetrySearch(wxWindow*) override { return endProgram; }
};

class ShellServicesTest : public qvtest::DeviceFixture {
 protected:
  ShellServicesTest()
      : runtime(fs::path(qvtest::TestHome()) / "services-runtime"),
        config(new wxFileConfig("qvtest", "", qvtest::TestHome() + "/services.ini", "", wxCONFIG_USE_LOCAL_FILE)),
        appData(*collection, config.get()) {
    InitGuiTexts();
    fs::create_directories(runtime);
    chmod(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    main = new cMainFrame(appData, *collection, prompts);
    main->Show();
    testing::internal::CaptureStdout();
    services = std::make_unique<cShellServices>(*main, appData, *collection);
    trace = testing::internal::GetCapturedStdout();
  }
  ~ShellServicesTest() override {
    if (main) main->Destroy();
    for (int i = 0; i < 5; ++i) wxTheApp->ProcessIdle();
    services.reset();
    setenv("XDG_RUNTIME_DIR", (qvtest::TestHome() + "/runtime").c_str(), 1);
    fs::remove_all(runtime);
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) wxTheApp->ProcessIdle();
  }
  void Menu(wxWindow& target, int id) {
    wxCommandEvent click(wxEVT_MENU, id);
    click.SetEventObject(&target);
    target.ProcessWindowEvent(click);
  }
  void Quit() {
    Menu(*main, mi_Quit);
    Settle();
  }
  // "New Batch" on the batch page: its new program page.
  cBatchPanel* NewBatch() {
    auto* batch = dynamic_cast<cBatchFrame*>(main->Notebook().SlotPage(ns_Batch));
    if (!batch) return ADD_FAILURE() << "no batch page", nullptr;
    wxCommandEvent click(wxEVT_BUTTON, batchframe::idNewBatch);
    batch->ProcessWindowEvent(click);
    wxNotebook* programs = batch->Notebook();
    return programs->GetPageCount() ? dynamic_cast<cBatchPanel*>(programs->GetPage(programs->GetPageCount() - 1))
                                    : nullptr;
  }
  void Post(const wxString& text) {
    cCommandProcessor sender;
    sender.PostCommand(std::make_unique<cCommand>(ch_Unknown, text));
  }

  qvtest::cModalGuard guard;
  fs::path runtime;
  std::unique_ptr<wxFileConfig> config;
  cAppData appData;
  cQuietPrompts prompts;
  wxWeakRef<cMainFrame> main;
  std::unique_ptr<cShellServices> services;
  std::string trace;
};

TEST_F(ShellServicesTest, IpcServiceListensInTheRuntimeFolder) {
  ASSERT_NE(services->Ipc(), nullptr) << trace;
  struct stat info {};
  ASSERT_EQ(lstat((runtime / "Quorvantel.ipc").c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
}

TEST_F(ShellServicesTest, HideGoesToTheTrayAndAClickBringsItBack) {
  qvtest::cChildLines host;
  ASSERT_TRUE(host.Start({qvtest::PythonPath(), qvtest::SourceDir() + "/tests/app/trayhost.py"}));
  ASSERT_EQ(host.NextLine(), "READY");
  const wxStopWatch watch;
  while (!wxTaskBarIcon::IsAvailable() && watch.Time() < 5000) wxTheApp->Yield(true);
  Post("MainWin.Hide");
  EXPECT_FALSE(main->IsShown());
  EXPECT_FALSE(main->IsIconized());
  EXPECT_EQ(host.NextLine(), "icons 1");
  ASSERT_NE(services->Tray().Icon(), nullptr);
  wxTaskBarIconEvent click(wxEVT_TASKBAR_LEFT_DOWN, services->Tray().Icon());
  services->Tray().Icon()->ProcessEvent(click);
  EXPECT_TRUE(main->IsShown());
  EXPECT_EQ(host.NextLine(), "icons 0");
  Post("MainWin.Hide");
  EXPECT_EQ(host.NextLine(), "icons 1");
  // Hidden, the window refuses a close that may be refused: nobody at the window asked for it, and the icon
  // stays to bring the window back.
  main->Close();
  EXPECT_EQ(host.NextLine(500), "");
  ASSERT_TRUE(main);
  // A close that cannot be refused takes the icon down with the window.
  main->Close(true);
  EXPECT_EQ(host.NextLine(), "icons 0");
  EXPECT_EQ(host.NextLine(500), "");
}

// The file itself is the settings file's own test; here the menu item reaches the dialog with its defaults.
TEST_F(ShellServicesTest, SaveSettingsFromTheFileMenu) {
  config->Write("LastOpenedSettingsFileDir", wxString::FromUTF8(qvtest::TestHome()));
  config->Write("LastOpenedSettingsFile", "last.qvb");
  qvtest::cModalScript script;
  script.Then([&](wxDialog& dialog) -> int {
    auto* files = dynamic_cast<wxFileDialog*>(&dialog);
    EXPECT_NE(files, nullptr);
    if (!files) return wxID_CANCEL;
    EXPECT_EQ(files->GetMessage(), "Save Settings to Batch File");
    EXPECT_EQ(files->GetWildcard(), "Quorvantel-3 Batch File (*.qvb)|*.qvb");
    EXPECT_EQ(files->GetFilename(), "last.qvb");
    EXPECT_TRUE(files->HasFlag(wxFD_SAVE | wxFD_OVERWRITE_PROMPT));
    EXPECT_EQ(files->GetParent(), main);
    return wxID_CANCEL;
  });
  wxCommandEvent click(wxEVT_MENU, mi_SaveSettings);
  click.SetEventObject(main);
  main->ProcessWindowEvent(click);
  EXPECT_EQ(config->Read("LastOpenedSettingsFile", ""), "last.qvb");
}

TEST_F(ShellServicesTest, CloseStoresGeometryAndRecordFolderAndEnds) {
  config->Write("RecordFileDirectory", "old");
  EXPECT_TRUE(main->Close());
  for (int i = 0; i < 5; ++i) wxTheApp->ProcessIdle();
  EXPECT_FALSE(main);
  EXPECT_FALSE(config->HasEntry("RecordFileDirectory"));
  EXPECT_TRUE(config->HasEntry("MainFrameWidth"));
}

TEST_F(ShellServicesTest, QuitAfterEveryPageAndAnExportedNewBatch) {
  wxNotebook& pages = main->Notebook();
  ASSERT_GT(pages.GetPageCount(), 2u);
  for (size_t i = 0; i < pages.GetPageCount(); ++i) {
    pages.SetSelection(i);
    Settle();
  }
  cBatchPanel* page = NewBatch();
  ASSERT_NE(page, nullptr);
  {
    // The batch page's export asks for its file in its own dialog.
    qvtest::cModalScript script;
    script.Then([](wxDialog& dialog) -> int {
      auto* files = dynamic_cast<wxFileDialog*>(&dialog);
      EXPECT_NE(files, nullptr);
      if (files) {
        EXPECT_EQ(files->GetMessage(), "Export Batch");
      }
      return wxID_CANCEL;
    });
    Menu(*page, batchpage::idExport);
  }
  qvtest::cModalScript noQuestion;
  Quit();
  EXPECT_FALSE(main) << "an unchanged new program asks nothing";
  EXPECT_TRUE(noQuestion.Seen().empty());
}

TEST_F(ShellServicesTest, QuitAsksTheEditedBatchPage) {
  cBatchPanel* page = NewBatch();
  ASSERT_NE(page, nullptr);
  page->Source()->SetText("print \"kept\"");
  {
    qvtest::cModalScript script;
    script.Answer(wxID_CANCEL);
    Quit();
    EXPECT_EQ(script.Seen(), (std::vector<std::string>{"Close Batch"}));
  }
  ASSERT_TRUE(main) << "Cancel keeps the window";
  EXPECT_TRUE(main->IsShown());
  EXPECT_EQ(page->Source()->GetText(), "print \"kept\"");
  {
    qvtest::cModalScript script;
    script.Answer(wxID_NO);
    Quit();
    EXPECT_EQ(script.Seen(), (std::vector<std::string>{"Close Batch"}));
  }
  EXPECT_FALSE(main) << "No closes without saving";
}

}  // namespace shellservices_guitest
