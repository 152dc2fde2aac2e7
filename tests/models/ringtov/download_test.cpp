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

// Records longer than the fields a model reads: the width comes from the reply, each record is read at its own
// place and the characters after the fields are not used. The rows then damage the next reply; a reply that
// does not split at this device's width is asked again, and taken as it splits only when the device repeats it.
TEST_F(RingDownloadTest, RecordsAreCutAtTheReplysWidth) {
  constexpr uint32_t kTime = 0x5f000000;
  struct Row {
    const char* name;
    int type;
    size_t width;            // the characters of each record, padded after the model's fields
    int next;                // the second reply: 0 whole, -2 two characters cut, +1 one character doubled
    std::vector<int> taken;  // F of the records taken from the second reply at 104
    const char* asked;       // what is asked after the second reply
  };
  const Row rows[] = {
      {"WOLDE-TOV at 26", kWoldeType, 26, 0, {104, 105, 106, 107}, "MR006c"},
      {"WOLDE-TOV at 32", kWoldeType, 32, 0, {104, 105, 106, 107}, "MR006c"},
      {"Fenro-TOV at 36", kNembType, 36, 0, {104, 105, 106, 107}, "MR006c"},
      {"TARVIK-TOV at 58", kOldTarvikType, 58, 0, {104, 105, 106, 107}, "MR006c"},
      {"WOLDE-TOV at 32, cut by two", kWoldeType, 32, -2, {104, 105, 106}, "MR006b"},
      {"Fenro-TOV at 36, one doubled", kNembType, 36, 1, {}, "MR0068"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cRingTov* device = Build(row.type);
    ASSERT_NE(device, nullptr);
    auto records = [&](int index) {
      std::string text;
      for (int j = 0; j < 4; ++j) {
        RecordFields f;
        f.f = WordToHexRaw(index + j);
        f.time = kTime + 60 * uint32_t(index + j);
        std::string record = row.type == kWoldeType  ? WoldeRecord(f)
                             : row.type == kNembType ? NembRecord(f)
                                                     : TarvikRecord(f);
        record.resize(row.width, 'a');
        text += record;
      }
      return text;
    };
    PostList("MemDownload", {100, 111});
    port.Clear();
    Reply(*device, "MR0064" + records(100));
    ASSERT_EQ(Delivered(data, true), (std::vector<int>{100, 101, 102, 103}));
    for (size_t k = 0; k < data.records.size(); ++k)
      EXPECT_EQ(dynamic_cast<const cRecord&>(*data.records[k]).GetTime(),
                RingRecordTime(kTime + 60 * uint32_t(100 + k)))
          << k;
    EXPECT_EQ(device->BlockWidth(), int(row.width));
    data.records.clear();
    port.Clear();
    std::string second = records(104);
    if (row.next < 0) second.resize(second.size() - size_t(-row.next));
    if (row.next > 0) second.insert(10, std::string(size_t(row.next), second[10]));
    Reply(*device, "MR0068" + second);
    EXPECT_EQ(Delivered(data, true), row.taken);
    ASSERT_EQ(port.Jobs().size(), 1u);
    EXPECT_EQ(port.Jobs()[0].text, row.asked);
    data.records.clear();
  }
}

// A reply of records shorter than the fields read is asked again; sent so three times, it is read as it
// splits, the missing characters as empty fields.
TEST_F(RingDownloadTest, ShortRecordsSentAgainAreReadAsTheySplit) {
  cRingTov* device = Build(kNembType);
  ASSERT_NE(device, nullptr);
  std::string reply;
  for (int j = 0; j < 4; ++j) {
    RecordFields f;
    f.f = WordToHexRaw(j);
    reply += NembRecord(f).substr(0, 26);
  }
  PostList("MemDownload", {0, 3});
  port.Clear();
  for (int k = 0; k < 2; ++k) {
    Reply(*device, "MR0000" + reply);
    EXPECT_TRUE(Delivered(data, true).empty());
    ASSERT_EQ(port.Jobs().size(), 1u);
    EXPECT_EQ(port.Jobs()[0].text, "MR0000");
    port.Clear();
  }
  Reply(*device, "MR0000" + reply);
  EXPECT_EQ(Delivered(data, true), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_FALSE(device->IsMemoryDownloadRunning());
}

}  // namespace download_test
}  // namespace qvtest
