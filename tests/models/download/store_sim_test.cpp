// End to end on the simulator's pty with the real scheduler: a LUN-TOV reads the memory and the file list at
// start-up, downloads two files (the second across the memory end) into records with the progress window's
// steps, reads the list again after "MN" when the status reply says so (also when that reply is the first, asked
// again to learn its length), sends the network settings of a WOLDE-TOV (only the current one of two, with no
// password on the standard output or in the device log, also when the first try goes unanswered), ends a
// download at once when the instrument falls silent with an "MR" pending, and zeroes the depth of a
// KARSEL-TOV-II.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/varcommand.h"
#include "data/sync.h"
#include "tests/comm/comtestsupport.h"
#include "tests/devices/support/simline.h"
#include "tests/models/download/downloadfixture.h"

namespace qvtest {
namespace store_sim_test {

// Has to agree with the "address" in the simulator settings and with the "@5" in the expected
// lines.
constexpr int kAddress = 5;

// Builds the simulator's settings as JSON. The memory holds 40 datasets and file 2 starts at 38,
// so its three lie at 38, 39 and 0, across the end. The faults text goes between the brackets of a
// list: pass nothing for a faultless instrument, or one or more JSON objects separated by commas.
std::string Instrument(const std::string& faults) {
  return R"([{"name": "store", "model": "vell2_store", "address": 5, "firmware": 144, "memory_size": 40,
    "per_reply": 3, "files": [
      {"number": 1, "first": 10, "datasets": [["N", ")" + StoredFileHeader(1) + R"("], ["F", ")" + StoredPulse() + R"("],
                                             ["T", "6a00002001414243"]]},
      {"number": 2, "first": 38, "datasets": [["N", ")" + StoredFileHeader(2) + R"("], ["F", ")" + StoredPulse() + R"("],
                                             ["F", ")" + StoredPulse() + R"("]]}],
    "faults": [)" + faults + "]}]";
}

// Joins a simulated instrument on a SimLine with devices from the real factory. Nothing moves by
// itself: the tests post a command, let line.Run() work until a condition holds or the time is up,
// and then compare the requests, the posted lines and the instrument's states.
class StoreSimTest : public DeviceFixture {
 public:
  // Takes the bare command out of each request by dropping 2 characters in front and 3 behind, so
  // a request of 7 characters gives two letters such as "MI". Requests of 5 or fewer have no text
  // and are skipped, so positions in the result need not match those in Requests(). Pass an
  // earlier Requests().size() as from to see only what came later.
  static std::vector<std::string> Commands(const SimLine& line, size_t from = 0) {
    std::vector<std::string> texts;
    for (size_t k = from; k < line.Requests().size(); ++k) {
      const std::string& r = line.Requests()[k];
      if (r.size() > 5) texts.push_back(r.substr(2, r.size() - 5));
    }
    return texts;
  }
  // Creates the device and runs the line until the file list has arrived. It gives null for a
  // class without a file store, but a list that never comes only uses up the waiting time, so a
  // test that needs the list must check its size.
  cDownloadVell2Tov* Start(SimLine& line, int type) {
    cDownloadVell2Tov* device = nullptr;
    recorder->Run([&] {
      device = dynamic_cast<cDownloadVell2Tov*>(collection->CreateDevice(0, kAddress, type, 0x90, false, "", 0));
    });
    if (device) line.Run([&] { return !device->FileList().empty(); }, 2000);
    return device;
  }
  // Counts equal lines over all channels since the last Clear(), so a message posted twice is
  // noticed.
  int Count(const std::string& wanted) const {
    const std::vector<std::string> lines = recorder->Lines({});
    return int(std::count(lines.begin(), lines.end(), wanted));
  }
  void Post(std::unique_ptr<cBaseCommand> command) { recorder->Post(std::move(command)); }

  RegisteredStoreModels models;
  DataCatcher data;
};

TEST_F(StoreSimTest, ListAndDownload) {
  SimLine line(Instrument(""), "store.json");
  ASSERT_TRUE(line.Open());
  cDownloadVell2Tov* device = Start(line, 29);
  ASSERT_NE(device, nullptr);
  ASSERT_EQ(device->FileList().size(), 2u) << "the memory and its first page at start-up";
  // Datasets 38 and 39, then 0 after the memory end.
  EXPECT_EQ(device->FileList()[1].datasetCount, 3);
  const std::vector<std::string> early = Commands(line);
  // The memory size must be asked for before the page. If "MI" were missing, its position would be
  // the end of the list and the comparison would fail.
  EXPECT_LT(std::find(early.begin(), early.end(), "MI") - early.begin(),
            std::find(early.begin(), early.end(), "ML00") - early.begin());

  recorder->Clear();
  // Index 0 is downloaded first, as a selection runs from its last entry to its first.
  Post(std::make_unique<cVarListCommand>(ch_MemDev, "MemDownload", std::vector<int>{1, 0}, kAddress));
  // Three datasets in each of the two files.
  EXPECT_EQ(Count("22 ProgressWindowOpen=6;Abort;Downloading data"), 1);
  ASSERT_TRUE(line.Run([&] { return !device->IsDownloading(); }, 3000));
  EXPECT_EQ(Count("22 ProgressWindowProgress=1"), 5) << "two headers and three pulses; the comment takes none";
  EXPECT_EQ(Count("16 DownloadFinished=1 @5"), 1);
  EXPECT_EQ(Count("22 ProgressWindowClose"), 1);
  std::vector<std::string> marks;
  // Keeps only the chart marks among the records. Each file must bring its own start and stop, in
  // this order, so a download that ran the two files together would show just one pair.
  for (const auto& record : data.records)
    if (auto* sync = dynamic_cast<const cSync*>(record.get()))
      if (sync->GetTypeCode() == kSyncChartStart || sync->GetTypeCode() == kSyncChartEnd)
        marks.push_back(sync->GetDescription().utf8_string());
  EXPECT_EQ(marks, (std::vector<std::string>{"Chart start", "Chart stop", "Chart start", "Chart stop"}));
}

// The instrument reports a new file once, in its next status reply, and clears the report with it: the page
// is read again also when that reply is the device's first, which is asked again to learn its length.
struct ChangedListCase {
  const char* name;
  int statusRepliesBefore;  // taken before the new file is made
};
// Makes the test framework print the case's name instead of its raw bytes.
void PrintTo(const ChangedListCase& c, std::ostream* os) { *os << c.name; }
class StoreChangedListTest : public StoreSimTest, public testing::WithParamInterface<ChangedListCase> {};

TEST_P(StoreChangedListTest, ANewFileIsListed) {
  SimLine line(Instrument(""), "changed.json");
  ASSERT_TRUE(line.Open());
  cDownloadVell2Tov* device = Start(line, 29);
  ASSERT_NE(device, nullptr);
  ASSERT_EQ(device->FileList().size(), 2u);
  // Ticks the device once and then gives the line a moment to carry the request and its reply. The
  // condition is never true, so the short run always lasts its full time.
  auto slowTick = [&] {
    recorder->Run([&] { device->OnSlowTick(); });
    line.Run([] { return false; }, 5);
  };
  // Each status poll is answered twice while its length is learned.
  for (int k = 0; k < 80 && line.Count("O") < 2 * GetParam().statusRepliesBefore; ++k) slowTick();
  // Lets a repeated status request still on its way arrive before the count is taken.
  line.Run([] { return false; }, 50);
  // Makes sure that the case is the one meant: no status request at all before the new file, or
  // exactly one poll with its repeat. Otherwise both cases could test the same thing.
  ASSERT_EQ(line.Count("O"), 2 * GetParam().statusRepliesBefore);
  // Requests from here on belong to the new file; the "ML00" of the start-up lies before it and
  // must not be counted.
  const size_t mark = line.Requests().size();
  Post(std::make_unique<cVarCommand>(ch_MemDev, "CreateNewFile", 1, kAddress));
  line.Run([] { return false; }, 50);
  // Stops as soon as the third file is listed; the limit keeps a missed report from looping for
  // ever.
  for (int k = 0; k < 40 && device->FileList().size() < 3; ++k) slowTick();
  const std::vector<std::string> later = Commands(line, mark);
  ASSERT_FALSE(later.empty());
  EXPECT_EQ(later.front(), "MN");
  EXPECT_EQ(device->FileList().size(), 3u) << "the status reply's bit reads the page again";
  // The status request is answered twice while its length is learned, yet the page may be read
  // only once.
  EXPECT_EQ(std::count(later.begin(), later.end(), "ML00"), 1) << "once";
}

INSTANTIATE_TEST_SUITE_P(Reports, StoreChangedListTest,
                         testing::Values(ChangedListCase{"InTheFirstStatusReply", 0},
                                         ChangedListCase{"InAStatusReplyOfKnownLength", 1}),
                         [](const testing::TestParamInfo<ChangedListCase>& info) { return info.param.name; });

TEST_F(StoreSimTest, SilenceWithReadPendingEndsTheDownload) {
  // The instrument answers the start-up requests as usual and stays silent on "MR" only, so the
  // list is there when the download begins.
  SimLine line(Instrument(R"({"kind": "silence", "match": "MR"})"), "silent.json");
  ASSERT_TRUE(line.Open());
  cDownloadVell2Tov* device = Start(line, 29);
  ASSERT_NE(device, nullptr);
  ASSERT_EQ(device->FileList().size(), 2u);
  recorder->Clear();
  Post(std::make_unique<cVarListCommand>(ch_MemDev, "MemDownload", std::vector<int>{0}, kAddress));
  // The long limit leaves room for the tries to run out before the device is given up.
  ASSERT_TRUE(line.Run([&] { return !device->IsDownloading(); }, 20000));
  EXPECT_TRUE(device->IsVirtual());
  EXPECT_EQ(Count("22 ProgressWindowClose"), 1) << "the window does not stay open";
  EXPECT_EQ(Count("16 DownloadFinished=1 @5"), 1);
}

TEST_F(StoreSimTest, NetworkSettingsReachTheInstrument) {
  SimLine line(Instrument(""), "network.json");
  ASSERT_TRUE(line.Open());
  cDownloadVell2Tov* device = Start(line, 39);
  ASSERT_NE(device, nullptr);
  Post(std::make_unique<cVarCommand>(ch_Setting, "WIFI_SSID", wxString("Lab"), kAddress));
  line.Run([] { return false; }, 50);
  const std::vector<std::string> states = line.States(kAddress);
  // The state holds the command without its letters "KZ". "Lab" and 29 zero bytes fill the 32 of
  // the first field, and comparing only the start leaves the other settings open.
  const std::string expected = "network=008000" + BytesToHexRaw(std::string("Lab") + std::string(29, '\0')) + "01";
  EXPECT_TRUE(std::any_of(states.begin(), states.end(),
                          [&](const std::string& s) { return s.starts_with(expected); }));
}

TEST_F(StoreSimTest, PasswordsReachTheCurrentInstrumentOnlyAndNoTrace) {
  // The first instrument ignores one "KZ", so the password has to be sent again and the error
  // path, where a trace is most likely, is taken as well.
  SimLine line(R"([{"name": "first", "model": "vell2_store", "address": 5, "firmware": 144,
                   "faults": [{"kind": "silence", "match": "KZ", "count": 1}]},
                  {"name": "second", "model": "vell2_store", "address": 6, "firmware": 144}])",
               "passwords.json");
  ASSERT_TRUE(line.Open());
  DeviceLogReader log;
  ASSERT_TRUE(log.Found());
  cDevice* devices[2] = {};
  recorder->Run([&] {
    for (int k = 0; k < 2; ++k) devices[k] = collection->CreateDevice(0, kAddress + k, 39, 0x90, false, "", 0);
  });
  ASSERT_NE(devices[1], nullptr);
  ASSERT_TRUE(devices[0]->IsCurrent());
  // Lets the start-up traffic pass before the output is captured.
  line.Run([] { return false; }, 200);
  // The second password has a letter outside ASCII, so its single byte and its UTF-8 form differ
  // and both must be looked for.
  const std::string passwords[] = {"hunter2pass", "s\xe9same"};
  testing::internal::CaptureStdout();
  Post(std::make_unique<cVarCommand>(ch_Setting, "WIFI_PW", wxString(passwords[0]), -1));
  Post(std::make_unique<cVarCommand>(ch_Setting, "UPLOAD_PASSWORD", BytesToText(passwords[1]), -1));
  // Lists the network settings an instrument has taken, oldest first; an unanswered try adds none.
  auto networks = [&](int address) {
    std::vector<std::string> found;
    for (const std::string& state : line.States(address))
      if (state.starts_with("network=")) found.push_back(state);
    return found;
  };
  line.Run([&] { return networks(kAddress).size() >= 2; }, 3000);
  // Runs on a little after the second setting, so that a surplus "KZ" or one to the other
  // instrument would still show.
  line.Run([] { return false; }, 100);
  const std::string out = testing::internal::GetCapturedStdout();
  // Proves that the failed try wrote something. With an empty output, the search for passwords
  // below would pass without testing anything.
  EXPECT_NE(out.find("Communication error in "), std::string::npos) << "the unanswered try is traced: " << out;

  const std::vector<std::string> first = networks(kAddress);
  ASSERT_EQ(first.size(), 2u) << "one \"KZ\" per setting, the current instrument's";
  EXPECT_NE(first[1].find(BytesToHexRaw(passwords[1])), std::string::npos);
  EXPECT_TRUE(networks(kAddress + 1).empty()) << "the other instrument gets none";
  const std::string logged = log.All();
  // Serves the same purpose for the log: it must hold traffic before the absence of a password
  // means anything.
  ASSERT_NE(logged.find("CS8"), std::string::npos) << "the traffic is logged";
  for (const std::string& password : passwords) {
    std::string upper = BytesToHexRaw(password);
    // The cast to unsigned char is needed because toupper() is undefined for negative values.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    // Looks for the plain bytes, the UTF-8 text and the hex digits in both cases, as a trace could
    // hold any of them.
    for (const std::string& form : {password, BytesToText(password).utf8_string(), BytesToHexRaw(password), upper}) {
      SCOPED_TRACE(form);
      EXPECT_EQ(out.find(form), std::string::npos);
      EXPECT_EQ(logged.find(form), std::string::npos);
    }
  }
}

TEST_F(StoreSimTest, DepthZeroReachesTheInstrument) {
  SimLine line(R"([{"name": "karsel", "model": "vell2_store", "address": 5, "firmware": 144, "depth": 40,
                   "depth_offset": 125}])",
               "depth.json");
  ASSERT_TRUE(line.Open());
  cDevice* created = nullptr;
  recorder->Run([&] { created = collection->CreateDevice(0, kAddress, 27, 0x90, false, "", 0); });
  auto* device = dynamic_cast<cKarsel2Tov*>(created);
  ASSERT_NE(device, nullptr);
  // The new zero is worked out from two values that arrive in different replies, so the ticks go
  // on until both are there or 40 have passed.
  for (int k = 0; k < 40 && (device->DepthReading() == NO_VALUE || device->VariableValue("DEPTHO") != 125); ++k) {
    recorder->Run([&] { device->OnSlowTick(); });
    line.Run([] { return false; }, 5);
  }
  ASSERT_EQ(device->DepthReading(), 40) << "from the status reply";
  ASSERT_EQ(device->VariableValue("DEPTHO"), 125) << "from the settings reply";
  Post(std::make_unique<cCommand>(ch_Unknown, "DEPTHOZ"));
  line.Run([] { return false; }, 50);
  const std::vector<std::string> states = line.States(kAddress);
  // The reading is added to the old offset: 125 + 40 = 165, which is hex a5.
  EXPECT_EQ(std::count(states.begin(), states.end(), "depth_offset=00a5"), 1) << "the new zero, once";
}

}  // namespace store_sim_test
}  // namespace qvtest
