// The memory download block by block on a fake port: the requests in order, the end at the last record, an
// abort, failed blocks skipped and the end after three in a row, the cap at the announced count, a lost
// device; the memory clear and the memory content line.
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/models/classictov/classicfixture.h"

namespace qvtest {
namespace memory_test {

// A memory block: the record with its number and its XOR byte.
std::string Block(int number, int mark = 0) {
  // The number takes bytes 0 and 1, high byte first, so 258 is stored as 1 and 2. The mark goes to
  // byte 2, where the kind of a record is kept. The XOR of the 32 bytes is appended as the 33rd,
  // which makes the XOR over the whole block zero.
  std::string block = Bytes(32, {{0, number >> 8}, {1, number & 0xff}, {2, mark}});
  char x = 0;
  for (char c : block) x ^= c;
  return block + x;
}

// Lines are compared by their beginning, so a test can give a warning up to its counts and leave
// out the rest of the sentence.
int Count(const std::vector<std::string>& lines, const std::string& prefix) {
  return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
}

class ClassicMemory : public ClassicFixture {
 protected:
  // The first two values are record positions counted from 0, while blocks are numbered from 1. A
  // window of 0 to 2 with a count of 3 is thus fetched as ob1, ob2 and ob3.
  cClassicTov& Ready(int start, int last, int count) {
    cClassicTov& device = Make();
    device.SetMemoryWindow(start, last, count);
    return device;
  }
  void Download(int device = kClassicNumber) {
    Post(std::make_unique<cVarCommand>(ch_MemDev, "MemDownload", 1, device));
  }
  std::vector<std::string> Progress() const { return recorder->Lines({ch_Progress}); }
};

TEST_F(ClassicMemory, ThreeRecordsAreAskedForOneByOneAndEndTheDownload) {
  cClassicTov& device = Ready(0, 2, 3);
  Download();
  EXPECT_EQ(Progress(), std::vector<std::string>{"22 ProgressWindowOpen=3;Abort;Downloading data"});
  EXPECT_EQ(Jobs(), std::vector<std::string>{"ob1\\r id=11"});
  EXPECT_TRUE(device.DownloadRunning());
  Answer(clIdFirstBlock, Block(1));
  Answer(clIdNextBlock, Block(2));
  // The first request has an id of its own, 11, and the later ones share 12. Each answer queues
  // one further request, so after two answers there are three jobs.
  EXPECT_EQ(Jobs(), (std::vector<std::string>{"ob1\\r id=11", "ob2\\r id=12", "ob3\\r id=12"}));
  Answer(clIdNextBlock, Block(3));
  EXPECT_EQ(Jobs().size(), 3u) << "nothing after the last record";
  EXPECT_FALSE(device.DownloadRunning());
  // Progress moves once for each block that is followed by another. The last block closes the
  // window instead, so three records give two steps.
  EXPECT_EQ(Progress(), (std::vector<std::string>{"22 ProgressWindowOpen=3;Abort;Downloading data",
                                                  "22 ProgressWindowProgress=1", "22 ProgressWindowProgress=1",
                                                  "22 ProgressWindowClose"}));
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"ResetMemoryDecoding", "ParseMemoryRecord 1 32",
                                                   "ParseMemoryRecord 2 32", "ParseMemoryRecord 3 32",
                                                   "FinishDownload"}));
  EXPECT_EQ(Count(recorder->Lines(), "24 AddWarning"), 0);
}

TEST_F(ClassicMemory, ASingleRecordClosesAtOnceAndOtherDevicesAreIgnored) {
  cClassicTov& device = Ready(0, 0, 1);
  // The message names channel 5 while the device has another number, so it must neither send a
  // request nor open a window.
  Download(5);
  EXPECT_TRUE(Jobs().empty());
  EXPECT_TRUE(Progress().empty());
  Download();
  Answer(clIdFirstBlock, Block(1));
  EXPECT_FALSE(device.DownloadRunning());
  EXPECT_EQ(Count(Progress(), "22 ProgressWindowClose"), 1);
  EXPECT_EQ(Jobs().size(), 1u);
}

TEST_F(ClassicMemory, AnAbortClosesAtTheNextBlockWithAWarning) {
  cClassicTov& device = Ready(0, 9, 10);
  Download();
  Answer(clIdFirstBlock, Block(1));
  Post(std::make_unique<cCommand>(ch_Progress, "ProgressWindowAborted"));
  EXPECT_FALSE(device.DownloadRunning());
  // ob2 was already requested when the abort came, so its answer still arrives. It must not lead
  // to ob3, and its record is not counted: the warning says 1 of 10.
  Answer(clIdNextBlock, Block(2));
  EXPECT_EQ(Jobs().size(), 2u) << "no request after the abort";
  EXPECT_EQ(Count(Progress(), "22 ProgressWindowClose"), 1);
  const auto lines = recorder->Lines();
  EXPECT_EQ(Count(lines, "24 AddWarning #3, VELL-TOV: memory download incomplete (aborted): 1 of 10 records"), 1);
}

TEST_F(ClassicMemory, FailedBlocksAreSkippedAndThreeInARowEndTheDownload) {
  cClassicTov& device = Ready(0, 9, 10);
  Download();
  Answer(clIdFirstBlock, Block(1));
  Fail(clIdNextBlock);
  EXPECT_EQ(Jobs().back(), "ob3\\r id=12") << "the lost block is skipped";
  // A good block starts the count of failures again. The loss of ob2 therefore does not add to
  // those of ob4, ob5 and ob6, and it takes all three of these to end the download.
  Answer(clIdNextBlock, Block(3));
  Fail(clIdNextBlock);
  Fail(clIdNextBlock);
  EXPECT_TRUE(device.DownloadRunning());
  Fail(clIdNextBlock);
  EXPECT_FALSE(device.DownloadRunning());
  EXPECT_EQ(Jobs().back(), "ob6\\r id=12") << "no request after the third failure in a row";
  // A lost block moves the progress too: ob1 to ob5 give one step each, and the failure of ob6
  // closes the window instead.
  EXPECT_EQ(Count(Progress(), "22 ProgressWindowProgress=1"), 5);
  EXPECT_EQ(Count(Progress(), "22 ProgressWindowClose"), 1);
  EXPECT_EQ(Count(TakeCalls(), "ParseMemoryRecord"), 2) << "nothing imported for a lost block";
  EXPECT_EQ(Count(recorder->Lines(), "24 AddWarning #3, VELL-TOV: memory download incomplete (device lost): 2 of 10"),
            1);
  // Failures at later blocks end the download but leave the device connected, unlike a failure at
  // the first block.
  EXPECT_EQ(Count(recorder->Lines(), "1 VirtualizeChannel"), 0);
}

TEST_F(ClassicMemory, NoMoreBlocksThanAnnouncedWhateverTheNumbers) {
  cClassicTov& device = Ready(0, 2, 3);
  Download();
  Answer(clIdFirstBlock, Block(1));
  Fail(clIdNextBlock);
  // Number 77 is not the last record of the window, so the number alone would not end the
  // download. The end comes from the count: three blocks were announced and three requested. The
  // block still counts as received, hence 2 of 3.
  Answer(clIdNextBlock, Block(77));
  EXPECT_FALSE(device.DownloadRunning());
  EXPECT_EQ(Jobs().size(), 3u);
  EXPECT_EQ(Count(Progress(), "22 ProgressWindowClose"), 1);
  EXPECT_EQ(Count(recorder->Lines(), "24 AddWarning #3, VELL-TOV: memory download incomplete (damaged reply): 2 of 3"),
            1);
}

TEST_F(ClassicMemory, ALostDeviceEndsItsDownloadOnce) {
  cClassicTov& device = Ready(0, 9, 10);
  Download();
  Fail(clIdFirstBlock);
  EXPECT_EQ(Count(recorder->Lines(), "1 VirtualizeChannel #3"), 1);
  // Run twice on purpose: the first call may end the download, and the second must not close the
  // window or warn again.
  recorder->Run([&] { device.Virtualize(); });
  recorder->Run([&] { device.Virtualize(); });
  EXPECT_FALSE(device.DownloadRunning());
  EXPECT_EQ(Count(Progress(), "22 ProgressWindowClose"), 1);
  EXPECT_EQ(Count(recorder->Lines(), "24 AddWarning #3, VELL-TOV: memory download incomplete (device lost): 0 of 10"),
            1);
}

TEST_F(ClassicMemory, TheSlowTickRestsWhileTheDownloadRuns) {
  cClassicTov& device = Ready(0, 9, 10);
  device.SetPollCountdown(1);
  Download();
  port.Clear();
  device.OnSlowTick();
  // The countdown stays at 1, so a tick during a download does not bring the next poll nearer.
  EXPECT_EQ(device.PollCountdown(), 1);
}

TEST_F(ClassicMemory, MemClearIsHandledAndSendsOnlyForOne) {
  Make();
  Post(std::make_unique<cVarCommand>(ch_MemDev, "MemClear", 0, kClassicNumber));
  EXPECT_TRUE(Jobs().empty());
  recorder->WatchHandled();
  // A value of 0 sends nothing, yet the message must still be reported as handled. The job list
  // compared at the end also shows that neither of the two zero messages added a request.
  EXPECT_TRUE(recorder->Post(std::make_unique<cVarCommand>(ch_MemDev, "MemClear", 0, kClassicNumber)));
  Post(std::make_unique<cVarCommand>(ch_MemDev, "MemClear", 1, kClassicNumber));
  EXPECT_EQ(Jobs(), (std::vector<std::string>{"mez\\r id=-1", "me\\r id=14"}));
}

TEST_F(ClassicMemory, MemoryContentLines) {
  cClassicTov& device = Make();
  // Bytes 3 to 8 are hour, minute, second, day, month and year in BCD, so 0x13 0x45 0x07 reads
  // 13:45:07. The values are signed 16-bit numbers, high byte first: 0x012c is 300, 0xfffe is -2
  // and 0x0078 is 120. 0xfff6 is -10 and is shown in tenths as -1.0.
  std::string record = Bytes(32, {{3, 0x13}, {4, 0x45}, {5, 0x07}, {6, 0x24}, {7, 0x12}, {8, 0x25}, {9, 0x01},
                                  {10, 0x2c}, {11, 0xff}, {12, 0xfe}, {17, 0x00}, {18, 0x78}, {19, 0xff},
                                  {20, 0xf6}});
  device.PostMemoryContent(4, record);
  // 37 in byte 2 marks a settings record, which has no measured values, so each field of the line
  // becomes a dash although the other bytes are unchanged.
  record[2] = 37;
  device.PostMemoryContent(5, record);
  EXPECT_EQ(recorder->Lines({ch_MemDev}),
            (std::vector<std::string>{"17 MemContent=25-12-24;13:45:07;300;-2;120;-1.0 @3",
                                      "17 MemContent=-;-;-;-;-;- @3"}));
}

}  // namespace memory_test
}  // namespace qvtest
