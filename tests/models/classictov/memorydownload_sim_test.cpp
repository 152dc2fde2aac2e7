// The memory download of a classic device against the simulator's classic memory on a pty, through the real
// scheduler: blocks one character at a time at the slow pace, each next request from the answer handler,
// a spoiled XOR byte asked again, silence at the first block and at later ones, abort and memory clear.
#include <algorithm>

#include <gtest/gtest.h>

#include "comm/comproc.h"
#include "comm/intellicomport.h"
#include "tests/devices/support/downloadmodels.h"
#include "tests/devices/support/simline.h"
#include "tests/models/classictov/classicfixture.h"

namespace qvtest {
namespace memorydownload_sim_test {

// Notes, for every memory block answer, how many jobs its handler added to the port.
class SimClassic : public Recording<cVellTov> {
 public:
  SimClassic() : Recording<cVellTov>(false, false, 0) {}
  // The queue length is taken before and after the inherited handler, and the difference is what
  // the handler itself added. Taking it later would mix in what the scheduler does between
  // answers. Answers outside the range of block ids are passed on but not noted, and a missing
  // port counts as an empty queue.
  void OnRawComAnswer(int status, int requestId, const std::string& command, const std::string& answer,
                      std::int64_t time, int port) override {
    const cIntelliComPort* line = cComProc::Instance()->Port(0);
    const size_t before = line ? line->QueueLength() : 0;
    Recording<cVellTov>::OnRawComAnswer(status, requestId, command, answer, time, port);
    if (requestId >= clIdFirstBlock && requestId <= clIdSpareBlock)
      queuedByHandler.push_back(int((line ? line->QueueLength() : 0) - before));
  }
  std::vector<int> queuedByHandler;
};

cDevice* MakeSimClassic(const cModelArguments&) { return new SimClassic(); }

std::string Memory(int records, const std::string& faults = "") {
  // The fault objects are pasted between the brackets as they stand, so several must come already
  // separated by commas. With no faults the list is simply empty.
  return R"([{"name": "classic", "kind": "binary", "model": "classic_fluorometer", "records": )" +
         std::to_string(records) + R"(, "faults": [)" + faults + "]}]";
}

class ClassicSimDownload : public DeviceFixture {
 protected:
  // The maker has to be in place before a device of model 19 is created, or the factory would
  // build the plain class, and the cast in Make would return null.
  ClassicSimDownload() { SetModelMakerOverride(19, &MakeSimClassic); }
  // The device on the line once its start-up queries are answered.
  SimClassic* Make(SimLine& line, int records) {
    cDevice* device = nullptr;
    recorder->Run([&] { device = collection->CreateDevice(0, kClassicNumber, 19, 0x10, false, "", 0); });
    auto* classic = dynamic_cast<SimClassic*>(device);
    if (!classic) return nullptr;
    // Start-up counts as done when the device knows the number of records and "lr" is the latest
    // request. The condition on the count alone could hold while queries are still going out.
    line.Run([&] { return classic->MemoryRecordCount() == records && !line.Requests().empty() &&
                          line.Requests().back() == "lr\r"; },
             20000);
    // A condition that is never true just lets the line run for 50 more steps, so that the answer
    // to the last query is dealt with. The number of requests seen by then separates start-up from
    // download, which is why it is taken after this run.
    line.Run([] { return false; }, 50);
    startup = line.Requests().size();
    return classic;
  }
  void Download() { recorder->Post(std::make_unique<cVarCommand>(ch_MemDev, "MemDownload", 1, kClassicNumber)); }
  // The blocks asked for after the start-up queries.
  std::vector<std::string> Blocks(const SimLine& line) const {
    // Counting begins after start-up because that phase sends an "ob4000" of its own, which would
    // pass for a block request. The closing carriage return is cut off, so "ob1\r" is listed as
    // "ob1".
    std::vector<std::string> blocks;
    for (size_t i = startup; i < line.Requests().size(); ++i) {
      const std::string& r = line.Requests()[i];
      if (r.starts_with("ob")) blocks.push_back(r.substr(0, r.size() - 1));
    }
    return blocks;
  }
  size_t startup = 0;
  static std::vector<std::string> Imports(SimClassic& device) {
    std::vector<std::string> imports;
    for (const auto& call : device.calls)
      if (call.starts_with("ParseMemoryRecord")) imports.push_back(call.substr(18));
    return imports;
  }
};

TEST_F(ClassicSimDownload, MemoriesArriveRecordByRecordAndEnd) {
  struct Row {
    const char* name;
    int records;
    std::string faults;
    std::vector<std::string> blocks;
    std::vector<std::string> imports;
    std::string warning;
  };
  // A fault with a count of 1 spoils a single answer, so the second request for that block
  // succeeds and no record is lost. A silence without a count lasts through the repeats, and the
  // block is given up. One lost block lets the download run on to its end, while three in a row,
  // ob5 to ob7 here, stop it before ob8.
  const Row rows[] = {
      {"three records", 3, "", {"ob1", "ob2", "ob3"}, {"1 32", "2 32", "3 32"}, ""},
      {"only record 1", 1, "", {"ob1"}, {"1 32"}, ""},
      {"a spoiled XOR byte is asked again", 3, R"({"kind": "bad_xor", "match": "ob2", "count": 1})",
       {"ob1", "ob2", "ob2", "ob3"}, {"1 32", "2 32", "3 32"}, ""},
      {"a short reply is asked again", 3, R"({"kind": "short", "match": "ob3", "count": 1})",
       {"ob1", "ob2", "ob3", "ob3"}, {"1 32", "2 32", "3 32"}, ""},
      {"one silent block is skipped", 4, R"({"kind": "silence", "match": "ob2"})",
       {"ob1", "ob2", "ob3", "ob4"}, {"1 32", "3 32", "4 32"},
       "#3, VELL-TOV: memory download incomplete (damaged reply): 3 of 4 records received"},
      // Not at "ob4": it would also silence the start-up's "ob4000".
      {"silent from a later block on", 9, R"({"kind": "silence", "match": "ob5"}, {"kind": "silence", "match": "ob6"},
                                            {"kind": "silence", "match": "ob7"})",
       {"ob1", "ob2", "ob3", "ob4", "ob5", "ob6", "ob7"}, {"1 32", "2 32", "3 32", "4 32"},
       "#3, VELL-TOV: memory download incomplete (device lost): 4 of 9 records received"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SimLine line(Memory(row.records, row.faults), "classic.json");
    ASSERT_TRUE(line.Open());
    SimClassic* device = Make(line, row.records);
    ASSERT_NE(device, nullptr);
    DownloadCollector got;
    Download();
    // The limit is far above that of the other waits, because a silent block has to run through
    // its timeouts before the download goes on.
    ASSERT_TRUE(line.Run([&] { return got.Count("ProgressWindowClose") > 0; }, 400000)) << "no end";
    line.Run([] { return false; }, 50);
    std::vector<std::string> blocks = Blocks(line);
    // std::unique joins neighbouring equal entries only, which is enough because repeats of a
    // block directly follow each other. It makes the check independent of how often a silent block
    // is asked for. The rows with a spoiled or short reply compare the full list as well, where
    // the one repeat must show.
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    std::vector<std::string> expected = row.blocks;
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(blocks, expected) << "each block asked for, the spoiled ones again";
    if (row.faults.find("xor") != std::string::npos || row.faults.find("short") != std::string::npos) {
      EXPECT_EQ(Blocks(line), row.blocks);
    }
    EXPECT_EQ(Imports(*device), row.imports);
    EXPECT_EQ(got.Count("ProgressWindowClose"), 1);
    // The step count follows the different blocks, not the requests: ob1, ob2, ob2, ob3 gives two
    // steps, as the repeat adds none and the last block closes the window.
    EXPECT_EQ(got.Count("ProgressWindowProgress=1"), int(row.blocks.size() > 1 ? expected.size() - 1 : 0));
    EXPECT_EQ(got.warnings, row.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.warning});
    EXPECT_FALSE(device->DownloadRunning());
    EXPECT_FALSE(device->IsVirtual()) << "lost blocks do not lose the device";
    // Every answer but the last queued the next request itself.
    std::vector<int> queued(device->queuedByHandler.size(), 1);
    // The expected list takes its length from the noted one, so this checks the pattern and not
    // the number of answers: one new job after each, none after the last. The guard is needed
    // because back() on an empty vector is undefined.
    if (!queued.empty()) queued.back() = 0;
    EXPECT_EQ(device->queuedByHandler, queued);
    // A connected device is not removed by RemoveVirtualChannels, so it is made virtual first. The
    // next row can then create channel 3 again on its own line, and the device pointer must not be
    // used after this.
    Change([&] {
      device->Virtualize();
      collection->RemoveVirtualChannels();
    });
  }
}

TEST_F(ClassicSimDownload, BlocksGoOutOneCharacterEverySixTicks) {
  SimLine line(Memory(2), "classic.json");
  ASSERT_TRUE(line.Open());
  SimClassic* device = Make(line, 2);
  ASSERT_NE(device, nullptr);
  Download();
  int ticks = 0;
  // The comma expression counts a tick and yields false, and the || skips it once the request has
  // reached the simulator. The count is therefore the number of steps without a complete request.
  ASSERT_TRUE(line.Run([&] { return line.Requests().size() > startup || (++ticks, false); }, 200));
  // "ob1" and its carriage return are four characters with three gaps between them, so at least 18
  // ticks pass. The upper limit of 26 allows a fourth gap before the first character and two ticks
  // to spare.
  EXPECT_GE(ticks, 3 * 6) << "four characters, six ticks apart";
  EXPECT_LE(ticks, 4 * 6 + 2);
}

TEST_F(ClassicSimDownload, SilenceAtTheFirstBlockLosesTheDeviceAndClosesOnce) {
  // The same fault at a later block would only cost that record. With no answer to the first one
  // the device itself is taken for lost and becomes virtual.
  SimLine line(Memory(5, R"({"kind": "silence", "match": "ob1"})"), "classic.json");
  ASSERT_TRUE(line.Open());
  SimClassic* device = Make(line, 5);
  ASSERT_NE(device, nullptr);
  DownloadCollector got;
  Download();
  ASSERT_TRUE(line.Run([&] { return got.Count("ProgressWindowClose") > 0; }, 400000)) << "no end";
  line.Run([] { return false; }, 50);
  EXPECT_TRUE(device->IsVirtual());
  EXPECT_EQ(got.Count("ProgressWindowClose"), 1);
  EXPECT_EQ(std::count(got.warnings.begin(), got.warnings.end(),
                       "#3, VELL-TOV: memory download incomplete (device lost): 0 of 5 records received"),
            1);
  EXPECT_TRUE(Imports(*device).empty());
}

TEST_F(ClassicSimDownload, AbortAndClear) {
  SimLine line(Memory(30), "classic.json");
  ASSERT_TRUE(line.Open());
  SimClassic* device = Make(line, 30);
  ASSERT_NE(device, nullptr);
  DownloadCollector got;
  Download();
  // By the time the third record is imported its handler has queued ob4. The abort thus finds one
  // block under way, which explains four requests but 3 of 30 records in the warning.
  ASSERT_TRUE(line.Run([&] { return Imports(*device).size() >= 3; }, 20000));
  recorder->Post(std::make_unique<cCommand>(ch_Progress, "ProgressWindowAborted"));
  ASSERT_TRUE(line.Run([&] { return got.Count("ProgressWindowClose") > 0; }, 20000));
  // The extra steps after the close give a wrongly queued request time to show up in the list.
  line.Run([] { return false; }, 200);
  EXPECT_EQ(Blocks(line).size(), 4u) << "the block under way answers, nothing more is asked";
  EXPECT_EQ(got.warnings,
            std::vector<std::string>{"#3, VELL-TOV: memory download incomplete (aborted): 3 of 30 records received"});

  // Start-up and download messages are dropped here, so the MemEnd=0 found below belongs to the
  // clear.
  recorder->Clear();
  recorder->Post(std::make_unique<cVarCommand>(ch_MemDev, "MemClear", 1, kClassicNumber));
  ASSERT_TRUE(line.Run([&] { return device->MemoryRecordCount() == 0; }, 20000));
  const auto lines = recorder->Lines({ch_MemDev});
  EXPECT_NE(std::find(lines.begin(), lines.end(), "17 MemEnd=0 @3"), lines.end());
  EXPECT_EQ(line.Requests().back(), "me\r");
  EXPECT_EQ(line.Requests()[line.Requests().size() - 2], "mez\r");
}

}  // namespace memorydownload_sim_test
}  // namespace qvtest
