/*
 * Saves data sets to files and checks the bytes, the warnings and what becomes of whatever already
 * stands at the chosen name. Some tests go through the data object; others call WriteReplacing
 * directly and hand it a callback that writes the bytes into a sink. The fixture gives the data
 * object a file layer that can be told to fail at a chosen step, or to run a hook just before the
 * old file is replaced. The last test covers the text for an upload, which is built but not saved.
 */
#include <filesystem>

#include <chrono>
#include <clocale>
#include <fcntl.h>
#include <cstdio>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "data/fieldtable.h"
#include "data/spectrum.h"
#include "support/datafixture.h"
#include "support/failingfiles.h"
#include "support/filecheck.h"
#include "support/smallfilesystem.h"
#include "support/filesizelimit.h"
#include "support/nodetargets.h"

using namespace datatest;

namespace datafile_test {

// Carries the fixture's time, kBaseTime. The upload text further down has a blank before the
// program name, so it cannot be compared with this.
const char* const kHeader = "2023-11-14;22:13:20;V;QV1255;Quorvantel (rev 1255) data file";

class DataFile : public DataTest {
 protected:
  // Each test gets a folder under its own name, so that a listing shows just what that test left.
  DataFile() {
    folder = qvtest::TestHome() + "/" + testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(folder);
    data->SetFileSystem(&files);
  }
  std::string Path(const char* name) const { return folder + "/" + name; }
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
  }

  std::string folder;
  FailingFiles files;
};

TEST_F(DataFile, EmptyDataSetIsTheHeaderAlone) {
  ASSERT_TRUE(data->SaveDataFile(Path("empty.tov")));
  EXPECT_EQ(ReadBytes(Path("empty.tov")), std::string(kHeader) + "\r\n");
  EXPECT_EQ(Posted({0, 18}), (std::vector<std::string>{"0 ProgramNameAffix=empty.tov", "18 CurrentFilename",
                                                       "18 CurrentFilenameWithoutExtension"}));
}

// Every line form in one file, written under a German locale, read back by python3 and by the splitter.
TEST_F(DataFile, PythonReadsEveryLineFormAsWritten) {
  TestDevice& device = devices.Add(3, 26, 0x87);
  device.comment = "the \"green\" one; left";
  device.serialNumber = "SN;\"7\"";
  devices.Add(4, 39, 0x10, wxString::FromUTF8("Ünicode-TOV")).serialNumber = "A12";
  Deliver(Pulse(kBaseTime, 3, 1));
  Deliver(new cSync(kBaseTime + 1, kSyncUserComment, wxString::FromUTF8("Grüße; \"quoted\""), "text"));
  Deliver(new cSpectrum(kBaseTime + 2, "PAR: 5", "", {1, 2}, {0.25, 1e-9, 0, 0, 0, 0}, 10, 20, 1, 0, 0));
  Deliver(Online(kBaseTime + 3, 3, 1));
  // German writes a decimal comma, so the points in 0.500 and 0.25 below show that numbers do not
  // follow the locale. The result is kept and the locale set back before it is checked, because a
  // failing ASSERT returns and would leave the German one on.
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  const bool saved = data->SaveDataFile(Path("all.tov"));
  std::setlocale(LC_ALL, "C");
  ASSERT_TRUE(saved);
  EXPECT_FALSE(data->Entries().IsModified());

  const FileAsRead file = ReadWithPython(Path("all.tov"));
  EXPECT_EQ(file.checks, "bom=0 utf8=1 crlf=1");
  // The automatic chart start stands 1 ms before the first pulse, at 19.999, and a time on a full
  // second has no fraction. Semicolons and quotation marks inside a text must come back as typed,
  // although the semicolon also separates the fields.
  const std::vector<std::vector<std::string>> expected = {
      {"2023-11-14", "22:13:20", "V", "QV1255", "Quorvantel (rev 1255) data file"},
      {"2023-11-14", "22:13:20", "D", "3", "0587", "Device: VELL-TOV-II", "the \"green\" one; left", "SN;\"7\""},
      {"2023-11-14", "22:13:20", "D", "4", "1410", "Device: Ünicode-TOV", "", "A12"},
      {"2023-11-14", "22:13:19.999", "SCHS", "Chart start"},
      {"2023-11-14", "22:13:20", "F", "1", "3", " ", "500", "1000", "100", "0.500", "21.0", "23.5", "0.84", "-"},
      {"2023-11-14", "22:13:20.001", "CO", "Grüße; \"quoted\"", "text"},
      {"2023-11-14", "22:13:20.002", "SPEC", "PAR: 5", "", "A", "nm", "Avg=1", "Int=10", "IntC=20", "Offs=0", "C0=0.25",
       "C1=1e-09", "C2=0", "C3=0", "C4=0", "C5=0", "1", "2"},
      {"2023-11-14", "22:13:20.003", "O", "1", "3", "100", "23.5", "300"},
  };
  ASSERT_EQ(file.rows.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(file.rows[i], expected[i]) << "line " << i;

  // The project's own splitter gives the device line's comment and serial number back unchanged.
  wxArrayString lines;
  for (const wxString& line : data->BuildFileLines()) lines.Add(line);
  const cFieldTable table(lines);
  EXPECT_EQ(table.Field(1, 6, false), device.comment);
  EXPECT_EQ(table.Field(1, 7, false), device.serialNumber);
  EXPECT_EQ(table.FieldCount(1), 8);
}

TEST_F(DataFile, FailedSavesWarnTellTheNotifierAndKeepTheOldFileAndTheFlag) {
  WriteBytes(Path("regular"), "not a folder");
  WriteBytes(Path("old.tov"), "old content\r\n");
  Deliver(Pulse(kBaseTime, 1, 1));
  struct Case {
    const char* name;
    std::string path;
    eFileWrite replace;
    bool failRead;
    int refusePiece;
    const char* warning;
  };
  // The rows fail at successive steps: making the file, reading the old one, writing the new one.
  // In the last row the first piece is accepted and the second refused, so the result of a later
  // piece must count too.
  const Case cases[] = {
      {"folder is a regular file", Path("regular") + "/x.tov", fw_Ok, false, 0, "Could not create file "},
      {"old file cannot be read", Path("old.tov"), fw_Ok, true, 0, "Could not open file "},
      {"writing fails", Path("old.tov"), fw_CannotWrite, false, 0, "Could not write to file "},
      {"the disk refuses the record lines", Path("old.tov"), fw_Ok, false, 2, "Could not write to file "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder->Clear();
    notes.clear();
    files.replaceResult = c.replace;
    files.failRead = c.failRead;
    files.refusePiece = c.refusePiece;
    EXPECT_FALSE(data->SaveDataFile(c.path));
    // Channels 0 and 18 are asked for as well, because a good save posts the file name there; a
    // failed one must post nothing but its one warning.
    EXPECT_EQ(Posted({0, 18, 24}),
              std::vector<std::string>{"24 AddWarning " + std::string(c.warning) + c.path + " L0"});
    EXPECT_EQ(notes, std::vector<std::string>{"Error: Error saving to file " + c.path + ".\n"});
    EXPECT_TRUE(data->Entries().IsModified());
    EXPECT_EQ(ReadBytes(Path("old.tov")), "old content\r\n");
  }
  // Nothing is left behind: no temporary file in the folder.
  files.replaceResult = fw_Ok;
  files.failRead = false;
  files.refusePiece = 0;
  // With the switches back to normal the same name can be saved. The names are sorted before the
  // comparison, as a directory iterator promises no order.
  EXPECT_TRUE(data->SaveDataFile(Path("old.tov")));
  std::vector<std::string> names = FolderNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"old.tov", "regular"}));
}

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  // The failure value lies outside the 07777 mask, so it equals no mode that a check expects. stat
  // follows links, so a link gives the mode of its target.
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 010000;
}

// A save replaces the file under the name the user chose and nothing else: the target of a link, a file with
// other hard links, the mode without its set-id bits; a file without write permission stays as it is, and no
// file of the user's is taken for a leftover copy by its name.
TEST_F(DataFile, SavingReplacesOnlyWhatItShould) {
  Deliver(Pulse(kBaseTime, 1, 1));
  struct Row {
    const char* name;
    std::function<void(const std::string& file)> prepare;
    bool saved;
    std::function<void(const std::string& file)> check;
  };
  const std::string target = Path("target.tov"), other = Path("other-name.tov");
  // Each row prepares what stands at the name and checks it after the save. The read-only row
  // matters because the folder is writable: putting a new file in place of the old one needs no
  // leave to write the old one. In the set-id row 07750 loses its 07000 part and becomes 0750.
  const Row rows[] = {
      {"a link is saved through to its target",
       [&](const std::string& file) {
         WriteBytes(target, "old\r\n");
         chmod(target.c_str(), 0640);
         std::filesystem::create_symlink(target, file);
       },
       true,
       [&](const std::string& file) {
         EXPECT_TRUE(std::filesystem::is_symlink(file));
         EXPECT_NE(ReadBytes(target).find(kHeader), std::string::npos);
         EXPECT_EQ(ModeOf(target), 0640u);
       }},
      {"a hard link keeps both names on the new bytes",
       [&](const std::string& file) {
         WriteBytes(file, "old\r\n");
         std::filesystem::create_hard_link(file, other);
       },
       true,
       [&](const std::string& file) {
         EXPECT_EQ(std::filesystem::hard_link_count(file), 2u);
         EXPECT_EQ(ReadBytes(other), ReadBytes(file));
         EXPECT_NE(ReadBytes(other).find(kHeader), std::string::npos);
       }},
      {"a read-only file is refused",
       [](const std::string& file) {
         WriteBytes(file, "old\r\n");
         chmod(file.c_str(), 0444);
       },
       false,
       [](const std::string& file) {
         EXPECT_EQ(ReadBytes(file), "old\r\n");
         EXPECT_EQ(ModeOf(file), 0444u);
       }},
      {"set-id and sticky bits are dropped",
       [](const std::string& file) {
         WriteBytes(file, "old\r\n");
         chmod(file.c_str(), 07750);
       },
       true,
       [](const std::string& file) {
         EXPECT_EQ(ModeOf(file), 0750u);
       }},
      {"the user's hidden files beside it stay, whatever their names",
       [&](const std::string& file) {
         WriteBytes(file, "old\r\n");
         WriteBytes(Path(".leftover.tov.backup"), "the user's\r\n");
         WriteBytes(Path(".leftover.tov.a1B2c3"), "no save noted it\r\n");
       },
       true,
       [&](const std::string&) {
         EXPECT_EQ(ReadBytes(Path(".leftover.tov.backup")), "the user's\r\n");
         EXPECT_EQ(ReadBytes(Path(".leftover.tov.a1B2c3")), "no save noted it\r\n");
       }},
  };
  // Belongs to the rows by position, so both lists must keep the same length and order.
  // leftover.tov has to fit the hidden names in its row, which are built from it.
  const char* const names[] = {"link.tov", "linked.tov", "readonly.tov", "setid.tov", "leftover.tov"};
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    const std::string file = Path(names[i]);
    rows[i].prepare(file);
    EXPECT_EQ(data->SaveDataFile(file), rows[i].saved);
    rows[i].check(file);
  }
}

// Save Data over a device, a FIFO, a socket or a link to one: written into as it stands or refused, never
// replaced by a plain file.
TEST_F(DataFile, SavingOverFifosAndDevicesNeverReplacesThem) {
  Deliver(Pulse(kBaseTime, 1, 1));
  qvtest::cNodeSaver saver;
  // An empty string means saved. A refusal without a warning becomes "nothing told", which is not
  // among the accepted messages below, so a silent failure is noticed.
  saver.save = [&](const std::string& path) {
    recorder->Clear();
    if (data->SaveDataFile(wxString::FromUTF8(path))) return std::string();
    const std::vector<std::string> warnings = recorder->Lines({ch_Info});
    return warnings.empty() ? std::string("nothing told") : warnings.front();
  };
  saver.failures = [](const std::string& path) {
    return std::vector<std::string>{"24 AddWarning Could not open file " + path + " L0",
                                    "24 AddWarning Could not write to file " + path + " L0"};
  };
  qvtest::SaveOverEveryNodeKind(folder, saver);
}

// A FIFO whose reader stops taking bytes, or goes away in the middle, fails the save without holding it for
// ever or ending the program (SIGPIPE); the FIFO stays.
TEST_F(DataFile, AFifoThatStopsTakingBytesFailsTheSave) {
  const std::string fifo = Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Two chunks make 2 MiB, far more than a pipe holds by default, so the save cannot finish unless
  // a reader keeps taking bytes.
  const std::string chunk(1 << 20, 'x');
  for (const bool readerLeaves : {false, true}) {
    SCOPED_TRACE(readerLeaves ? "the reader goes away" : "the reader stops reading");
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    cDataFileSystem fileSystem;
    std::thread leaving;
    if (readerLeaves)
      leaving = std::thread([&reader] {
        // Takes a part of the bytes, then closes its end while the save still writes.
        size_t taken = 0;
        char buffer[16384];
        while (taken < 100'000) {
          const ssize_t n = read(reader, buffer, sizeof buffer);
          if (n > 0) taken += size_t(n);
          // No bytes means that the save has not begun to write or that the pipe is empty for the
          // moment, so the thread waits 5 ms and tries again.
          if (n <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        close(std::exchange(reader, -1));
      });
    const eFileWrite result = fileSystem.WriteReplacing(
        wxString::FromUTF8(fifo), [&](const cByteSink& write) { return write(chunk) && write(chunk); }, rt_UsersFile);
    // The thread sets reader to -1 when it closes it. Joining first makes that value visible here,
    // so the descriptor is not closed twice.
    if (leaving.joinable()) leaving.join();
    if (reader >= 0) close(reader);
    EXPECT_EQ(result, fw_CannotWrite);
    struct stat st {};
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
  }
}

// A save too large for a slow reader to take within the few seconds a FIFO gets fails in time; the other kinds
// are as for any save.
TEST_F(DataFile, ALargeSaveOverNodesEndsWithinItsBound) {
  const std::string bytes(256 * 1024, 'q');
  qvtest::cNodeSaver saver;
  // Without the data object there is no warning to compare, so any failure becomes one word, which
  // the list of accepted failures below repeats.
  saver.save = [&bytes](const std::string& path) {
    cDataFileSystem fileSystem;
    const eFileWrite result = fileSystem.WriteReplacing(
        wxString::FromUTF8(path), [&](const cByteSink& write) { return write(bytes); }, rt_UsersFile);
    return result == fw_Ok ? std::string() : std::string("refused");
  };
  saver.failures = [](const std::string&) {
    return std::vector<std::string>{"refused"};
  };
  qvtest::SaveOverEveryNodeKind(folder, saver);
}

// A file with a second name is written in place: when the new bytes do not fit (a disk that fills up after
// the temporary copy is whole, a size limit), both names keep the old bytes whole and the save fails; a
// shorter new file leaves nothing of the old one behind.
TEST_F(DataFile, AFileWithSeveralNamesKeepsItsOldBytesWhenTheNewOnesDoNotFit) {
  const std::string oldBytes(10'000, 'o');
  // Sized for the two limits: the old 10,000 bytes fit under both, while these 446,464 exceed the
  // 200,000 left on the full disk and the 20,000 of the size limit.
  const std::string larger(446'464, 'n');
  struct Row {
    const char* name;
    std::string newBytes;
    bool fits;
    bool fullDisk;  // else a file size limit
  };
  const Row rows[] = {
      {"a disk that fills up", larger, false, true},
      {"a file size limit", larger, false, false},
      {"a shorter file", std::string(3'000, 's'), true, false},
      {"a longer file", larger, true, false},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string place = Path(("room" + std::to_string(++n)).c_str());
    std::filesystem::create_directories(place);
    if (row.fullDisk && !MountSmallFileSystem(place, "1m")) {
      std::printf("skipped \"%s\": a small file system of its own needs root and leave to mount\n", row.name);
      continue;
    }
    // Unmounts when the round ends. For rows without a mount it holds null, and unique_ptr does
    // not call its deleter for that.
    const std::unique_ptr<const char, void (*)(const char*)> unmount(
        row.fullDisk ? place.c_str() : nullptr, [](const char* mounted) { umount2(mounted, MNT_DETACH); });
    const std::string file = place + "/shared.tov", second = place + "/second-name.tov";
    WriteBytes(file, oldBytes);
    std::filesystem::create_hard_link(file, second);
    std::unique_ptr<qvtest::cFileSizeLimit> limit;
    // The room is taken away in the hook, when the temporary copy is already whole. A limit set
    // earlier would stop that copy instead, and the writing in place would not be reached.
    files.beforeReplace = [&](const wxString&) {
      if (row.fullDisk) {
        FillUpLeaving(place, 200'000);
      } else if (!row.fits) {
        limit = std::make_unique<qvtest::cFileSizeLimit>(20'000);
      }
    };
    const eFileWrite result = files.WriteReplacing(
        wxString::FromUTF8(file), [&](const cByteSink& write) { return write(row.newBytes); }, rt_UsersFile);
    // Lifted at once, so that it holds for this save alone. The hook is dropped too, as it refers
    // to variables of this round.
    limit.reset();
    files.beforeReplace = nullptr;
    EXPECT_EQ(result, row.fits ? fw_Ok : fw_CannotWrite);
    const std::string expected = row.fits ? row.newBytes : oldBytes;
    EXPECT_EQ(ReadBytes(file).size(), expected.size());
    // Compared inside EXPECT_TRUE, so that a mismatch does not print hundreds of thousands of
    // bytes; the size check above shows how far off it is.
    EXPECT_TRUE(ReadBytes(file) == expected);
    EXPECT_TRUE(ReadBytes(second) == expected);
    EXPECT_EQ(std::filesystem::hard_link_count(file), 2u);
    std::filesystem::remove(place + "/filler");
    for (const auto& entry : std::filesystem::directory_iterator(place))
      EXPECT_NE(entry.path().filename().string()[0], '.') << "a hidden copy is left: " << entry.path();
  }
}

TEST_F(DataFile, UploadTextHoldsTheLastTwoHoursWithoutOnlineRecords) {
  devices.Add(1);
  Deliver(Pulse(kBaseTime - 7'300'000, 1, 1));
  Deliver(Sync(kBaseTime - 60'000, kSyncComment, "recent"));
  Deliver(Online(kBaseTime - 60'000, 1, 1));
  Deliver(Pulse(kBaseTime - 7'200'000, 1, 2));
  // Two hours are 7,200,000 ms. The pulse 7,300,000 ms back is dropped, the one at exactly
  // 7,200,000 is kept and shows as 20:13:20, before the comment although it was delivered after
  // it. The online record is left out though it is recent. Lines end in a bare line feed here, not
  // in CR LF as in a saved file.
  const wxString text = data->BuildFileText(true);
  EXPECT_EQ(text.utf8_string(),
            "2023-11-14;22:13:20;V;QV1255; Quorvantel (rev 1255) data file\n"
            "2023-11-14;22:13:20;D;1;0587;Device: VELL-TOV-II;\"\";\n"
            "2023-11-14;20:13:20;F;2;1; ;500;1000;100;0.500;21.0;23.5;0.84;-\n"
            "2023-11-14;22:12:20;C;\"recent\"\n");
}

}  // namespace datafile_test
