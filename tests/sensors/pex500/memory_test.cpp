// The light meter's ring memory: the limits answer, the memory page's commands, and the block download
// over plain and wrapped ranges, with its progress, its end, an abort, empty blocks and a lost meter.
#include <gtest/gtest.h>

#include "tests/sensors/pex500/pex500fixture.h"

namespace qvtest {
namespace memory_test {

// The block answer for place first with count records, each place's PAR 1 being the place itself.
std::string Block(int first, int count) {
  std::string body = "MR" + WordToHexRaw(first);
  for (int i = 0; i < count; ++i) {
    PexRecordFields f;
    f.seconds = 1000000;
    // Places run from 1 to 40000, so the modulo works on the place counted from 0: Block(39999, 4)
    // gives 39999, 40000, 1 and 2.
    f.par1 = (first - 1 + i) % 40000 + 1;
    body += PexRecord(f);
  }
  return body;
}

class PexMemory : public PexFixture {
 protected:
  // The command's limits count from 0 while requests and stored places count from 1, so
  // Download(7, 9) asks for place 8 first and stores 8, 9 and 10.
  void Download(int first, int last) {
    Post(std::make_unique<cVarListCommand>(ch_MemDev, "MemDownload", std::vector<int>{first, last}, kPexAddress));
  }
  // Answers every "MR" request with 4 records until none is left; the places stored, in order.
  std::vector<int> Serve(int maxBlocks = 100) {
    for (int i = 0; i < maxBlocks; ++i) {
      std::vector<std::string> jobs = JobTexts();
      if (jobs.empty() || jobs.back().rfind("MR", 0) != 0) break;
      const int place = std::stoi(jobs.back().substr(2), nullptr, 16);
      // Clearing before the answer leaves only the job that the answer triggers for the next pass;
      // otherwise the last MR request of a finished download would be served again.
      port.Clear();
      Answer(Block(place, 4));
    }
    std::vector<int> places;
    for (const auto& r : data.records)
      if (auto* m = dynamic_cast<const cMeasure*>(r.get())) places.push_back(m->GetMeasureNumber());
    return places;
  }
  int Count(const std::string& line) const {
    const auto lines = recorder->Lines();
    return int(std::count(lines.begin(), lines.end(), line));
  }
};

TEST_F(PexMemory, LimitsArePostedForTheMemoryPage) {
  // The answer carries the end first, then the start and the count: 012c, 000c and 0121 are 300,
  // 12 and 289, which is 300 - 12 + 1. An end of ffff is posted as "- 1", and the shorter body
  // posts no CompleteDownload.
  struct {
    std::string body;
    std::vector<std::string> posts;
  } const cases[] = {
      {"ML" + WordToHexRaw(300) + WordToHexRaw(12) + WordToHexRaw(289) + "01",
       {"17 MemStart=12 @5", "17 MemEnd=300 @5", "17 MemDatasets=289 @5", "17 CompleteDownload=1 @5"}},
      {"MLffffffff000000", {"17 MemStart=0 @5", "17 MemEnd=- 1 @5", "17 MemDatasets=0 @5"}},
  };
  for (const auto& c : cases) {
    Make();
    Answer(c.body);
    EXPECT_EQ(recorder->Lines({ch_MemDev}), c.posts);
  }
}

TEST_F(PexMemory, PageCommandsSendTheirJobs) {
  Make();
  Post(std::make_unique<cVarCommand>(ch_MemDev, "MemStart", 300, kPexAddress));
  Post(std::make_unique<cVarCommand>(ch_MemDev, "MemStart", 300, 6));
  Post(std::make_unique<cVarCommand>(ch_MemDev, "MemClear", 0, kPexAddress));
  Post(std::make_unique<cVarCommand>(ch_MemDev, "MemClear", 1, kPexAddress));
  // Four posts leave three jobs: the one for address 6 and the MemClear with 0 send nothing, while
  // MemClear with 1 also queues ML to read the limits again.
  EXPECT_EQ(Jobs(), (std::vector<std::string>{"MS012c00 id=-1 reply=MS", "MC id=-1 reply=MC", "ML id=1"}));
  PexStatusFields s;
  // One day, one hour, two minutes and three seconds; the posts made from it are compared by
  // prefix only.
  s.clock = 86400 + 3600 + 120 + 3;
  Answer(PexStatus(s));
  recorder->Clear();
  Post(std::make_unique<cVarCommand>(ch_MemDev, "SendMemParameters", 0, kPexAddress));
  const auto lines = recorder->Lines({ch_MemDev});
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "17 RingBufferSize=40000 @5");
  EXPECT_EQ(lines[1].substr(0, 14), "17 DeviceTime=");
  EXPECT_EQ(lines[2].substr(0, 14), "17 DeviceDate=");
  // No ML answer arrives in this test, so the 300 comes from the MemStart command above.
  EXPECT_EQ(lines[3], "17 MemStart=300 @5");
  EXPECT_EQ(lines[4], "17 MemEnd=- 1 @5");
  EXPECT_EQ(lines[5], "17 MemDatasets=0 @5");
}

TEST_F(PexMemory, DownloadStoresEachPlaceOnceWithProgress) {
  // Spans include both limits: 39990 to 9 is 10 places up to the ring end plus 10 after it, hence
  // the window's 20.
  struct {
    int first;
    int last;
    std::vector<int> places;
    const char* open;
  } const cases[] = {
      {0, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "22 ProgressWindowOpen=10;Abort;Downloading data"},
      {7, 9, {8, 9, 10}, "22 ProgressWindowOpen=3;Abort;Downloading data"},
      {39990, 9, {39991, 39992, 39993, 39994, 39995, 39996, 39997, 39998, 39999, 40000, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       "22 ProgressWindowOpen=20;Abort;Downloading data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    Make();
    Download(c.first, c.last);
    EXPECT_EQ(Jobs(), std::vector<std::string>{"MR" + WordToHexRaw(c.first + 1) + " id=30"});
    // Blocks of 4 may run past the span: for 7 to 9 the single block holds 8 to 11, and 11 must
    // not be stored.
    EXPECT_EQ(Serve(), c.places);
    EXPECT_EQ(recorder->Lines({ch_Progress}).front(), c.open);
    EXPECT_EQ(Count("22 ProgressWindowProgress=1"), int(c.places.size()));
    EXPECT_EQ(Count("22 ProgressWindowClose"), 1);
    EXPECT_EQ(Count("16 DownloadFinished=1 @5"), 1);
    EXPECT_EQ(Count("0 ChartAutoscale"), 1);
    EXPECT_TRUE(Jobs().empty());
    EXPECT_TRUE(recorder->Lines({ch_Info}).empty());
    EXPECT_FALSE(pex->IsMemoryDownloadRunning());
  }
}

TEST_F(PexMemory, StoredRecordsCarryTheirPlaceAndTime) {
  Make();
  Download(0, 0);
  PexRecordFields f;
  f.seconds = 0xffffffff;
  f.par1 = 12345;
  f.temperature = 215;
  port.Clear();
  Answer("MR0001" + PexRecord(f));
  ASSERT_EQ(data.records.size(), 1u);
  EXPECT_EQ(RecordLine(*data.records[0]), "PEX t=0 #1 46=215 45=12345 47=0 48=0 50=0 49=0 75=0 76=0");
  // The text divides both values by ten, so 215 shows as 21.5 and 12345 as 1234 without its last
  // digit. The first two columns stay empty for a time of all ones.
  EXPECT_EQ(cPex500::MemoryRecordText(PexRecord(f)), ";;1234;21.5");
}

TEST_F(PexMemory, EveryIncompleteEndClosesTheWindowAndWarns) {
  enum End { Abort, EmptyBlocks, Lost, Cleared };
  for (End end : {Abort, EmptyBlocks, Lost, Cleared}) {
    SCOPED_TRACE(int(end));
    Make();
    Download(0, 9);
    port.Clear();
    Answer(Block(1, 4));
    recorder->Clear();
    switch (end) {
      case Abort: Post(std::make_unique<cCommand>(ch_Progress, "ProgressWindowAborted")); break;
      case EmptyBlocks:
        // The request stays at place 5, the one after the 4 stored, through the empty answers; the
        // third of them ends the download.
        for (int i = 0; i < 3; ++i) {
          EXPECT_EQ(JobTexts(), std::vector<std::string>{"MR0005"}) << i;
          port.Clear();
          Answer("MR0005");
        }
        break;
      case Lost:
        // A time-out alone is not the end tested here: the meter also has to turn virtual, as it
        // does when it is lost.
        recorder->Run([&] { pex->OnComAnswer(comStatusTimedOut, pexIdDecoded, wxString(), wxString(), 0, kPexPort); });
        recorder->Run([&] { pex->Virtualize(); });
        break;
      case Cleared: Post(std::make_unique<cVarCommand>(ch_MemDev, "MemClear", 1, kPexAddress)); break;
    }
    EXPECT_FALSE(pex->IsMemoryDownloadRunning());
    // Clearing the memory stops the download without a window close, a finish post, an autoscale
    // or a warning, unlike the other three ends.
    const int ends = end == Cleared ? 0 : 1;
    EXPECT_EQ(Count("22 ProgressWindowClose"), ends);
    EXPECT_EQ(Count("16 DownloadFinished=1 @5"), ends);
    EXPECT_EQ(Count("0 ChartAutoscale"), ends);
    const auto warnings = recorder->Lines({ch_Info});
    EXPECT_EQ(warnings.size(), size_t(ends));
    if (ends) {
      EXPECT_NE(warnings[0].find("4 of 10 blocks"), std::string::npos) << warnings[0];
    }
    // A late answer belongs to no download.
    port.Clear();
    data.records.clear();
    // Place 5 is the block the ended download would have wanted next, so a download still running
    // would store it.
    Answer(Block(5, 4));
    EXPECT_TRUE(data.records.empty());
    EXPECT_TRUE(Jobs().empty());
  }
}

TEST_F(PexMemory, ShortListAndOtherDevicesStartNothing) {
  Make();
  // A download needs both limits, so a list of one value is ignored, as are full lists for address
  // 6 or -1.
  Post(std::make_unique<cVarListCommand>(ch_MemDev, "MemDownload", std::vector<int>{3}, kPexAddress));
  Post(std::make_unique<cVarListCommand>(ch_MemDev, "MemDownload", std::vector<int>{0, 9}, 6));
  Post(std::make_unique<cVarListCommand>(ch_MemDev, "MemDownload", std::vector<int>{0, 9}, -1));
  EXPECT_TRUE(Jobs().empty());
  EXPECT_TRUE(recorder->Lines({ch_Progress}).empty());
}

}  // namespace memory_test
}  // namespace qvtest
