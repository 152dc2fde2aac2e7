// The main window's share of start-up: the crash file's offer (Yes, No, "/AUTOSTART", another instance, a file
// that cannot be read, the offline case that must not write its records twice), the new autosave file and the
// record file resumed with its menu item.
#include "app/mainframe.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <fstream>

#include "app/appdata.h"
#include "app/shellprompts.h"
#include "comm/startupoptions.h"
#include "data/onlinemeasure.h"
#include "tests/devices/support/testdevices.h"
#include "tests/support/testsupport.h"
#include "tests/ui/support/modaltest.h"

namespace mainframe_guitest {

// Stands in for the user during start-up: the two notices the tests look for are noted in `asked`,
// and the autosave question is answered with `yes`. A test therefore sets `yes` before it calls
// the window and compares `asked` afterwards. The retry question ends the program's search and
// leaves no note.
class cAnswers : public cShellPrompts {
 public:
  bool AskLoadAutosave() override {
    asked.push_back("autosave");
    return yes;
  }
  void TellOtherInstance() override { asked.push_back("other instance"); }
  cRetry AskRetrySearch(wxWindow*) override { return endProgram; }
  std::vector<std::string> asked;
  bool yes = false;
};

// A file that cannot be opened gives an empty list, just as an empty file does, so a missing file
// shows up as a failed comparison and not as an error.
std::vector<std::string> FileLines(const wxString& path) {
  std::ifstream in(path.utf8_string());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The member order matters: appData takes the bare config pointer, and the window is given appData
// and answers, so each must be declared before its user. The window is built hidden from the
// start-up steps; the tests call OfferAutosaveRecovery and StartAutosave themselves.
class MainFrameTest : public qvtest::DeviceFixture {
 protected:
  MainFrameTest()
      : config(new wxFileConfig("qvtest", "", qvtest::TestHome() + "/main.ini", "", wxCONFIG_USE_LOCAL_FILE)),
        appData(*collection, config.get()),
        main(new cMainFrame(appData, *collection, answers)) {
    main->SetAutosavePath(wxString::FromUTF8(qvtest::TestHome() + "/tovautosave.tov"));
    // A file left here by an earlier test would count as a crash file and make
    // NoCrashFileNoQuestion ask.
    if (wxFileName::FileExists(main->AutosavePath())) wxRemoveFile(main->AutosavePath());
    SetModelMakerOverride(3, &qvtest::MakeTestDevice<0>);
    Change([&] { collection->CreateDevice(4, 2, 3, 0x90, false, "", 0); });
    Reset();
  }
  ~MainFrameTest() override {
    appData.Data().DeleteAutosaveFile();
    main->Destroy();
    Reset();
  }
  // The options are static and outlive the fixture, so they are put back both before and after
  // each test.
  static void Reset() {
    StartupOptions::otherInstanceRunning = false;
    StartupOptions::suppressAutosavePrompt = false;
  }
  // A crashed run's autosave file with two records, written by a data object of its own.
  void WriteCrashFile() {
    // A second data object keeps these records out of appData, so whatever Records() gains later
    // can only have come from loading the file.
    cAppData crashed(*collection, config.get());
    crashed.Data().EnableAutosave(main->AutosavePath());
    Change([&] {
      // The times are milliseconds since 1970: 1614861005000 is 2021-03-04 12:30:05 UTC, and the
      // next record is 60000 ms later, at 12:31:05.
      crashed.Data().InsertEntry(new cOnlineMeasure(1614861005000, 2, 3, 1, 100, 235), false);
      crashed.Data().InsertEntry(new cOnlineMeasure(1614861065000, 2, 3, 2, 120, 236), false);
    });
    // Must run while the autosave path is still set; the next line clears it.
    crashed.Data().AppendToFiles();
    crashed.Data().SetAutosavePath(wxString());  // the crash leaves the file behind
  }
  // The measures of the data set (the load adds entries of its own besides).
  int Records() {
    int measures = 0;
    const cDataEntryList& entries = appData.Data().Entries();
    // The cast gives null for entries that are no measures, and the comparison adds 1 or 0.
    for (int i = 0; i < entries.GetCount(); ++i) measures += dynamic_cast<cMeasure*>(entries.Item(i)) != nullptr;
    return measures;
  }

  std::unique_ptr<wxFileConfig> config;
  cAnswers answers;
  cAppData appData;
  cMainFrame* main;
  qvtest::cModalGuard guard;
};

// All rows share one window and one data set, so each row writes its crash file anew and clears
// the data and the options at its end.
TEST_F(MainFrameTest, CrashFileOffer) {
  struct Row {
    const char* name;
    bool suppress;
    bool otherInstance;
    bool yes;
    std::vector<std::string> asked;
    int records;  // more than there were
  };
  const Row rows[] = {
      {"Yes loads it", false, false, true, {"autosave"}, 2},
      {"No leaves it", false, false, false, {"autosave"}, 0},
      {"/AUTOSTART does not ask", true, false, true, {}, 0},
      {"another instance does not ask", false, true, true, {}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    WriteCrashFile();
    answers.asked.clear();
    answers.yes = r.yes;
    StartupOptions::suppressAutosavePrompt = r.suppress;
    StartupOptions::otherInstanceRunning = r.otherInstance;
    const int before = Records();
    int loaded = 0;
    // The callback holds this row's counter by reference, so each row sets it again before the
    // offer.
    main->onRecordsLoaded = [&] {
      ++loaded;
    };
    main->OfferAutosaveRecovery();
    EXPECT_EQ(answers.asked, r.asked);
    EXPECT_EQ(Records() - before, r.records);
    // The callback is due once for a load of two records, not once a record, and not at all when
    // nothing was loaded.
    EXPECT_EQ(loaded, r.records ? 1 : 0);
    // The offer leaves the file in place whatever the answer was, even after a successful load.
    EXPECT_TRUE(wxFileName::FileExists(main->AutosavePath()));
    EXPECT_TRUE(appData.Data().AutosavePath().empty()) << "online, the path is set only by StartAutosave";
    Change([&] { appData.Data().ClearAll(); });
    Reset();
  }
}

TEST_F(MainFrameTest, NoCrashFileNoQuestion) {
  main->OfferAutosaveRecovery();
  EXPECT_TRUE(answers.asked.empty());
}

// Follows one broken file through the whole start: the box, the logged warning, the move to a name
// of its own, and then a new autosave file that must not touch the moved one.
TEST_F(MainFrameTest, UnreadableCrashFileIsKeptAndReported) {
  std::ofstream(main->AutosavePath().utf8_string()) << "not a data file\n";
  answers.yes = true;
  {
    // The script lives only in this block, so a box opened by the later steps would not be
    // answered by it.
    qvtest::cModalScript boxes;
    boxes.Answer(wxID_OK);
    main->OfferAutosaveRecovery();
    EXPECT_EQ(boxes.Seen(), std::vector<std::string>{"Error"}) << "the main window shows the failure";
  }
  const auto warnings = recorder->Lines({24});
  ASSERT_FALSE(warnings.empty());
  EXPECT_NE(warnings.back().find("MainFrame: Fehler beim Laden von Autosave"), std::string::npos);
  EXPECT_FALSE(wxFileName::FileExists(main->AutosavePath()));
  wxArrayString kept;
  // Without wxDIR_DIRS the search stays in this folder and does not enter subfolders.
  wxDir::GetAllFiles(qvtest::TestHome(), &kept, "tovautosave-unread-*.tov", wxDIR_FILES);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(FileLines(kept[0]), std::vector<std::string>{"not a data file"});
  main->StartAutosave();
  EXPECT_EQ(FileLines(kept[0]), std::vector<std::string>{"not a data file"}) << "the new file is another";
  // The next search for this pattern expects exactly one file, so this one must not stay behind.
  wxRemoveFile(kept[0]);
}

// Offline, the loaded file itself goes on as the autosave file, so its records are already in it.
// Were the loaded records treated as new, AppendToFiles would add them again and the list below
// would have five lines instead of three.
TEST_F(MainFrameTest, OfflineLoadWritesEachRecordOnce) {
  WriteCrashFile();
  // Comes before the offer, because the mode at loading time decides whether the autosave path is
  // set; CrashFileOffer shows the online case, where it stays empty.
  Change([&] { collection->GoOffline(); });
  answers.yes = true;
  main->OfferAutosaveRecovery();
  ASSERT_EQ(Records(), 2);
  EXPECT_EQ(appData.Data().AutosavePath(), main->AutosavePath());
  Change([&] { appData.Data().InsertEntry(new cOnlineMeasure(1614861125000, 2, 3, 3, 130, 237), false); });
  appData.Data().AppendToFiles();
  // The process is killed here: the file must hold the two loaded records and the new one, each once.
  std::vector<std::string> measures;
  for (const std::string& line : FileLines(main->AutosavePath())) {
    // Keeps the date and time in front of the mark, so "2021-03-04;12:30:05;O;..." becomes
    // "2021-03-04;12:30:05"; lines without the mark are left out.
    if (line.find(";O;") != std::string::npos) measures.push_back(line.substr(0, line.find(";O;")));
  }
  EXPECT_EQ(measures, (std::vector<std::string>{"2021-03-04;12:30:05", "2021-03-04;12:31:05", "2021-03-04;12:32:05"}));
}

// The two flags are independent: another instance costs the window its autosave file and path,
// while recording depends on the configured folder alone.
TEST_F(MainFrameTest, StartAutosave) {
  struct Row {
    const char* name;
    bool otherInstance;
    bool recordFolder;
    std::vector<std::string> asked;
  };
  const Row rows[] = {
      {"alone", false, false, {}},
      {"alone, recording", false, true, {}},
      {"another instance", true, false, {"other instance"}},
      {"another instance, recording", true, true, {"other instance"}},
  };
  const wxString folder = wxString::FromUTF8(qvtest::TestHome() + "/records");
  // With wxPATH_MKDIR_FULL an existing folder is no error, so a repeated run works.
  wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
  const wxString path = main->AutosavePath();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    answers.asked.clear();
    // A row with another instance leaves the path empty, so every row has to set it again.
    main->SetAutosavePath(path);
    StartupOptions::otherInstanceRunning = r.otherInstance;
    if (r.recordFolder) {
      config->Write("RecordFileDirectory", folder);
    } else {
      // The entry written by the row before would otherwise still be in the configuration.
      config->DeleteEntry("RecordFileDirectory");
    }
    main->StartAutosave();
    EXPECT_EQ(answers.asked, r.asked);
    EXPECT_EQ(wxFileName::FileExists(path), !r.otherInstance);
    EXPECT_EQ(main->AutosavePath().empty(), r.otherInstance);
    EXPECT_EQ(appData.Data().RecordPath().empty(), !r.recordFolder);
    EXPECT_EQ(main->RecordFileChecked(), r.recordFolder);
    // Files, record state and the menu item's check would carry over into the next row, as the
    // window is the same.
    appData.Data().DeleteAutosaveFile();
    appData.Data().StopRecordFile();
    main->GetMenuBar()->Check(cMainFrame::idRecordFile, false);
  }
}

}  // namespace mainframe_guitest
