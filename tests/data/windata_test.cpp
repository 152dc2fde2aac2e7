// The user-facing file operations with scripted boxes and dialogs: format detection, the unsaved-data question
// loop, the configuration keys, the posts and their order, and that every path leaves the timer running, load
// mode 0, the bar closed and freeze and thaw balanced; the record file; removing a chart; arming a merge.
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <wx/fileconf.h>

#include "core/tools/novalue.h"
#include "data/olderimport.h"
#include "data/onlinemeasure.h"
#include "data/satmeasure.h"
#include "data/sync.h"
#include "data/windata.h"
#include "tests/data/loadfakes.h"
#include "tests/support/testsupport.h"

namespace windata_test {

using datatest::cFakeLoadDevices;

// Stands in for the boxes and dialogs. A test loads the answers first and then compares what was
// asked. Questions and save dialogs go into the one list asked, so their order relative to each
// other can be checked, while messages go into shown and progress captions into opened.
class cScriptedPrompts : public cDataPrompts {
 public:
  eAnswer AskYesNoCancel(wxWindow*, const wxString& caption, const wxString&) override {
    asked.push_back(caption.utf8_string());
    // With the queue used up the answer is Cancel, so a question loop that asks once more than the
    // test scripted comes to an end, and the extra caption shows up in asked.
    const eAnswer answer = answers.empty() ? a_Cancel : answers.front();
    if (!answers.empty()) answers.pop_front();
    return answer;
  }
  bool AskOkCancel(wxWindow*, const wxString& caption, const wxString&) override {
    asked.push_back(caption.utf8_string());
    return okCancel;
  }
  void ShowMessage(wxWindow*, const wxString& caption, const wxString& text) override {
    shown.push_back((caption + ": " + text).utf8_string());
  }
  bool ChooseOpenFile(wxWindow*, const wxString&, const wxString& wildcard, const wxString& folder,
                      const wxString& file, wxString& path, int& filterIndex) override {
    // The wildcard and the offered folder and file are noted before the cancel check, so a
    // cancelled dialog still tells where it would have started.
    lastWildcard = wildcard;
    offered = (folder + "|" + file).utf8_string();
    // An empty openPath plays the user's cancel; path and filterIndex then keep the caller's
    // values.
    if (openPath.empty()) return false;
    path = openPath;
    filterIndex = openFilter;
    return true;
  }
  bool ChooseSaveFile(wxWindow*, const wxString&, const wxString&, const wxString&, wxString& path, int&) override {
    asked.push_back("save dialog");
    // An empty queue and a queued "" both cancel, but only the queued one is used up. This lets a
    // script cancel the first save dialog and go on to the next question.
    if (savePaths.empty()) return false;
    path = savePaths.front();
    savePaths.pop_front();
    return !path.empty();
  }
  bool ChooseFolder(wxWindow*, const wxString&, wxString& folder) override {
    folder = chosenFolder;
    return !folder.empty();
  }
  // The tests use 60000 as a chosen distance, 0 as a cancelled choice and -1 as a distance that
  // could not be identified.
  int ChooseMergeDistance(wxWindow*) override { return mergeDistance; }
  std::unique_ptr<cLoadProgress> OpenProgress(wxWindow*, const wxString& message) override {
    opened.push_back(message.utf8_string());
    return std::make_unique<cCountedProgress>(openBars);
  }

  // Counts the bars that are open at the moment: up on construction, down on destruction. It holds
  // a reference to the prompts' counter, so a bar must not outlive the prompts object.
  struct cCountedProgress : cLoadProgress {
    // The parameter hides the member in the body, but both refer to the same int, so the increment
    // reaches openBars.
    explicit cCountedProgress(int& open) : open(open) { ++open; }
    ~cCountedProgress() override { --open; }
    void Update(int) override {}
    int& open;
  };

  std::deque<eAnswer> answers;
  bool okCancel = true;
  std::deque<wxString> savePaths;  // "" cancels one save dialog
  wxString openPath;
  int openFilter = 0;
  wxString chosenFolder;
  int mergeDistance = 60000;
  std::vector<std::string> asked, shown, opened;
  std::string offered;
  wxString lastWildcard;
  int openBars = 0;
};

// Keeps both a state and two counts, because either alone can mislead: running may be true after
// one Start too many, and equal counts do not tell whether a Stop came last.
class cCountingTimer : public cDataTimer {
 public:
  void Stop() override {
    running = false;
    ++stops;
  }
  void Start() override {
    running = true;
    ++starts;
  }
  bool running = true;
  int stops = 0, starts = 0;
};

// Puts a real cWinData between scripted prompts, fake devices, a counting timer and a config file
// in the test home. A test runs one operation, then reads the bus log, the store, the config and
// the counters. Posts() and ExpectRestored() look at the whole log since it was last cleared, so
// clear it between operations and never between a freeze and its thaw.
class WinDataTest : public bustest::BusTest {
 protected:
  WinDataTest()
      : zone("UTC"),
        config(new wxFileConfig("qvtest", "", qvtest::TestHome() + "/windata.ini", "", wxCONFIG_USE_LOCAL_FILE)),
        data(prompts, loadDevices, timer, config.get()) {
    Make("bus", {ch_Info, ch_StringVar});
    loadDevices.Connect(1, 3);
  }

  // The stream is a temporary that closes at the end of its statement, so the bytes are in the
  // file before the path is returned. A file of the same name is overwritten.
  wxString Write(const std::string& name, const std::string& bytes) {
    const std::string path = qvtest::TestHome() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return wxString::FromUTF8(path);
  }
  // The path a row names: a file with the bytes, or for the bytes "missing", "directory", "fifo" (no writer),
  // "unreadable" and "dangling" (a link to nothing) what they say. Empty where the process cannot make it:
  // a file without read permission is readable all the same to root.
  wxString Place(const std::string& name, const std::string& bytes) {
    // The name goes at the end, so the extension survives: "folder.tcf" becomes
    // "special-folder.tcf" and is still detected as a chart file.
    const std::string path = qvtest::TestHome() + "/special-" + name;
    // Rows may share a name. Without the removal a directory left by one row would make mkfifo
    // fail in the next.
    std::filesystem::remove_all(path);
    if (bytes == "missing") return wxString::FromUTF8(qvtest::TestHome() + "/absent/" + name);
    if (bytes == "directory")
      std::filesystem::create_directory(path);
    else if (bytes == "fifo")
      EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    else if (bytes == "dangling")
      std::filesystem::create_symlink(qvtest::TestHome() + "/absent/" + name, path);
    else if (bytes == "unreadable") {
      // Callers skip the row on an empty path. They must, since the scripted open dialog would
      // take an empty path for a cancel.
      if (geteuid() == 0) return wxString();
      std::ofstream(path) << "2021-03-04;12:00:00;V;QV1255\r\n";
      // Mode 0200 leaves the owner only the right to write, so opening the file for reading fails.
      chmod(path.c_str(), 0200);
    } else {
      return Write(name, bytes);
    }
    return wxString::FromUTF8(path);
  }
  // The posts of the load that matter to the main window, in order.
  std::vector<std::string> Posts() const {
    // Picks the log entries that contain one of the listed words and drops their first two
    // space-separated fields, so "x y 0 Update" is returned as "0 Update". Entries with "Warning"
    // are passed over, because a warning's text could contain one of the words. The break keeps an
    // entry that matches two words from being listed twice.
    std::vector<std::string> found;
    for (const std::string& entry : log)
      for (const char* what : {"ProgramNameAffix", "CurrentFilename", "Update", "ChartAutoscale", "MainWin."})
        if (entry.find(what) != std::string::npos && entry.find("Warning") == std::string::npos) {
          found.push_back(entry.substr(entry.find(' ', entry.find(' ') + 1) + 1));
          break;
        }
    return found;
  }
  // Call it after every path, failed and cancelled ones too. The name goes into each message,
  // since a table test calls this once per row.
  void ExpectRestored(const std::string& name) {
    EXPECT_TRUE(timer.running) << name;
    EXPECT_EQ(timer.starts, timer.stops) << name;
    EXPECT_EQ(data.Mode(), 0) << name;
    EXPECT_EQ(prompts.openBars, 0) << name;
    int frozen = 0;
    // A freeze counts 1 and a thaw -1, so a balanced log sums to 0. The sum does not see the
    // order; the tests of the posts' order do that.
    for (const std::string& post : Posts())
      frozen += post.find("Freeze") != std::string::npos ? 1 : post.find("Thaw") != std::string::npos ? -1 : 0;
    EXPECT_EQ(frozen, 0) << name;
  }
  // The posts of a load other than the freeze and the thaw: none after a failed load.
  std::vector<std::string> LoadedPosts() const {
    // Starts from Posts(), so both share one choice of words, and a new word there also tightens
    // the check that a failed load posts nothing.
    std::vector<std::string> found;
    for (const std::string& post : Posts())
      if (post.find("MainWin.") == std::string::npos) found.push_back(post);
    return found;
  }
  std::vector<std::string> LogWith(const std::string& part) const {
    std::vector<std::string> found;
    for (const std::string& entry : log)
      if (entry.find(part) != std::string::npos) found.push_back(entry);
    return found;
  }
  // The time is 2021-03-04 12:30:05 UTC in milliseconds, the same moment as the measure in
  // kNative. The ASSERT leaves only this helper when it fails; the calling test goes on.
  void MakeModified() {
    data.InsertEntry(new cOnlineMeasure(1614861005000, 1, 3, 1, 100, 235), false);
    ASSERT_TRUE(data.Entries().IsModified());
  }

  // The order of the members matters. The zone is set first and restored last, so times are turned
  // into text in UTC for the whole life of the others. The data object comes last, because it is
  // built from the prompts, devices, timer and config and must be destroyed before them.
  datatest::cZone zone;
  cScriptedPrompts prompts;
  cFakeLoadDevices loadDevices;
  cCountingTimer timer;
  std::unique_ptr<wxFileConfig> config;
  cWinData data;
};

// The smallest native file used here: a header of five fields and one measure, with CR LF ends.
// The tests append a device line to it to provoke a conflict.
const char* const kNative =
    "2021-03-04;12:00:00;V;QV1255;Quorvantel (rev 1255) data file\r\n"
    "2021-03-04;12:30:05;O;1;1;100;23.5\r\n";
// One row of the older export, usable under any of the header lines in the tables; its own CR LF
// lets it be joined straight onto one.
const std::string kExportRow = "  1,l   ,10:00:00,12.05.98,300,1200,0.500,0.0,0,23.5,3.2,0,18.0,0.1,0.2,0.3\r\n";

// Each row goes through the dialog load with a file and a chosen filter. Content, extension and
// filter all take part: the same export header gives device type 1 under filter 1 and type 23
// under filter 3, while a chart file is known by its extension even under filter 0.
TEST_F(WinDataTest, DetectsTheFormatFromTheFirstLine) {
  const struct {
    const char* name;
    const char* file;
    // A std::string and not a char pointer, because the chart row holds two null bytes; built from
    // a plain literal it would be empty and test the empty file again.
    std::string bytes;
    int filter;
    bool loaded;
    const char* warning;  // part of the warning, or "" for none
    int createdType;      // the importer's device type, 0 for none
  } rows[] = {
      {"native header", "a.tov", kNative, 0, true, "", 0},
      {"native device line first", "b.tov", "2021-03-04;12:00:00;D;1;0300;Device: x;\"\";\r\n", 0, true, "", 0},
      {"four fields only", "c.tov", "2021-03-04;12:00:00;V;QV1255\r\n", 0, false, "can not be determined", 0},
      {"18-character export header", "d.csv", "No. ,Mark,   H:M:S,x\r\n" + kExportRow, 1, true, "", 1},
      {"19-character export header", "e.csv", "No. ,Mark,    H:M:S,x\r\n" + kExportRow, 1, true, "", 1},
      {"fourth filter is the Karsel variant", "f.txt", "No. ,Mark,   H:M:S,x\r\n" + kExportRow, 3, true, "", 23},
      {"chart file by its extension in any case", "g.TcF", std::string("\0\0", 2), 0, true, "", 19},
      {"empty file", "h.tov", "", 0, false, "does not contain any data", 0},
      {"data file that cannot be opened", "gone.tov", "missing", 0, false, "Error opening the file.", 0},
      {"chart file that cannot be opened", "gone.tcf", "missing", 2, false, "Error opening the file.", 0},
      {"a directory", "folder.tov", "directory", 0, false, "Error opening the file.", 0},
      {"a directory named as a chart file", "folder.tcf", "directory", 2, false, "Error opening the file.", 0},
      {"a FIFO without a writer", "fifo.tov", "fifo", 0, false, "Error opening the file.", 0},
      {"a file without read permission", "locked.tov", "unreadable", 0, false, "Error opening the file.", 0},
      {"a dangling link", "link.tov", "dangling", 0, false, "Error opening the file.", 0},
  };
  for (const auto& row : rows) {
    log.clear();
    // Importers add a device of their own. Starting from fresh devices keeps one row's device from
    // being taken for the next one's.
    loadDevices = {};
    loadDevices.Connect(1, DeviceTypeFromCode("03"));
    prompts.openPath = Place(row.file, row.bytes);
    if (prompts.openPath.empty()) continue;
    prompts.openFilter = row.filter;
    EXPECT_EQ(data.LoadWithDialog(nullptr), row.loaded) << row.name;
    if (!row.loaded) {
      EXPECT_EQ(LoadedPosts(), std::vector<std::string>{}) << row.name;
    }
    // Checked in both directions: a row with a warning text must warn, and a row without one must
    // not. The text itself is looked up afterwards.
    const bool warned = !LogWith("AddWarning").empty();
    EXPECT_EQ(warned, *row.warning != 0) << row.name << (warned ? LogWith("AddWarning")[0] : "");
    if (*row.warning) {
      EXPECT_FALSE(LogWith(row.warning).empty()) << row.name;
    }
    // Device numbers count from 1 and the fake's array from 0.
    const int number = ImportDeviceNumber(loadDevices) - 1;
    EXPECT_EQ(row.createdType ? loadDevices.devices[number].type : 0, row.createdType) << row.name;
    ExpectRestored(row.name);
  }
  EXPECT_NE(prompts.lastWildcard.Find("*.TOV"), wxNOT_FOUND);
}

// Here the title and file name posts come before Update and ChartAutoscale; the named load posts
// them after. The whole list is compared, so an added, missing or moved post fails the test.
TEST_F(WinDataTest, LoadPostsInOrderAndWritesBothKeys) {
  prompts.openPath = Write("posts.tov", kNative);
  ASSERT_TRUE(data.LoadWithDialog(nullptr));
  const std::string path = prompts.openPath.utf8_string();
  EXPECT_EQ(Posts(), (std::vector<std::string>{"0 MainWin.Freeze", "0 MainWin.Thaw", "0 ProgramNameAffix=posts.tov",
                                               "18 CurrentFilename", "18 CurrentFilenameWithoutExtension", "0 Update",
                                               "0 ChartAutoscale"}));
  EXPECT_EQ(store.GetStringVariable("CurrentFilename"), wxString::FromUTF8(path));
  // Cuts the four characters of ".tov".
  EXPECT_EQ(store.GetStringVariable("CurrentFilenameWithoutExtension"),
            wxString::FromUTF8(path.substr(0, path.size() - 4)));
  EXPECT_EQ(config->Read("LastOpenedDataFileDir", ""), wxString::FromUTF8(qvtest::TestHome()));
  EXPECT_EQ(config->Read("LastOpenedDataFile", ""), "posts.tov");
  // An empty path makes the scripted dialog cancel, but it still records what it was offered,
  // which must be the folder and file from the two keys just written.
  prompts.openPath.clear();
  EXPECT_FALSE(data.LoadWithDialog(nullptr));
  EXPECT_EQ(prompts.offered, qvtest::TestHome() + "|posts.tov") << "the dialog starts where the last one ended";
  ExpectRestored("cancelled dialog");
}

// Device 1 is connected with type code 03, and the appended line calls it 0500. The same kind of
// line with 0300 loads in the format test, so the code alone makes the conflict.
TEST_F(WinDataTest, DeviceTypeConflictLoadsNothingAndPostsNothing) {
  prompts.openPath = Write("conflict.tov", std::string(kNative) + "2021-03-04;12:00:00;D;1;0500;Device: x;\"\";\r\n");
  EXPECT_FALSE(data.LoadWithDialog(nullptr));
  EXPECT_TRUE(Posts().size() == 2) << "only the freeze and the thaw";
  ASSERT_EQ(prompts.shown.size(), 1u);
  // The 22 characters are the box's caption and the ": " that ShowMessage puts after it.
  EXPECT_EQ(prompts.shown[0].substr(0, 22), "Device Type Conflict: ");
  ExpectRestored("conflict");
}

// A cancelled save must lead back to the question and neither clear the data nor give up. In the
// first row Yes opens the save dialog, "" cancels it, the question comes again and No clears,
// which leaves "Clear", "save dialog", "Clear" in asked.
TEST_F(WinDataTest, UnsavedDataQuestionLoop) {
  const struct {
    const char* name;
    std::vector<cDataPrompts::eAnswer> answers;
    std::vector<wxString> savePaths;
    bool force;
    bool cleared;
    std::vector<std::string> asked;
  } rows[] = {
      {"yes, cancelled save, then no",
       {cDataPrompts::a_Yes, cDataPrompts::a_No},
       {""},
       false,
       true,
       {"Clear", "save dialog", "Clear"}},
      {"no", {cDataPrompts::a_No}, {}, false, true, {"Clear"}},
      {"cancel", {cDataPrompts::a_Cancel}, {}, false, false, {"Clear"}},
      {"yes and saved", {cDataPrompts::a_Yes}, {"saved.tov"}, false, true, {"Clear", "save dialog"}},
      {"force asks nothing", {}, {}, true, true, {}},
  };
  for (const auto& row : rows) {
    MakeModified();
    prompts.asked.clear();
    prompts.answers.assign(row.answers.begin(), row.answers.end());
    prompts.savePaths.clear();
    // Names become full paths in the test home, but "" has to stay empty: Write would turn it into
    // a real path and the dialog would no longer be cancelled.
    for (const wxString& p : row.savePaths) prompts.savePaths.push_back(p.empty() ? p : Write(p.utf8_string(), ""));
    EXPECT_EQ(data.ClearWithQuestion(nullptr, row.force), row.cleared) << row.name;
    EXPECT_EQ(prompts.asked, row.asked) << row.name;
    EXPECT_EQ(data.Entries().IsModified(), !row.cleared) << row.name;
    EXPECT_EQ(timer.starts, timer.stops) << row.name;
  }
  // The last row has cleared the data, so nothing is unsaved. The answer queue is empty and would
  // give Cancel, so the true result also shows that no question was put.
  prompts.asked.clear();
  EXPECT_TRUE(data.ClearWithQuestion(nullptr, false));
  EXPECT_TRUE(prompts.asked.empty()) << "nothing unsaved, nothing asked";
}

TEST_F(WinDataTest, SaveAsWritesKeysOnlyOnSuccess) {
  MakeModified();
  prompts.savePaths = {Write("first.tov", "")};
  ASSERT_TRUE(data.SaveAs(nullptr));
  EXPECT_EQ(config->Read("LastOpenedDataFile", ""), "first.tov");
  // The folder does not exist, so the save fails after the dialog has accepted the path. The key
  // must keep the last file that was really written.
  prompts.savePaths = {wxString::FromUTF8(qvtest::TestHome() + "/no-such-folder/x.tov")};
  EXPECT_FALSE(data.SaveAs(nullptr));
  EXPECT_EQ(config->Read("LastOpenedDataFile", ""), "first.tov");
  EXPECT_EQ(timer.starts, timer.stops);
  EXPECT_TRUE(timer.running);
}

TEST_F(WinDataTest, RecordFileIsTheSavedFileThenTheAppendedLines) {
  const std::string folder = qvtest::TestHome() + "/records";
  wxMkdir(wxString::FromUTF8(folder));
  prompts.chosenFolder = wxString::FromUTF8(folder);
  ASSERT_TRUE(data.SelectRecordFileDirectory(nullptr));
  EXPECT_TRUE(timer.running);
  const wxString path = data.RecordPath();
  std::ifstream before(path.utf8_string(), std::ios::binary);
  std::stringstream saved;
  saved << before.rdbuf();
  // The file is read again only after the record file is stopped. Lines stand in the order they
  // were appended, not by time: the chart start, 1 ms earlier at 12:30:04.999, follows its
  // measure.
  data.InsertEntry(new cOnlineMeasure(1614861005000, 1, 3, 1, 100, 235), false);
  data.StopRecordFile();
  std::ifstream after(path.utf8_string(), std::ios::binary);
  std::stringstream whole;
  whole << after.rdbuf();
  // The measure and the chart start that the data object puts before it, each with CR LF.
  EXPECT_EQ(whole.str(), saved.str() +
                             "2021-03-04;12:30:05;O;1;1;100;23.5\r\n"
                             "2021-03-04;12:30:04.999;SCHS;\"Chart start\"\r\n");

  // A plain file given as the folder cannot hold a record file. The start must fail with a message
  // and leave no record path behind.
  const std::string file = qvtest::TestHome() + "/plainfile";
  std::ofstream(file) << "x";
  EXPECT_FALSE(data.StartRecordFile(nullptr, wxString::FromUTF8(file)));
  ASSERT_FALSE(prompts.shown.empty());
  EXPECT_EQ(prompts.shown.back(), "Error: Error creating record file.\nSaving to record file not enabled");
  EXPECT_TRUE(data.RecordPath().empty());
}

// Type codes in the lists: 0 is a chart start, 1 a chart end, 2 a light curve and 15 a pulse
// measure. Before a removal the entries read 0 15 1 0 15 0 15, so taking out chart 0 with its end
// leaves 0 15 0 15. Charts are numbered from 0.
TEST_F(WinDataTest, RemoveChartRecord) {
  auto sync = [](int64_t t, int kind) -> cRecord* {
    return new cSync(t, kind, "s", "");
  };
  auto pulse = [](int64_t t, int number) -> cRecord* {
    return new cSatMeasure(t, 1, 3, number, 500, 1000, 250, 235, 84, NO_VALUE, false, ' ', true);
  };
  const struct {
    const char* name;
    int chart;
    bool withCurve;
    bool refused;            // the light-curve question answered with Cancel
    std::vector<int> kinds;  // type codes left, in order
    bool openChartRemoved;   // the next measure gets a chart start of its own
  } rows[] = {
      {"first chart with its end", 0, false, false, {0, 15, 0, 15}, false},
      {"middle chart", 1, false, false, {0, 15, 1, 0, 15}, false},
      {"last chart without end", 2, false, false, {0, 15, 1, 0, 15}, true},
      {"a chart with a light curve asks first", 1, true, false, {0, 15, 1, 0, 15}, false},
      {"refused question changes nothing", 1, true, true, {0, 15, 1, 0, 2, 15, 0, 15}, false},
  };
  for (const auto& row : rows) {
    data.ClearWithQuestion(nullptr, true);
    for (cRecord* record :
         {sync(1000, 0), pulse(1001, 1), sync(1002, 1), sync(2000, 0), pulse(2001, 2), sync(3000, 0), pulse(3001, 3)})
      data.InsertEntry(record, true);
    if (row.withCurve) data.InsertEntry(sync(2000, 2), true);
    // Cleared before the removal, so that a chart start put before the later measure can only come
    // from the removal itself.
    data.SetChartStartNeeded(false);
    data.SetSelection(0, 1);
    ASSERT_TRUE(data.SelectionActive()) << row.name;
    prompts.asked.clear();
    prompts.okCancel = !row.refused;
    data.RemoveChartRecord(nullptr, row.chart, 0);
    std::vector<int> kinds;
    for (const cRecord* record : data.Entries().Items()) kinds.push_back(record->GetTypeCode());
    EXPECT_EQ(kinds, row.kinds) << row.name;
    EXPECT_EQ(prompts.asked.size(), row.withCurve ? 1u : 0u) << row.name;
    // The selection made above must survive a refused question, as the entries do.
    EXPECT_EQ(data.SelectionActive(), row.refused) << row.name << ": the removal forgets the selection";
    // The need for a new chart start is seen by its effect: after the open last chart is removed,
    // the measure at 4000 must bring one more chart start; after the other removals it must bring
    // none.
    const int starts = data.CountSyncs(kSyncChartStart);
    data.InsertEntry(pulse(4000, 9), false);
    EXPECT_EQ(data.CountSyncs(kSyncChartStart) - starts, row.openChartRemoved ? 1 : 0) << row.name;
  }
  // The last row refused, so the prompts still answer Cancel here.
  prompts.okCancel = true;
  data.ClearWithQuestion(nullptr, true);
  // A measure at 500 lies before the first chart start. Removing the chart at 1000 takes the
  // entries at 1000 and 1001, and the measure left over gets a chart start 1 ms before it, at 499.
  for (cRecord* record : {pulse(500, 1), sync(1000, 0), pulse(1001, 2)}) data.InsertEntry(record, true);
  data.RemoveChartRecord(nullptr, 0, 0);
  ASSERT_EQ(data.Entries().GetCount(), 2);
  EXPECT_EQ(data.Entries().Item(0)->GetTypeCode(), 0) << "measures at the head get a chart start";
  EXPECT_EQ(data.Entries().Item(0)->GetTime(), 499);
  log.clear();
  // Neither chart 5 nor a last argument of 1 matches anything in the data; each call must log an
  // error.
  data.RemoveChartRecord(nullptr, 5, 0);
  data.RemoveChartRecord(nullptr, 0, 1);
  EXPECT_EQ(LogWith("AddError").size(), 2u);
}

TEST_F(WinDataTest, MergeArmsTheChosenDistance) {
  prompts.mergeDistance = 60000;
  data.SetChartStartNeeded(false);
  EXPECT_TRUE(data.MergeMeasures(nullptr));
  EXPECT_EQ(data.Mode(), 2);
  EXPECT_EQ(data.MergeDistance(), 60000);
  EXPECT_TRUE(data.ChartStartNeeded()) << "the first downloaded measure opens a chart";
  // Both are put back so that the cancelled merge below would be caught if it armed either of
  // them.
  data.SetMode(0);
  data.SetChartStartNeeded(false);
  prompts.mergeDistance = 0;
  EXPECT_FALSE(data.MergeMeasures(nullptr));
  EXPECT_EQ(data.Mode(), 0);
  EXPECT_FALSE(data.ChartStartNeeded()) << "a cancelled merge arms nothing";
  // Unlike a cancel, this leaves a message in the log, and the distance of the earlier merge is
  // reset to 0.
  prompts.mergeDistance = -1;
  EXPECT_FALSE(data.MergeMeasures(nullptr));
  EXPECT_EQ(data.MergeDistance(), 0);
  EXPECT_FALSE(LogWith("Merge aborted - Could not identify time distance").empty());
}

}  // namespace windata_test

namespace windata_test {

// The named load is stricter than the dialog load: an export that the dialog imports is refused
// here with a warning. It also words its failure to open a file differently, so the two tables
// cannot share their texts.
TEST_F(WinDataTest, NamedFileLoadReadsOnlyNativeFiles) {
  const struct {
    const char* name;
    std::string bytes;  // or a path that is no file, as Place names them
    bool loaded;
    const char* warning;
  } rows[] = {
      {"native", kNative, true, ""},
      {"older export is not tried", "No. ,Mark,   H:M:S,x\r\n" + kExportRow, false, "can not be determined"},
      {"empty", "", false, "Data file does not contain any data."},
      {"missing", "missing", false, "Unable to open the data file."},
      {"device-type conflict", std::string(kNative) + "2021-03-04;12:00:00;D;1;0500;Device: x;\"\";\r\n", false, ""},
      {"a directory", "directory", false, "Unable to open the data file."},
      {"a FIFO without a writer", "fifo", false, "Unable to open the data file."},
      {"a file without read permission", "unreadable", false, "Unable to open the data file."},
      {"a dangling link", "dangling", false, "Unable to open the data file."},
  };
  for (const auto& row : rows) {
    log.clear();
    const wxString path = Place("named.tov", row.bytes);
    if (path.empty()) continue;
    // The first row loads a file, so the failing rows after it have entries to lose; a load that
    // fails must keep their number unchanged.
    const int entries = data.Entries().GetCount();
    EXPECT_EQ(data.LoadFile(path), row.loaded) << row.name;
    if (!row.loaded) {
      EXPECT_EQ(LoadedPosts(), std::vector<std::string>{}) << row.name;
      EXPECT_EQ(data.Entries().GetCount(), entries) << row.name;
    }
    if (*row.warning) {
      // Exactly one entry, so a failure reported twice is caught as well.
      EXPECT_EQ(LogWith(row.warning).size(), 1u) << row.name;
    } else {
      EXPECT_TRUE(LogWith("AddWarning").empty()) << row.name;
    }
    ExpectRestored(row.name);
  }
}

TEST_F(WinDataTest, NamedLoadPostsInOrder) {
  const wxString path = Write("named.tov", kNative);
  // The config file may already hold this key, so the test compares with the value found and not
  // with "none".
  const wxString keyBefore = config->Read("LastOpenedDataFile", "none");
  ASSERT_TRUE(data.LoadFile(path));
  const std::string file = path.utf8_string();
  EXPECT_EQ(Posts(), (std::vector<std::string>{"0 MainWin.Freeze", "0 MainWin.Thaw", "0 Update", "0 ChartAutoscale",
                                               "0 ProgramNameAffix=named.tov", "18 CurrentFilename",
                                               "18 CurrentFilenameWithoutExtension"}));
  EXPECT_EQ(store.GetStringVariable("CurrentFilename"), path);
  EXPECT_EQ(store.GetStringVariable("CurrentFilenameWithoutExtension"),
            wxString::FromUTF8(file.substr(0, file.size() - 4)));
  EXPECT_EQ(prompts.opened, std::vector<std::string>{"Loading TOV Data"});
  EXPECT_EQ(config->Read("LastOpenedDataFile", "none"), keyBefore) << "the named load writes no key";
}

// A named load queues most lines as the file's own bytes, in runs, and hands the file's memory to the queue
// when it can. What it queues must be what queuing line by line gives: a load of the same bytes through the
// reader alone, into a data object of its own, is the reference. Each file breaks the runs another way, and
// each is loaded onto an empty queue and onto one that still holds the last file's lines.
TEST_F(WinDataTest, NamedLoadQueuesWhatQueuingLineByLineWould) {
  const std::string head = "2021-03-04;12:00:00;V;QV1255;Quorvantel (rev 1255) data file";
  const std::string chartStart = "2021-03-04;12:30:00;SCHS;\"Chart start\";\"\"";
  const std::string online = "2021-03-04;12:30:05;O;1;1;100;23.5;400";
  // Written by the measure itself, at 12:30:06, so this line has the writer's own form; the other
  // lines are spelled out by hand.
  const std::string pulse =
      cSatMeasure(1614861006000, 1, 3, 2, 500, 1000, 250, 235, 84, NO_VALUE, false, ' ', true).ToFileBytes(false);
  const std::string comment = "2021-03-04;12:30:07;CO;\"said \"\"hi\"\"\";\"x\"";
  const std::string last = "2021-03-04;12:30:08;O;3;1;101;23.5";
  // The lines joined by end, the last one ended too unless open.
  auto file = [](const std::vector<std::string>& lines, const std::string& end = "\r\n", bool open = false) {
    std::string bytes;
    // With open set, only the last line goes without its end: "a" and "b" give "a\r\nb", otherwise
    // "a\r\nb\r\n".
    for (size_t i = 0; i < lines.size(); ++i) bytes += lines[i] + (i + 1 < lines.size() || !open ? end : "");
    return bytes;
  };
  const std::vector<std::string> written = {head, chartStart, online, pulse, comment, last};
  // Lines as written around one that may not be.
  auto around = [&](const std::string& line) {
    // The line stands between the online measure and the pulse, so a run of plain lines has to end
    // before it and a new one start after it.
    return file({head, chartStart, online, line, pulse, last});
  };
  const struct {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"every line as written", file(written)},
      {"the last line without its end", file(written, "\r\n", true)},
      {"lines ended by LF", file(written, "\n")},
      {"lines ended by CR", file(written, "\r")},
      {"a byte-order mark", "\xEF\xBB\xBF" + file(written)},
      {"an online line in another form", around("2021-03-04;12:30:05;O;2;1;0100;23.5")},
      {"a comment in another form", around("2021-03-04;12:30:07;CO;said;x")},
      {"a comment that writes more bytes than the file's", around("2021-03-04;12:30:07;CO;a;b")},
      {"an empty line", around("")},
      {"an empty line, lines ended by LF", file({head, chartStart, online, "", pulse, last}, "\n")},
      {"an empty line, lines ended by CR", file({head, chartStart, online, "", pulse, last}, "\r")},
      {"a skipped line", around("2021-03-04;12:30:05;O;1;7;100;23.5")},
      {"a device line", around("2021-03-04;12:00:00;D;2;0505;Device: x;\"\";")},
      {"a Windows-1252 byte", around("2021-03-04;12:30:07;CO;\"caf\xE9\";\"\"")},
      {"the chart start made by the reader", file({head, online, pulse, last})},
  };
  // The first pass empties the queue before each file. The second never does, so the queue grows
  // from row to row and each file must be added behind what is already there.
  for (const bool carried : {false, true}) {
    for (const auto& row : rows) {
      const std::string name = std::string(row.name) + (carried ? ", lines pending before" : "");
      if (!carried) data.StopRecordFile();
      // A copy, taken before the load changes the queue.
      const std::string before(data.PendingBytes());
      const int countBefore = data.PendingLineCount();
      loadDevices = {};
      loadDevices.Connect(1, 3);
      ASSERT_TRUE(data.LoadFile(Write("queued.tov", row.bytes))) << name;
      cData reference;
      cFakeLoadDevices referenceDevices;
      referenceDevices.Connect(1, 3);
      // The reference must read in the same mode as the named load, since the comparison is about
      // what gets queued in that mode.
      reference.SetMode(cData::kModeLoadingNamed);
      LoadFromCsvFile(reference, referenceDevices, cFieldTable::FromFileBytes(row.bytes), nullptr);
      reference.SetMode(cData::kModeNormal);
      EXPECT_EQ(data.PendingBytes(), before + std::string(reference.PendingBytes())) << name;
      // The count is compared besides the bytes, because a run queued as one block could have the
      // right bytes and still be counted as the wrong number of lines.
      EXPECT_EQ(data.PendingLineCount(), countBefore + reference.PendingLineCount()) << name;
      // With lines carried over, the queue holds more than this file, and the reference has
      // nothing to compare with an autosave of all of it.
      if (carried) continue;
      // The autosave file takes the queue: after its header line (no device is in the data object's
      // collection), the lines as queued.
      const std::string autosave = qvtest::TestHome() + "/queued-autosave.tov";
      data.EnableAutosave(wxString::FromUTF8(autosave));
      std::stringstream saved;
      saved << std::ifstream(autosave, std::ios::binary).rdbuf();
      // Skips the header by cutting after the first CR LF; the rest must equal the reference byte
      // for byte.
      EXPECT_EQ(saved.str().substr(saved.str().find("\r\n") + 2), reference.PendingBytes()) << name;
      EXPECT_EQ(data.PendingLineCount(), 0) << name;
      data.DeleteAutosaveFile();
    }
  }
}

// The dialog load asks about unsaved data before it opens its dialog; the question loop is the clear's.
TEST_F(WinDataTest, LoadAsksAboutUnsavedDataFirst) {
  const struct {
    const char* name;
    std::vector<cDataPrompts::eAnswer> answers;
    std::vector<wxString> savePaths;
    bool loaded;
    std::vector<std::string> asked;
  } rows[] = {
      {"cancel loads nothing", {cDataPrompts::a_Cancel}, {}, false, {"Load"}},
      {"no loads", {cDataPrompts::a_No}, {}, true, {"Load"}},
      {"yes, cancelled save, then no",
       {cDataPrompts::a_Yes, cDataPrompts::a_No},
       {""},
       true,
       {"Load", "save dialog", "Load"}},
  };
  const wxString source = Write("asked.tov", kNative);
  for (const auto& row : rows) {
    data.ClearWithQuestion(nullptr, true);
    MakeModified();
    log.clear();
    prompts.asked.clear();
    // Emptied so that an empty value afterwards proves the open dialog never appeared.
    prompts.offered.clear();
    prompts.answers.assign(row.answers.begin(), row.answers.end());
    prompts.savePaths.assign(row.savePaths.begin(), row.savePaths.end());
    // Set in the cancel row too, so that the load is stopped by the answer and not by a missing
    // path.
    prompts.openPath = source;
    EXPECT_EQ(data.LoadWithDialog(nullptr), row.loaded) << row.name;
    EXPECT_EQ(prompts.asked, row.asked) << row.name;
    EXPECT_EQ(prompts.offered.empty(), !row.loaded) << row.name << ": the open dialog comes after the question";
    // A load replaces the unsaved entries, while a cancel must leave them, still marked as
    // modified.
    EXPECT_EQ(data.Entries().IsModified(), !row.loaded) << row.name;
    ExpectRestored(row.name);
  }
}

TEST_F(WinDataTest, ClearPostsTheClearAndEmptiesTheFileName) {
  ASSERT_TRUE(data.LoadFile(Write("old.tov", kNative)));
  ASSERT_NE(store.GetStringVariable("CurrentFilename"), "");
  MakeModified();
  // Cleared after the load, whose own CurrentFilename posts would otherwise be counted as the
  // clear's.
  log.clear();
  ASSERT_TRUE(data.ClearWithQuestion(nullptr, true));
  // Collected here because Posts() does not pick up DataCleared. The clear has to be posted before
  // the emptied file names.
  std::vector<std::string> posts;
  for (const std::string& entry : log)
    if (entry.find("DataCleared") != std::string::npos || entry.find("CurrentFilename") != std::string::npos)
      posts.push_back(entry.substr(entry.find(' ', entry.find(' ') + 1) + 1));
  EXPECT_EQ(posts,
            (std::vector<std::string>{"0 DataCleared", "18 CurrentFilename", "18 CurrentFilenameWithoutExtension"}));
  EXPECT_EQ(store.GetStringVariable("CurrentFilename"), "");
  EXPECT_FALSE(data.Entries().IsModified());
}

// The timer that the window side gets: the process's global timer, started again at 10 ms.
TEST_F(WinDataTest, DataTimerRestartsTheGlobalTimerAtTenMilliseconds) {
  cGlobalTimerHelper* helper = cGlobalTimerHelper::Instance();
  ASSERT_NE(helper, nullptr) << "the data object is a timer client";
  // This is the plain cDataTimer and not the fixture's counting one, so its calls reach the real
  // global timer.
  cDataTimer global;
  global.Stop();
  EXPECT_FALSE(helper->IsRunning());
  global.Start();
  EXPECT_TRUE(helper->IsRunning());
  EXPECT_EQ(helper->GetInterval(), 10);
  // A one-shot timer would fire once and then stop, so the interval alone does not show that the
  // timer keeps running.
  EXPECT_FALSE(helper->IsOneShot());
}

}  // namespace windata_test
