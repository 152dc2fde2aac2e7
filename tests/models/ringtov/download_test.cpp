// A download of the whole ring from index 100, answered by hand on the fake port: every record of the range
// comes once under its ring index, with one progress step each and "DownloadFinished" after the last.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/models/ringtov/ringfixture.h"

namespace qvtest {
namespace download_test {

constexpr int kRing = 16384;

class RingDownloadTest : public RingFixture {
 protected:
  // The four records of a reply from index, each with its ring index as F.
  static std::string Records(int index) {
    std::string text;
    for (int j = 0; j < 4; ++j) {
      RecordFields f;
      f.f = WordToHexRaw((index + j) % kRing);
      text += WoldeRecord(f);
    }
    return text;
  }
};

TEST_F(RingDownloadTest, TheWholeRingFromAHundredArrivesOnceInOrder) {
  cRingTov* device = Build(kWoldeType);
  ASSERT_NE(device, nullptr);
  RingCollector got;
  PostList("MemDownload", {100, 99});
  int replies = 0;
  while (device->IsMemoryDownloadRunning() && replies < kRing) {
    const std::vector<QueuedJob> jobs = port.Jobs();
    ASSERT_EQ(jobs.size(), 1u) << "one request at a time";
    ASSERT_EQ(jobs[0].text.substr(0, 2), "MR");
    const std::string index = jobs[0].text.substr(2);
    port.Clear();
    Reply(*device, "MR" + index + Records(ParseHexUnsigned(wxString(index))));
    ++replies;
  }
  EXPECT_EQ(replies, kRing / 4);
  const std::vector<int> expected = RingRange(100, 99, kRing);
  EXPECT_EQ(Delivered(data, false), expected);
  EXPECT_EQ(Delivered(data, true), expected);
  EXPECT_EQ(got.Count("ProgressWindowProgress=1"), kRing);
  EXPECT_EQ(got.Count("DownloadFinished=1"), 1);
  ASSERT_GE(got.events.size(), 3u);
  EXPECT_EQ(got.events.front(), "ProgressWindowOpen=16384;Abort;Downloading data");
  EXPECT_EQ(got.events[got.events.size() - 3], "ProgressWindowProgress=1");
  EXPECT_EQ(got.events[got.events.size() - 2], "DownloadFinished=1");
  EXPECT_EQ(got.events.back(), "ProgressWindowClose");
  EXPECT_TRUE(got.warnings.empty());
  EXPECT_TRUE(port.Jobs().empty()) << "nothing asked after the last";
}

// A reply at 16382 stores and reports 16382, 16383, 0 and 1; the wrapped range [16382, 0] takes only the first
// three, and 1 stays outside it.
TEST_F(RingDownloadTest, AReplyAcrossTheRingEndNumbersItsRecordsAroundIt) {
  cRingTov* device = Build(kWoldeType);
  ASSERT_NE(device, nullptr);
  RingCollector got;
  PostList("MemDownload", {16382, 0});
  Reply(*device, "MR3ffe" + Records(16382));
  EXPECT_EQ(Delivered(data, false), (std::vector<int>{16382, 16383, 0}));
  EXPECT_EQ(Delivered(data, true), (std::vector<int>{16382, 16383, 0}));
  EXPECT_FALSE(device->MemoryBlockText(1).empty()) << "cached under its ring index";
  EXPECT_TRUE(device->MemoryBlockText(16385).empty());
  EXPECT_EQ(got.Count("DownloadFinished=1"), 1);
}

// A reply whose fourth record lost its last two characters: the three whole ones are taken, the cut one is
// neither taken nor skipped but asked for again, and the check digits are never read as its temperature.
TEST_F(RingDownloadTest, AReplyWhoseLastRecordIsCutAsksForThatRecordAgain) {
  cRingTov* device = Build(kWoldeType);
  ASSERT_NE(device, nullptr);
  PostList("MemDownload", {0, 7});
  port.Clear();
  const std::string records = Records(0);
  Reply(*device, "MR0000" + records.substr(0, records.size() - 2));
  EXPECT_EQ(Delivered(data, true), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(device->MemoryBlockText(3).empty());
  ASSERT_EQ(port.Jobs().size(), 1u);
  EXPECT_EQ(port.Jobs()[0].text, "MR0003");
}

}  // namespace download_test
}  // namespace qvtest
