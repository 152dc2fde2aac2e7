// The ring-buffer memory download on a test model, against the simulator's ring of 16,384 blocks with 4 per
// reply over the real scheduler: ranges, ranges around the ring end and the whole ring arrive block for block
// exactly once; an abort and a silent instrument keep what came, still end the download and say so.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tools/hexparse.h"
#include "tests/devices/support/downloadmodels.h"
#include "tests/devices/support/simline.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {
namespace memorydownload_sim_test {

constexpr int kAddress = 3;
// Has to match the ring size RingTestDevice hands to its helper, since the expected block numbers
// wrap at this value; valid blocks run from 0 to 16383.
constexpr int kRing = 16384;

// The faults text goes unescaped between the brackets of a JSON array, so it has to be empty or
// one or more complete JSON objects separated by commas.
std::string Ring(int address = kAddress, const std::string& faults = "") {
  return R"([{"name": "ring", "model": "ring_memory", "address": )" + std::to_string(address) + R"(, "faults": [)" +
         faults + "]}]";
}

class RingDownload : public DeviceFixture {
 protected:
  RingDownload() { SetModelMakerOverride(5, &MakeRingTestDevice); }
  // Creation runs inside a dispatch, so what is posted deferred arrives after it. An unconnected
  // device is virtual and on port -1: its Poll returns early and no request leaves. The result is
  // null if no device was made or it is of another class.
  RingTestDevice* Make(bool connected, int address = kAddress) {
    cDevice* device = nullptr;
    recorder->Run([&] { device = collection->CreateDevice(connected ? 0 : -1, address, 5, 0x90, !connected, "", 0); });
    return dynamic_cast<RingTestDevice*>(device);
  }
  // The physical block number that each delivered record's text begins with.
  static std::vector<int> DeliveredBlocks(const DownloadCollector& got) {
    std::vector<int> blocks;
    for (const auto& text : got.records) blocks.push_back(ParseHexUnsigned(wxString(text.substr(0, 4))));
    return blocks;
  }
  // Two characters stand before the command, hence the comparison at position 2. The count covers
  // all requests the line holds, so a caller takes the difference between two counts.
  static int MemoryRequests(const SimLine& line) {
    int n = 0;
    for (const auto& r : line.Requests()) n += r.size() > 4 && r.compare(2, 2, "MR") == 0;
    return n;
  }
};

TEST_F(RingDownload, RangesAroundTheRingEndAndTheWholeRingArriveOnceEach) {
  struct Row {
    const char* name;
    int first, last;
  };
  // 16382 to 5 is eight blocks, 16382, 16383 and 0 to 5, so the ring end falls inside the first
  // reply of four. The rows share one device: the whole ring is expected to request again the
  // blocks that earlier rows fetched.
  const Row rows[] = {
      {"a range", 16, 55}, {"around the ring end", 16380, 3}, {"around the end, off a reply boundary", 16382, 5},
      {"one block", 7, 7}, {"the whole ring", 0, kRing - 1},
  };
  SimLine line(Ring(), "ring.json");
  ASSERT_TRUE(line.Open());
  RingTestDevice* ring = Make(true);
  ASSERT_NE(ring, nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new collector for each row starts its counts at zero, and it has to exist before
    // MemDownload to hear the first commands.
    DownloadCollector got;
    const int before = MemoryRequests(line);
    ring->MemDownload(row.first, row.last);
    ASSERT_TRUE(line.Run([&] { return got.Count("DownloadFinished=1") > 0; }, 30000)) << "no end";
    line.Run([] { return false; }, 20);  // nothing further may come
    std::vector<int> expected;
    // The end is tested after the push, so a range of one block gives that block, and a last block
    // below the first is reached by wrapping at the ring size.
    for (int b = row.first;; b = (b + 1) % kRing) {
      expected.push_back(b);
      if (b == row.last) break;
    }
    EXPECT_EQ(DeliveredBlocks(got), expected);
    EXPECT_EQ(got.Count("ProgressWindowProgress=1"), int(expected.size()));
    EXPECT_EQ(got.Count("DownloadFinished=1"), 1);
    // PostEnd sends DownloadFinished and then ProgressWindowClose, so the last block's progress
    // step is third from the end. The size check keeps the unsigned subtraction below from
    // wrapping.
    ASSERT_GE(got.events.size(), 3u);
    EXPECT_EQ(got.events[got.events.size() - 3], "ProgressWindowProgress=1") << "the end after the last block";
    EXPECT_EQ(got.events.back(), "ProgressWindowClose");
    // Rounded up to whole replies: 40 blocks need 43 / 4 = 10 requests, one block needs 4 / 4 = 1.
    EXPECT_EQ(MemoryRequests(line) - before, int(expected.size() + 3) / 4) << "one request per reply";
    EXPECT_TRUE(got.warnings.empty());
    EXPECT_FALSE(ring->IsMemoryDownloadRunning());
  }
}

TEST_F(RingDownload, AbortAndSilenceKeepWhatCameEndTheDownloadAndSaySo) {
  struct Row {
    const char* name;
    int address;
    std::string faults;
    bool abort;
    int received;
    std::string warning;
  };
  // Both counts are whole replies of four. The abort comes after the fifth reply, 20 blocks;
  // MR0040 asks for block 0x40 = 64, so blocks 0 to 63 have arrived when the instrument stops
  // answering. Each row has its own address, which its warning names.
  const Row rows[] = {
      {"user abort", 3, "", true, 20, "#3, MemTest: memory download incomplete (aborted): 20 of 160 blocks received"},
      {"instrument falls silent", 4, R"({"kind": "silence", "match": "MR0040"})", false, 64,
       "#4, MemTest: memory download incomplete (device lost): 64 of 160 blocks received"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SimLine line(Ring(row.address, row.faults), "ring.json");
    ASSERT_TRUE(line.Open());
    RingTestDevice* ring = Make(true, row.address);
    ASSERT_NE(ring, nullptr);
    DownloadCollector got;
    ring->MemDownload(0, 159);
    if (row.abort) {
      // Waits on the blocks the model has parsed, so that the abort falls between two replies;
      // exactly 20 records then also shows that no later reply was taken.
      ASSERT_TRUE(line.Run([&] { return ring->parsedBlocks.size() >= size_t(row.received); }, 2000));
      recorder->Post(std::make_unique<cCommand>(ch_Progress, "ProgressWindowAborted"));
    }
    // In the silent row the unanswered poll reaches OnComAnswer with a failed status, which
    // cancels the jobs and posts VirtualizeChannel; the device base then ends the download.
    line.Run([&] { return got.Count("DownloadFinished=1") > 0; }, 3000);
    line.Run([] { return false; }, 30);
    EXPECT_EQ(got.records.size(), size_t(row.received)) << "the records received stay";
    EXPECT_EQ(got.Count("DownloadFinished=1"), 1) << "the merge still ends";
    EXPECT_EQ(got.Count("ProgressWindowClose"), 1);
    EXPECT_NE(std::find(got.warnings.begin(), got.warnings.end(), row.warning), got.warnings.end())
        << testing::PrintToString(got.warnings);
    EXPECT_FALSE(ring->IsMemoryDownloadRunning());
  }
}

TEST_F(RingDownload, HelperEdges) {
  // A virtual device sends nothing, so the test plays the instrument and hands replies straight to
  // OnMemoryBlocks.
  RingTestDevice* ring = Make(false);
  ASSERT_NE(ring, nullptr);
  recorder->Clear();
  recorder->Run([&] { ring->CancelMemoryDownload(); });
  EXPECT_TRUE(recorder->Lines().empty()) << "cancel while idle posts nothing";

  // This range wraps: 16382 lies after its first block and 2 before its last, while 5000 is in the
  // gap between 3 and 16380.
  ring->StartMemoryDownload(16380, 3);
  EXPECT_TRUE(ring->IsInDownloadRange(16382));
  EXPECT_TRUE(ring->IsInDownloadRange(2));
  EXPECT_FALSE(ring->IsInDownloadRange(5000));
  ring->ClearMemoryCache();

  std::string text;
  // 64 characters for the four blocks of a reply, 16 each: block 10 is all a, block 13 all d.
  for (int b = 10; b < 14; ++b) text += std::string(16, char('a' + b - 10));
  ring->OnMemoryBlocks(10, text);
  for (int b = 10; b < 14; ++b) EXPECT_EQ(ring->MemoryBlockText(b), wxString(16, wxUniChar('a' + b - 10))) << b;
  ring->InvalidateMemoryBlock(400);
  for (int b = 10; b < 14; ++b) EXPECT_EQ(ring->MemoryBlockText(b).length(), 16u) << "beyond the stored texts";
  ring->InvalidateMemoryBlock(11);
  EXPECT_TRUE(ring->MemoryBlockText(11).empty());
  ring->OnMemoryBlocks(20, "abc");
  EXPECT_TRUE(ring->MemoryBlockText(20).empty()) << "shorter than one character per block";

  // A block number outside the ring (here one short of the largest int) stores nothing and ends the download.
  ring->StartMemoryDownload(0, 3);
  // Empties the log so that a warning found below can only come from the damaged reply.
  recorder->Clear();
  recorder->Run([&] { ring->OnMemoryBlocks(INT32_MAX - 1, text); });
  EXPECT_FALSE(ring->IsMemoryDownloadRunning());
  EXPECT_TRUE(ring->MemoryBlockText(INT32_MAX - 1).empty());
  EXPECT_FALSE(recorder->Lines({ch_Info}).empty()) << "the damaged download warns";
  // The second block of a reply starting at -1 would be block 0, so block 0 has to stay empty too.
  ring->OnMemoryBlocks(-1, text);
  EXPECT_TRUE(ring->MemoryBlockText(0).empty());
}

}  // namespace memorydownload_sim_test
}  // namespace qvtest
