#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "core/tools/timestamps.h"
#include "core/tools/utf8text.h"
#include "support/datafixture.h"
#include "support/failingfiles.h"
#include "support/filecheck.h"
#include "support/filesizelimit.h"
#include "support/nodetargets.h"

using namespace datatest;

namespace autosave_test {

constexpr int64_t k17May2024 = 1715948130000;  // 2024-05-17 12:15:30 UTC
const std::string kAutosaveHeader = "24-05-17; 12:15:30; V; QVAS1255; Quorvantel (rev 1255) data file\r\n";

class Autosave : public DataTest {
 protected:
  Autosave() {
    folder = qvtest::TestHome() + "/" + testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(folder);
    autosave = folder + "/tovautosave.tov";
    record = folder + "/record.tov";
    data->SetFileSystem(&files);
    now = k17May2024;
  }
  std::vector<std::string> Warnings() const { return recorder->Lines({ch_Info}); }
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string folder, autosave, record;
  FailingFiles files;
};

TEST_F(Autosave, CreationWritesHeaderDevicesAndPendingLines) {
  devices.Add(1);
  data->SetMode(cData::kModeLoadingNamed);
  Deliver(Pulse(k17May2024, 1, 1));
  data->SetMode(cData::kModeNormal);
  ASSERT_EQ(data->PendingLineCount(), 2);
  data->EnableAutosave(autosave);
  EXPECT_EQ(ReadBytes(autosave), kAutosaveHeader +
                                     "2024-05-17;12:15:30;D;1;0587;Device: VELL-TOV-II;\"\";\r\n"
                                     "2024-05-17;12:15:30;F;1;1; ;500;1000;100;0.500;21.0;23.5;0.84;-\r\n"
                                     "2024-05-17;12:15:29.999;SCHS;\"Chart start\"\r\n");
  EXPECT_EQ(data->PendingLineCount(), 0);
  const FileAsRead file = ReadWithPython(autosave);
  EXPECT_EQ(file.checks, "bom=0 utf8=1 crlf=1");
  // A second call while the path is set writes nothing.
  files.replaces = 0;
  data->EnableAutosave(folder + "/other.tov");
  EXPECT_EQ(files.replaces, 0);
  EXPECT_EQ(data->AutosavePath(), wxString(autosave));
}

// The two ways an autosave file can fail and the warning each one posts.
struct cWriteFailure {
  const char* name;
  eFileWrite result;
  const char* warning;
};
const cWriteFailure kAutosaveWriteFailures[] = {
    {"cannot create", fw_CannotCreate, "24 AddWarning Error creating the autosave-file - autosave disabled L3"},
    {"cannot write", fw_CannotWrite, "24 AddWarning Error writing to autosave-file - autosave disabled L3"},
};

TEST_F(Autosave, CreationFailuresSwitchAutosaveOff) {
  for (const cWriteFailure& c : kAutosaveWriteFailures) {
    SCOPED_TRACE(c.name);
    recorder->Clear();
    data->SetAutosavePath("");
    data->SetMode(cData::kModeLoadingNamed);
    Deliver(Sync(k17May2024, kSyncComment));
    data->SetMode(cData::kModeNormal);
    files.replaceResult = c.result;
    data->EnableAutosave(autosave);
    EXPECT_EQ(Warnings(), std::vector<std::string>{c.warning});
    EXPECT_TRUE(data->AutosavePath().empty());
    EXPECT_EQ(data->PendingLineCount(), 0);
  }
}

TEST_F(Autosave, AppendWithNothingPendingOpensBothFilesAndSetsTheFlushTime) {
  data->EnableAutosave(autosave);
  ASSERT_TRUE(data->StartRecordFile(folder));
  const std::string recordFile(data->RecordPath().utf8_str());
  const std::string before = ReadBytes(recordFile), autosaveBefore = ReadBytes(autosave);
  std::filesystem::remove(autosave);
  now += 5000;
  files.appends = 0;
  data->AppendToFiles();
  EXPECT_EQ(files.appends, 2);
  EXPECT_TRUE(std::filesystem::exists(autosave));
  EXPECT_EQ(ReadBytes(autosave), "");
  EXPECT_EQ(ReadBytes(recordFile), before);
  EXPECT_EQ(data->LastFlushTime(), uint32_t(now / 1000));
}

TEST_F(Autosave, RecordFileAloneTakesTheLinesAndARewriteOnlyFlushes) {
  ASSERT_TRUE(data->StartRecordFile(folder));
  const std::string recordFile(data->RecordPath().utf8_str());
  Deliver(Sync(k17May2024 + 1, kSyncComment, "seen"));
  files.appends = files.replaces = 0;
  data->RewriteAutosaveFile();
  EXPECT_EQ(files.appends, 1);
  EXPECT_EQ(files.replaces, 0);
  const std::string text = ReadBytes(recordFile);
  EXPECT_NE(text.find("C;\"seen\"\r\n"), std::string::npos);
  EXPECT_EQ(FolderNames().size(), 1u);
}

// A disk that fills in the middle of a flush (the file-size limit cuts the write short as a full disk does):
// once there is room again, every line stands in each file exactly once and whole.
TEST_F(Autosave, AFullDiskLosesAndDuplicatesNoLine) {
  data->EnableAutosave(autosave);
  ASSERT_TRUE(data->StartRecordFile(folder));
  const std::string recordFile(data->RecordPath().utf8_str());
  const size_t limit = std::max(ReadBytes(autosave).size(), ReadBytes(recordFile).size()) + 100;
  for (int i = 0; i < 20; ++i) Deliver(Sync(k17May2024 + 1 + i, kSyncComment, wxString::Format("line %02d", i)));
  {
    const qvtest::cFileSizeLimit small(limit);
    data->AppendToFiles();
  }
  EXPECT_EQ(Warnings().size(), 2u);
  data->AppendToFiles();
  for (const std::string& path : {autosave, recordFile}) {
    SCOPED_TRACE(path);
    const std::string text = ReadBytes(path);
    for (int i = 0; i < 20; ++i) {
      const std::string line = "C;\"" + std::string(wxString::Format("line %02d", i).utf8_str()) + "\"\r\n";
      const size_t at = text.find(line);
      EXPECT_NE(at, std::string::npos) << line;
      EXPECT_EQ(text.find(line, at + 1), std::string::npos) << line;
    }
    EXPECT_EQ(ReadWithPython(path).checks, "bom=0 utf8=1 crlf=1");
  }
}

// Someone else's file (or a link to one) put in the place of the record file takes none of its lines: the
// recording stops with a warning, and the autosave file goes on. A file made after ours was removed may get
// its inode number: its size or its time still tells it from ours.
TEST_F(Autosave, ARecordFileSwappedForAnotherFileStopsTheRecording) {
  const std::string victim = folder + "/victim.txt";
  WriteBytes(victim, "ours\n");
  struct Case {
    const char* name;
    // Puts something at the path where the record file was; given the bytes the file held.
    std::function<void(const std::string& path, const std::string& written)> swap;
  };
  const Case cases[] = {
      {"a link to another file",
       [&](const std::string& path, const std::string&) {
         std::filesystem::create_symlink(victim, path);
       }},
      {"another file of that name",
       [](const std::string& path, const std::string&) {
         WriteBytes(path, "foreign");
       }},
      {"the same bytes, written later",
       [](const std::string& path, const std::string& written) {
         WriteBytes(path, written);
         std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
       }},
  };
  data->EnableAutosave(autosave);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(data->StartRecordFile(folder));
    const std::string recordFile(data->RecordPath().utf8_str());
    const std::string written = ReadBytes(recordFile);
    std::filesystem::remove(recordFile);
    c.swap(recordFile, written);
    const std::string standing = ReadBytes(recordFile);
    recorder->Clear();
    Deliver(Sync(k17May2024 + 1, kSyncComment, c.name));
    data->AppendToFiles();
    EXPECT_EQ(ReadBytes(victim), "ours\n");
    EXPECT_EQ(ReadBytes(recordFile), standing);
    EXPECT_TRUE(data->RecordPath().empty());
    EXPECT_EQ(Warnings(), std::vector<std::string>{"24 AddWarning Error writing to record file - " + recordFile +
                                                   " was replaced by another file; writing stopped L0"});
    EXPECT_NE(ReadBytes(autosave).find("C;\"" + std::string(c.name) + "\""), std::string::npos);
  }
}

// In a folder that others may write to (mode 0777, no sticky bit), another user swaps the new record file for a
// link to the user's own file: nothing is written through the link, whenever the swap comes.
TEST_F(Autosave, ARecordFileInASharedFolderNeverWritesThroughAnotherUsersLink) {
  char made[] = "/tmp/qv-lab-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  ASSERT_EQ(chmod(made, 0777), 0);
  const std::string shared = made;
  const std::string victim = folder + "/thesis.txt";
  const auto swapForLink = [&](const wxString& path) {
    qvtest::AsAnotherUser([&] {
      if (unlink(path.fn_str()) != 0 || symlink(victim.c_str(), path.fn_str()) != 0) _exit(4);
    });
  };
  struct Row {
    const char* name;
    // When the other user swaps: at this hook of the file system, or once the recording runs.
    std::function<void(const wxString&)>* hook;
    bool recording;  // the record file runs on, our own file at its name
  };
  const Row rows[] = {
      {"swapped once the name is reserved", &files.afterCreate, false},
      {"swapped while the first bytes are written", &files.beforeReplace, true},
      {"swapped before a merge writes the file anew", nullptr, false},
  };
  Deliver(Pulse(k17May2024, 1, 1));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteBytes(victim, "ours\n");
    if (row.hook) *row.hook = swapForLink;
    const bool started = data->StartRecordFile(wxString::FromUTF8(shared));
    files.afterCreate = nullptr;
    files.beforeReplace = nullptr;
    const std::vector<std::string> names = [&] {
      std::vector<std::string> found;
      for (const auto& e : std::filesystem::directory_iterator(shared)) found.push_back(e.path().string());
      return found;
    }();
    // Swapped once the name is reserved, the other user's link stays: only a file of our own is given back.
    ASSERT_EQ(names.size(), 1u);
    if (row.hook == &files.afterCreate) EXPECT_TRUE(std::filesystem::is_symlink(names[0]));
    if (!row.hook) {
      ASSERT_TRUE(started);
      swapForLink(data->RecordPath());
      data->SetMergeDistance(1000);
      data->SetMode(cData::kModeMerging);
      Deliver(Pulse(k17May2024 + 30'000, 2, 9));
      recorder->Post(std::make_unique<cVarCommand>(ch_OtherVars, "DownloadFinished", 1, -1));
    }
    EXPECT_EQ(ReadBytes(victim), "ours\n");
    EXPECT_EQ(started, row.hook != &files.afterCreate);
    EXPECT_EQ(!data->RecordPath().empty(), row.recording);
    if (row.recording) {
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(names[0])));
      EXPECT_NE(ReadBytes(names[0]).find("Quorvantel (rev 1255) data file"), std::string::npos);
    }
    data->StopRecordFile();
    for (const std::string& name : names) std::filesystem::remove(name);
  }
  std::filesystem::remove_all(shared);
}

// The configuration folder lies in a folder that others may write to (mode 1777), where another user made the
// program's folder before the start and put something at the autosave file's name: the autosave never writes
// through a link, and a plain file of the other user's is replaced by one of the user's own.
TEST_F(Autosave, TheAutosaveFileInASharedConfigurationFolderIsNeverAnotherUsersFile) {
  char made[] = "/tmp/qv-config-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  ASSERT_EQ(chmod(made, 01777), 0);
  const std::string programFolder = std::string(made) + "/Quorvantel-3";
  const std::string path = programFolder + "/tovautosave.tov";
  const std::string victim = folder + "/thesis.txt";
  WriteBytes(victim, "ours\n");
  qvtest::AsAnotherUser([&] {
    if (mkdir(programFolder.c_str(), 0777) != 0 || chmod(programFolder.c_str(), 0777) != 0) _exit(4);
  });
  struct Row {
    const char* name;
    std::function<void()> plant;  // as the other user
    bool autosaving;
  };
  const Row rows[] = {
      {"a link to the user's file", [&] { (void)!symlink(victim.c_str(), path.c_str()); }, false},
      {"a plain file that anyone may write",
       [&] {
         const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
         (void)!fchmod(fd, 0666);
         close(fd);
       },
       true},
  };
  Deliver(Pulse(k17May2024, 1, 1));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(path);
    qvtest::AsAnotherUser(row.plant);
    recorder->Clear();
    data->EnableAutosave(wxString::FromUTF8(path));
    EXPECT_EQ(ReadBytes(victim), "ours\n");
    EXPECT_EQ(!data->AutosavePath().empty(), row.autosaving);
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    if (row.autosaving) {
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_uid, geteuid());
      const mode_t mask = umask(0);
      umask(mask);
      EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "the mode of a new file, not the other user's";
      EXPECT_EQ(ReadBytes(path).rfind(kAutosaveHeader, 0), 0u);
    } else {
      EXPECT_TRUE(S_ISLNK(st.st_mode));
      EXPECT_EQ(Warnings(),
                std::vector<std::string>{"24 AddWarning Error writing to autosave-file - autosave disabled L3"});
    }
    data->SetAutosavePath("");
  }
  std::filesystem::remove_all(made);
}

// The autosave file is the program's own: wherever anything but a plain file stands at its name, a link to
// one included, autosave is switched off with a warning and the thing stays what it was.
TEST_F(Autosave, NeverWritesIntoOrOverAnythingButAPlainFile) {
  Deliver(Pulse(k17May2024, 1, 1));
  qvtest::cNodeSaver saver;
  saver.ownFile = true;
  saver.save = [&](const std::string& path) {
    recorder->Clear();
    data->EnableAutosave(wxString::FromUTF8(path));
    const bool on = !data->AutosavePath().empty();
    data->SetAutosavePath("");
    if (on) return std::string();
    const std::vector<std::string> warnings = Warnings();
    return warnings.empty() ? std::string("nothing told") : warnings.front();
  };
  saver.failures = [](const std::string&) {
    return std::vector<std::string>{"24 AddWarning Error writing to autosave-file - autosave disabled L3"};
  };
  qvtest::SaveOverEveryNodeKind(folder, saver);
}

// A file that refuses its lines keeps them and gets them at the next flush; the failing run warns once.
TEST_F(Autosave, AppendFailuresKeepTheLinesForTheNextFlush) {
  data->EnableAutosave(autosave);
  ASSERT_TRUE(data->StartRecordFile(folder));
  const std::string recordFile(data->RecordPath().utf8_str());
  recorder->Clear();
  files.failAppend = true;
  Deliver(Sync(k17May2024 + 1, kSyncComment, "one"));
  data->AppendToFiles();
  Deliver(Sync(k17May2024 + 2, kSyncComment, "two"));
  data->AppendToFiles();
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"24 AddWarning Error writing to autosave-file L0",
                                                  "24 AddWarning Error writing to record file L0"}));
  EXPECT_EQ(data->AutosavePath(), wxString(autosave));
  files.failAppend = false;
  data->AppendToFiles();
  for (const std::string& path : {autosave, recordFile}) {
    SCOPED_TRACE(path);
    const std::string text = ReadBytes(path);
    const size_t one = text.find("C;\"one\"\r\n"), two = text.find("C;\"two\"\r\n");
    EXPECT_NE(one, std::string::npos);
    EXPECT_NE(two, std::string::npos);
    EXPECT_LT(one, two);
    EXPECT_EQ(text.find("C;\"one\"", one + 1), std::string::npos);
  }
}

TEST_F(Autosave, RewriteReplacesTheFileOrLeavesTheOldOneAndSwitchesOff) {
  data->EnableAutosave(autosave);
  Deliver(Pulse(k17May2024, 1, 1));
  data->AppendToFiles();
  const std::string old = ReadBytes(autosave);
  for (const cWriteFailure& c : kAutosaveWriteFailures) {
    SCOPED_TRACE(c.name);
    data->SetAutosavePath(autosave);
    recorder->Clear();
    files.replaceResult = c.result;
    data->RewriteAutosaveFile();
    EXPECT_EQ(Warnings(), std::vector<std::string>{c.warning});
    EXPECT_TRUE(data->AutosavePath().empty());
    EXPECT_EQ(ReadBytes(autosave), old);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"tovautosave.tov"});
  }
  files.replaceResult = fw_Ok;
  data->SetAutosavePath(autosave);
  data->RewriteAutosaveFile();
  EXPECT_EQ(ReadBytes(autosave), kAutosaveHeader +
                                     "2024-05-17;12:15:29.999;SCHS;\"Chart start\"\r\n"
                                     "2024-05-17;12:15:30;F;1;1; ;500;1000;100;0.500;21.0;23.5;0.84;-\r\n");
}

TEST_F(Autosave, QueuedDeviceLineKeepsTheTimeItJoined) {
  data->EnableAutosave(autosave);
  TestDevice device(7, 26, 0x87, "VELL-TOV-II");
  recorder->Post(std::make_unique<cDeviceCommand>("AddChannel", &device));
  now += 3'600'000;
  data->AppendToFiles();
  EXPECT_EQ(ReadBytes(autosave), kAutosaveHeader + "2024-05-17;12:15:30;D;7;0587;Device: VELL-TOV-II;\"\";\r\n");
}

TEST_F(Autosave, TheSlowTickFlushesWithinASecond) {
  data->EnableAutosave(autosave);
  Deliver(Sync(k17May2024, kSyncComment, "quiet"));
  for (int tick = 0; tick < 20 && data->PendingLineCount() > 0; ++tick) {
    now += 50;
    data->OnSlowTick();
  }
  EXPECT_EQ(data->PendingLineCount(), 0);
  EXPECT_LE(now - k17May2024, 1000);
  EXPECT_NE(ReadBytes(autosave).find("\"quiet\""), std::string::npos);
}

TEST_F(Autosave, MergedDownloadReachesTheRecordFile) {
  data->EnableAutosave(autosave);
  ASSERT_TRUE(data->StartRecordFile(folder));
  const std::string recordFile(data->RecordPath().utf8_str());
  Deliver(Pulse(k17May2024, 1, 1));
  Deliver(Pulse(k17May2024 + 60'000, 1, 2));
  data->SetMergeDistance(1000);
  data->SetMode(cData::kModeMerging);
  Deliver(Pulse(k17May2024 + 30'000, 2, 9));
  recorder->Post(std::make_unique<cVarCommand>(ch_OtherVars, "DownloadFinished", 1, -1));
  for (const std::string& path : {autosave, recordFile}) {
    SCOPED_TRACE(path);
    const FileAsRead file = ReadWithPython(path);
    EXPECT_EQ(file.checks, "bom=0 utf8=1 crlf=1");
    std::vector<std::string> pulses;
    for (const auto& row : file.rows)
      if (row.size() > 4 && row[2] == "F") pulses.push_back(row[1] + " #" + row[3] + " dev " + row[4]);
    EXPECT_EQ(pulses, (std::vector<std::string>{"12:15:30 #1 dev 1", "12:16:00 #2 dev 2", "12:16:30 #3 dev 1"}));
  }
}

TEST_F(Autosave, UnreadCrashFileIsKeptUnderAnotherName) {
  WriteBytes(autosave, "broken");
  const wxString kept = data->KeepUnreadAutosaveFile(autosave);
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(ReadBytes(std::string(kept.utf8_str())), "broken");
  EXPECT_EQ(Warnings(), std::vector<std::string>{"24 AddError MainFrame: Fehler beim Laden von Autosave; the file "
                                                 "was kept as " +
                                                 std::string(kept.utf8_str()) + " L0"});
  data->EnableAutosave(autosave);
  EXPECT_EQ(ReadBytes(std::string(kept.utf8_str())), "broken");
}

// Starts within one second never overwrite an earlier record file: the later ones count on.
TEST_F(Autosave, RecordFilesStartedInOneSecondGetNamesOfTheirOwn) {
  std::vector<std::string> paths;
  for (const char* comment : {"first", "second", "third"}) {
    Deliver(Sync(k17May2024, kSyncComment, comment));
    ASSERT_TRUE(data->StartRecordFile(folder)) << comment;
    paths.push_back(std::string(data->RecordPath().utf8_str()));
  }
  const std::string stem = folder + "/Quorvantel-Record-" + std::string(FormatTimestampForFileName(now).utf8_str());
  EXPECT_EQ(paths, (std::vector<std::string>{stem + ".tov", stem + "-2.tov", stem + "-3.tov"}));
  EXPECT_EQ(ReadBytes(paths[0]).find("\"third\""), std::string::npos) << "the first file was overwritten";
  EXPECT_NE(ReadBytes(paths[2]).find("\"third\""), std::string::npos);

  // A save that fails gives back the name it had taken, and recording is off.
  files.replaceResult = fw_CannotWrite;
  EXPECT_FALSE(data->StartRecordFile(folder));
  EXPECT_TRUE(data->RecordPath().empty());
  EXPECT_FALSE(std::filesystem::exists(stem + "-4.tov"));
  // A folder that is not there: nothing is created anywhere.
  files.replaceResult = fw_Ok;
  recorder->Clear();
  EXPECT_FALSE(data->StartRecordFile(folder + "/missing"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/missing"));
  EXPECT_EQ(Warnings().size(), 1u);
  // A file of that name that some other program made is never taken over either.
  WriteBytes(stem + "-4.tov", "foreign");
  ASSERT_TRUE(data->StartRecordFile(folder));
  EXPECT_EQ(std::string(data->RecordPath().utf8_str()), stem + "-5.tov");
  EXPECT_EQ(ReadBytes(stem + "-4.tov"), "foreign");
  // The last numbered name "-1000" is tried too; with it taken, none is left.
  for (int n = 6; n <= 999; ++n) WriteBytes(stem + "-" + std::to_string(n) + ".tov", "taken");
  ASSERT_TRUE(data->StartRecordFile(folder));
  EXPECT_EQ(std::string(data->RecordPath().utf8_str()), stem + "-1000.tov");
  EXPECT_FALSE(data->StartRecordFile(folder));
  EXPECT_FALSE(std::filesystem::exists(stem + "-1001.tov"));
}

// Both files keep every line of the run, like the lines flushed before a clear: lines still queued when the
// data set is cleared reach them at the next flush, in the order they were queued.
TEST_F(Autosave, LinesQueuedBeforeAClearStillReachTheFiles) {
  data->EnableAutosave(autosave);
  ASSERT_TRUE(data->StartRecordFile(folder));
  const std::string recordFile(data->RecordPath().utf8_str());
  Deliver(Sync(k17May2024, kSyncComment, "flushed"));
  data->AppendToFiles();
  Deliver(Sync(k17May2024 + 1000, kSyncComment, "queued"));
  data->ClearAll();
  Deliver(Sync(k17May2024 + 2000, kSyncComment, "after"));
  data->AppendToFiles();
  for (const std::string& path : {autosave, recordFile}) {
    SCOPED_TRACE(path);
    const std::string text = ReadBytes(path);
    const size_t flushed = text.find("\"flushed\""), queued = text.find("\"queued\""), after = text.find("\"after\"");
    ASSERT_NE(queued, std::string::npos);
    ASSERT_NE(after, std::string::npos);
    EXPECT_LT(flushed, queued);
    EXPECT_LT(queued, after);
  }
}

// Start-up, a record file, measurements, the window's close and the exit, in the application's order.
TEST_F(Autosave, ApplicationOrderLeavesOnlyTheRecordFile) {
  data->EnableAutosave(autosave);
  ASSERT_TRUE(data->StartRecordFile(folder));
  const std::string recordFile(data->RecordPath().utf8_str());
  Deliver(Pulse(k17May2024, 1, 1));
  Deliver(Online(k17May2024 + 10, 1, 1));
  data->StopRecordFile();
  EXPECT_TRUE(data->RecordPath().empty());
  EXPECT_NE(ReadBytes(autosave).find(";O;1;1;"), std::string::npos);
  data->DeleteAutosaveFile();
  EXPECT_TRUE(data->AutosavePath().empty());
  EXPECT_FALSE(std::filesystem::exists(autosave));
  const FileAsRead file = ReadWithPython(recordFile);
  EXPECT_EQ(file.checks, "bom=0 utf8=1 crlf=1");
  ASSERT_EQ(file.rows.size(), 4u);
  EXPECT_EQ(file.rows[0][3], "QV1255");
  EXPECT_EQ(file.rows[3][2], "O");
}

// The lines of a named load and of a save are built as bytes: every mark of the code page above ASCII
// reaches both files as the line the record gives as text, the letters from 0xA0 on as themselves.
TEST_F(Autosave, MarksAboveAsciiReachTheFilesAsTheLinesOfTheRecords) {
  devices.Add(1);
  data->SetMode(cData::kModeLoadingNamed);
  std::vector<std::string> lines;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    cSatMeasure* pulse = Pulse(k17May2024 + byte * 1000, 1, byte);
    pulse->SetMark(char(byte));
    lines.push_back(ToStrictUtf8(pulse->ToFileLine(false)));
    EXPECT_EQ(pulse->ToFileBytes(false), lines.back()) << byte;
    if (byte >= 0xA0) EXPECT_NE(lines.back().find(ToStrictUtf8(wxString(wchar_t(byte)))), std::string::npos) << byte;
    Deliver(pulse);
  }
  data->SetMode(cData::kModeNormal);
  data->EnableAutosave(autosave);
  const std::string saved = folder + "/saved.tov";
  ASSERT_TRUE(data->SaveDataFile(saved));
  for (const std::string& file : {autosave, saved}) {
    const std::string bytes = ReadBytes(file);
    for (const std::string& line : lines) EXPECT_NE(bytes.find(line + "\r\n"), std::string::npos) << file << ": " << line;
  }
}

}  // namespace autosave_test
