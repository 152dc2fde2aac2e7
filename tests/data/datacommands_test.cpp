/*
 * Sends commands to a data object and checks what it does in answer: the entries it then holds,
 * the commands it posts and the files it saves. Entries arrive through Deliver, or through
 * InsertEntry in loading mode, and the recorder gives the posted commands as lines of text. Where
 * the setup posts commands of its own, the recorder is cleared before the tested step. Positions
 * count all entries, including the chart start that the data object puts before a first
 * measurement by itself.
 */
#include <clocale>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "core/tools/folders.h"
#include "core/valuetypeids.h"
#include "data/spectrum.h"
#include "support/datafixture.h"
#include "support/filecheck.h"

using namespace datatest;

namespace datacommands_test {

class Commands : public DataTest {
 protected:
  void Check() { EXPECT_EQ(CheckIndexes(*data), ""); }
  // Handed to the data object directly: the bus's variable store knows no test device.
  void Variable(const wxString& name, const wxString& text, int device) {
    cVarCommand command(ch_OtherVars, name, text, device);
    recorder->Run([&] { data->OnVariableCommand(&command); });
  }
  void Plain(const wxString& text) { recorder->Post(std::make_unique<cCommand>(ch_Unknown, text)); }
  // Both casts are unchecked, so the position must hold a sync entry such as a comment, a device
  // line or a chart start; a measurement there would be read as the wrong type.
  wxString DescriptionAt(int p) const { return static_cast<const cSync*>(data->Entries().Item(p))->GetDescription(); }
  wxString TextAt(int p) const { return static_cast<const cSync*>(data->Entries().Item(p))->GetText(); }
  std::vector<std::string> FilesIn(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
  }
};

TEST_F(Commands, DownloadFinishedOutsideAMergeAnnouncesTheLatestNumber) {
  const std::string path = qvtest::TestHome() + "/finished.tov";
  data->EnableAutosave(path);
  Deliver(Pulse(kBaseTime, 1, 4));
  Deliver(Online(kBaseTime + 10, 1, 4));
  recorder->Clear();
  Variable("DownloadFinished", "1", -1);
  // The announced 4 is the number both records carry. The command also leaves no line waiting for
  // the autosave file and has the next measurement begin with a chart start.
  EXPECT_EQ(Announced(), (std::vector<std::string>{"14 MN=4 @-1", "0 Update"}));
  EXPECT_EQ(data->PendingLineCount(), 0);
  EXPECT_TRUE(data->ChartStartNeeded());
}

TEST_F(Commands, MergedDownloadIsRenumberedByDistanceAndLosesItsCurveMarks) {
  Deliver(Sync(kBaseTime, kSyncChartStart));
  data->SetMergeDistance(10000);
  data->SetMode(cData::kModeMerging);
  Deliver(Pulse(kBaseTime + 20000, 1, 9));
  Deliver(Pulse(kBaseTime + 0, 1, 9));
  Deliver(Sync(kBaseTime + 1, kSyncLightCurveStart));
  Deliver(Pulse(kBaseTime + 4000, 2, 9));
  Deliver(new cSpectrum(kBaseTime + 5, "", "", {}, {}, 1, 1, 1, 0, 0));
  Deliver(Pulse(kBaseTime + 6000, 2, 9));
  recorder->Clear();
  Variable("DownloadFinished", "1", -1);
  Check();
  std::vector<int> numbers, codes;
  for (const cRecord* r : data->Entries().Items()) {
    codes.push_back(r->GetTypeCode());
    if (r->GetTypeCode() == kTypeSatMeasure) numbers.push_back(MeasureNumberOf(r));
  }
  // In order of time the pulses stand at 0, 4000, 6000 and 20000 ms. The first two lie within the
  // merge distance of 10000 and come from different devices, so they share number 1; at 6000
  // device 2 pulses again and gets 2; 20000 is 14000 further on and gets 3. The delivered number 9
  // is gone.
  EXPECT_EQ(numbers, (std::vector<int>{1, 1, 2, 3}));
  // The chart start stays first although a pulse has the same time. The light curve start and the
  // spectrum that came with the download are removed.
  EXPECT_EQ(codes, (std::vector<int>{0, 15, 15, 15, 15}));
  EXPECT_EQ(Announced(), (std::vector<std::string>{"14 MN=3 @-1", "0 Update"}));
  EXPECT_EQ(data->Mode(), cData::kModeNormal);
}

TEST_F(Commands, SerialNumbersGoInsideTheParenthesesOnly) {
  Deliver(Sync(0, kSyncDeviceLine, "Device Nr: #1, VELL-TOV-II"));
  Deliver(Sync(0, kSyncDeviceLine, "Device Nr: #13, Other ()"));
  struct Case {
    int device;
    const char* serial;
    int position;
    const char* description;
  };
  // The rows build on each other: the first adds parentheses, the second replaces the 1 inside
  // them and must leave the 1 of #1 alone. Device 1 must also not match the line of #13, whose
  // parentheses stand empty until the third row.
  const Case cases[] = {
      {1, "1", 0, "Device Nr: #1, VELL-TOV-II (1)"},
      {1, "77", 0, "Device Nr: #1, VELL-TOV-II (77)"},
      {13, "X9", 1, "Device Nr: #13, Other (X9)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    recorder->Clear();
    Variable("DeviceSerialNr", c.serial, c.device);
    EXPECT_EQ(DescriptionAt(c.position).utf8_string(), c.description);
    EXPECT_EQ(Posted({ch_Comment}), std::vector<std::string>{"5 CommentChanged 12 " + std::to_string(c.position)});
  }
}

TEST_F(Commands, DeviceCommentReadsTheNumberUpToTheComma) {
  Deliver(Sync(0, kSyncDeviceLine, "Device Nr: #3, A"));
  Deliver(Sync(0, kSyncDeviceLine, "Device Nr: #13, B"));
  data->Entries().ClearModified();
  recorder->Clear();
  // A 3 also occurs in #13, so a search for the bare digit could touch the second line as well.
  // The modified flag was cleared because the deliveries set it; a device comment is expected to
  // leave it clear.
  Variable("DeviceComment", "left bench", 3);
  EXPECT_EQ(TextAt(0).utf8_string(), "left bench");
  EXPECT_EQ(TextAt(1).utf8_string(), "");
  EXPECT_FALSE(data->Entries().IsModified());
  EXPECT_EQ(Posted({ch_Comment}), std::vector<std::string>{"5 CommentChanged 12 0"});
}

TEST_F(Commands, AddChannelInsertsDeviceLinesAndANewDeviceCommentAfterMeasures) {
  TestDevice device(5, 26, 0x87, "VELL-TOV-II");
  device.comment = "c";
  device.isVirtual = true;
  recorder->Post(std::make_unique<cDeviceCommand>("AddChannel", &device));
  EXPECT_EQ(data->Entries().GetCount(), 0);
  device.isVirtual = false;
  recorder->Post(std::make_unique<cDeviceCommand>("AddChannel", &device));
  EXPECT_EQ(Announced(), std::vector<std::string>{"5 NewComment 0"});
  EXPECT_EQ(DescriptionAt(0), "Device Nr: #5, VELL-TOV-II");
  EXPECT_FALSE(data->Entries().IsModified());
  Deliver(Pulse(kBaseTime, 5, 1));
  recorder->Clear();
  recorder->Post(std::make_unique<cDeviceCommand>("AddChannel", &device));
  Check();
  // Before this command the entries are device line, chart start and pulse. The second device line
  // goes in at 1, behind the first, and moves the other two to 2 and 3; since a measurement
  // already exists, a New Device comment follows at 4.
  EXPECT_EQ(Announced(), (std::vector<std::string>{"5 NewComment 1", "5 NewComment 4"}));
  EXPECT_EQ(DescriptionAt(4), "New Device: #5: VELL-TOV-II");
}

TEST_F(Commands, TemperatureUnitAndDataAmount) {
  // The unit is already true here, so nothing is posted; the two real changes after it post one
  // command each.
  data->SetTemperatureUnit(true);
  EXPECT_EQ(Posted(), std::vector<std::string>{});
  data->SetTemperatureUnit(false);
  data->SetTemperatureUnit(true);
  EXPECT_EQ(Posted(), (std::vector<std::string>{"0 UnitsChanged", "0 UnitsChanged"}));
  recorder->Clear();
  data->SetMode(cData::kModeLoading);
  // The whole thousand is told with the thousandth record, not with the 1024th.
  for (int i = 0; i < 1000; ++i) data->InsertEntry(Online(kBaseTime + i, 1, 0), true);
  ASSERT_EQ(Posted({ch_FastMeasure}).back(), "7 DataMemoryAmount=1");
  // Below 1000 records each one is told in thousandths, 0.001 to 0.999; after that just full
  // thousands are. So 2048 records give 999 + 2 lines, the last two being 1 and 2.
  for (int i = 1000; i < 2048; ++i) data->InsertEntry(Online(kBaseTime + i, 1, 0), true);
  const std::vector<std::string> lines = Posted({ch_FastMeasure});
  ASSERT_GE(lines.size(), 999u);
  for (int i = 0; i < 999; ++i)
    ASSERT_EQ(lines[size_t(i)], wxString::Format("7 DataMemoryAmount=0.%03d", i + 1).utf8_string()) << i;
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 999, lines.end()),
            (std::vector<std::string>{"7 DataMemoryAmount=1", "7 DataMemoryAmount=2"}));
}

TEST_F(Commands, CommentsGoRightAfterTheirRow) {
  Deliver(Sync(kBaseTime, kSyncChartStart));
  Deliver(Pulse(kBaseTime + 10, 1, 1));
  Deliver(Pulse(kBaseTime + 20, 1, 2));
  recorder->Clear();
  // The comment after row 2 is added first; the other order would have moved that row to 3. The
  // announced number is the row a comment follows: the one announced with 0 stands at position 1.
  data->AddComment(2, "last", "after the last row");
  Check();
  data->AddComment(0, "first", "after the chart start");
  Check();
  EXPECT_EQ(data->ReportRowCount(), 5);
  EXPECT_EQ(DescriptionAt(1), "after the chart start");
  EXPECT_EQ(Announced(), (std::vector<std::string>{"5 NewComment 2", "5 NewComment 0"}));
}

TEST_F(Commands, SaveWithAutoFilenameWritesOnlyIntoAWritableFolder) {
  Deliver(Pulse(kBaseTime, 1, 1));
  const std::string folder = qvtest::TestHome() + "/auto";
  std::filesystem::create_directories(folder + "/sub");
  WriteBytes(folder + "/plain", "x");
  const std::string name = "QuorvantelDataFile-" + std::to_string(kBaseTime) + ".tov";
  struct Case {
    const char* name;
    std::string command;
    bool written;
  };
  // The refused rows stand before the one that saves, since a save clears the modified flag that
  // they expect to be still set. A blank with nothing after it is refused, while the bare command
  // further down saves into the documents folder.
  const Case cases[] = {
      {"missing folder", "SaveWithAutoFilename " + folder + "/missing", false},
      {"regular file", "SaveWithAutoFilename " + folder + "/plain", false},
      {"empty rest", "SaveWithAutoFilename ", false},
      {"folder through ..", "SaveWithAutoFilename " + folder + "/sub/..", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder->Clear();
    Plain(c.command);
    EXPECT_EQ(std::filesystem::exists(folder + "/" + name), c.written);
    EXPECT_EQ(Posted({ch_Info}).size(), c.written ? 0u : 1u);
    EXPECT_EQ(data->Entries().IsModified(), !c.written);
  }
  EXPECT_EQ(ReadWithPython(folder + "/" + name).checks, "bom=0 utf8=1 crlf=1");
  Plain("SaveWithAutoFilename");
  EXPECT_TRUE(std::filesystem::exists(std::string(GetDocumentsFolder().utf8_str()) + "/" + name));

  // A folder whose name is Latin-9 bytes, not UTF-8, under a Latin-9 locale.
  const std::string latin = qvtest::TestHome() + "/caf\xe9";
  std::filesystem::create_directories(latin);
  ASSERT_NE(std::setlocale(LC_ALL, "en_US.ISO-8859-15"), nullptr) << "locales-all is not installed";
  Deliver(Pulse(kBaseTime + 1, 1, 2));
  recorder->Clear();
  // The name is made from the bytes under the Latin-9 locale and has to be turned back under the
  // same one to reach the folder, so the locale is reset after the command, not before.
  Plain("SaveWithAutoFilename " + wxString(latin.c_str(), wxConvLibc));
  std::setlocale(LC_ALL, "C");
  EXPECT_TRUE(Posted({ch_Info}).empty());
  EXPECT_TRUE(std::filesystem::exists(latin + "/" + name));
}

// In a folder that others may write to (mode 0777, or 1777 as the temporary folder), another user plants links
// to the user's own file, a FIFO with a reader and a dangling link at the coming names: the data goes to the
// first free name, nothing is written through a link or into the FIFO, and all that was planted stays.
TEST_F(Commands, SaveWithAutoFilenameMakesANewFileWhateverStandsAtItsName) {
  Deliver(Pulse(kBaseTime, 1, 1));
  const std::string victim = qvtest::TestHome() + "/thesis.txt";
  for (const mode_t mode : {mode_t(0777), mode_t(01777)}) {
    SCOPED_TRACE(mode == 0777 ? "a shared folder" : "a shared folder with the sticky bit");
    char made[] = "/tmp/qv-shared-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    ASSERT_EQ(chmod(made, mode), 0);
    const std::string shared = made;
    WriteBytes(victim, "ours\n");
    ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
    const std::string stem = shared + "/QuorvantelDataFile-" + std::to_string(kBaseTime);
    // The first name has no number and the next ones count from 2, so with these four taken the
    // save must end at -5.
    const std::vector<std::string> planted = {stem + ".tov", stem + "-2.tov", stem + "-3.tov", stem + "-4.tov"};
    qvtest::AsAnotherUser([&] {
      if (symlink(victim.c_str(), planted[0].c_str()) != 0 || symlink(victim.c_str(), planted[1].c_str()) != 0 ||
          mkfifo(planted[2].c_str(), 0666) != 0 || symlink("/nowhere/at/all", planted[3].c_str()) != 0)
        _exit(4);
    });
    // With a reader present, a wrong write into the FIFO would succeed and show up in the read
    // below. O_NONBLOCK lets this open and that read return although there is no writer.
    const int reader = open(planted[2].c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    recorder->Clear();
    Plain("SaveWithAutoFilename " + wxString::FromUTF8(shared));
    char byte = 0;
    EXPECT_LE(read(reader, &byte, 1), 0) << "the FIFO got bytes";
    close(reader);
    EXPECT_TRUE(Posted({ch_Info}).empty());
    EXPECT_FALSE(data->Entries().IsModified());
    EXPECT_EQ(ReadBytes(victim), "ours\n");
    for (const std::string& name : {planted[0], planted[1], planted[3]}) EXPECT_TRUE(std::filesystem::is_symlink(name));
    EXPECT_TRUE(std::filesystem::is_fifo(planted[2]));
    struct stat st {};
    ASSERT_EQ(lstat((stem + "-5.tov").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_NE(ReadBytes(stem + "-5.tov").find("Quorvantel (rev 1255) data file"), std::string::npos);
    EXPECT_EQ(FilesIn(shared).size(), 5u) << "a hidden copy or a second file is left";
    std::filesystem::remove_all(shared);
    // The save has cleared the modified flag; a further record sets it again for the second round.
    Deliver(Pulse(kBaseTime + 1, 1, 2));
  }
}

// What the process holds open: the target of each descriptor.
std::vector<std::string> OpenFiles() {
  // The iterator's own descriptor is among the entries in each call, so it cancels out when two
  // counts are compared.
  std::vector<std::string> targets;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    targets.push_back(std::filesystem::read_symlink(e.path(), error).string());
  }
  return targets;
}

// A batch program that saves in a loop: every save leaves its file closed, so the descriptors stay as they
// were and a file the user deletes gives its space back at once.
TEST_F(Commands, SavesInALoopHoldNoFileOpen) {
  Deliver(Pulse(kBaseTime, 1, 1));
  const std::string folder = qvtest::TestHome() + "/loop";
  std::filesystem::create_directories(folder);
  const size_t before = OpenFiles().size();
  for (int i = 0; i < 200; ++i) {
    now = kBaseTime + i;
    Plain("SaveWithAutoFilename " + folder);
  }
  EXPECT_EQ(FilesIn(folder).size(), 200u);
  EXPECT_TRUE(Posted({ch_Info}).empty());
  std::filesystem::remove_all(folder);
  const std::vector<std::string> open = OpenFiles();
  EXPECT_EQ(open.size(), before);
  // For a descriptor on a removed file Linux still gives the old path, marked as deleted, so the
  // folder name would turn up here.
  for (const std::string& target : open) EXPECT_EQ(target.find(folder), std::string::npos) << target;
}

// The data set is cleared only when a receiver confirms the lines, and only while it holds what was sent:
// a record that came in the meantime, or no confirmation at all, keeps everything.
TEST_F(Commands, InternetTransferClearsOnlyWhatAConfirmedTransferCarried) {
  // countAfter comes on top of what ClearAll leaves: the automatic chart start and three records
  // make 4, one more record 5.
  struct Case {
    const char* name;
    bool confirm;
    bool recordInBetween;
    int countAfter;
    bool warned;
  } cases[] = {
      {"not confirmed", false, false, 4, false},
      {"confirmed", true, false, 0, false},
      {"confirmed after a new record", true, true, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data->ClearAll();
    const int deviceLines = data->Entries().GetCount();
    Deliver(Pulse(kBaseTime, 1, 1));
    Deliver(Online(kBaseTime + 1, 1, 1));
    Deliver(Pulse(kBaseTime + 2, 1, 2));
    // Stays -1 if no lines come at all. The taker keeps the callback instead of calling it, so the
    // test decides whether and when the transfer is confirmed, and can slip a record in before.
    int lines = -1;
    std::function<void()> delivered;
    struct Taker : cCommandProcessor {
      int* count;
      std::function<void()>* delivered;
      Taker(int* count, std::function<void()>* delivered) : count(count), delivered(delivered) {
        Subscribe({ch_DataStringDelivery}, cc_None, false);
      }
      void OnStringDeliveryCommand(cStringDeliveryCommand* command) override {
        *count = int(command->Lines()->size());
        *delivered = command->onDelivered;
      }
    } taker(&lines, &delivered);
    recorder->Clear();
    Plain("StartInternetTransfer");
    EXPECT_EQ(lines, 2);
    ASSERT_TRUE(delivered);
    EXPECT_TRUE(data->IsSubscribed());
    if (c.recordInBetween) Deliver(Pulse(kBaseTime + 3, 1, 3));
    if (c.confirm) delivered();
    EXPECT_EQ(data->Entries().GetCount(), deviceLines + c.countAfter);
    EXPECT_EQ(!Posted({ch_Info}).empty(), c.warned);
  }
}

TEST_F(Commands, WarningsFlaggedForTheDataBecomeComments) {
  recorder->Post(std::make_unique<cWarningCommand>("AddWarning", "kept", 0, true));
  recorder->Post(std::make_unique<cWarningCommand>("AddWarning", "not kept", 0, false));
  ASSERT_EQ(data->Entries().GetCount(), 1);
  EXPECT_EQ(DescriptionAt(0), "kept");
  EXPECT_EQ(data->Entries().Item(0)->GetTime(), kBaseTime);
}

TEST_F(Commands, FoFmReferencesReachLaterPulsesAndStoredValuesStay) {
  data->SetMode(cData::kModeLoading);
  data->InsertEntry(new cSatMeasure(kBaseTime, 1, 26, 1, 300, 1200, 0, 235, 84, NO_VALUE, true, ' ', true), false);
  data->InsertEntry(Pulse(kBaseTime + 10, 1, 2), false);
  auto* stored = new cSatMeasure(kBaseTime + 20, 2, 26, 3, 500, 1000, 250, 235, 84, 280, 310, 1150, false, ' ', true);
  data->InsertEntry(stored, false);
  // Read before the references are applied, so that the check below can tell whether the stored
  // value was recomputed.
  const int32_t qP = stored->GetValue(vt_qP);
  data->Entries().ClearModified();
  data->ApplyFoFmReferences(true);
  // Item 2 is the second pulse, since one entry that the test did not insert stands before the
  // two. It takes 300 and 1200 from the first pulse, while the stored measurement keeps its own
  // 310. Applying references does not count as a change of the data.
  const auto* second = static_cast<const cSatMeasure*>(data->Entries().Item(2));
  EXPECT_EQ(second->GetValue(vt_Fo), 300);
  EXPECT_EQ(second->GetValue(vt_Fm), 1200);
  EXPECT_EQ(stored->GetValue(vt_Fo), 310);
  EXPECT_EQ(stored->GetValue(vt_qP), qP);
  EXPECT_FALSE(data->Entries().IsModified());
}

}  // namespace datacommands_test
