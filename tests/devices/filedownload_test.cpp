// The stored-file download helper on a test model fed with replies directly: file pages, counts around the
// memory end, queue order, skipped datasets between two files, and the list line of a file.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/devices/support/downloadmodels.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {
namespace filedownload_test {

std::string Entry(int number, int first, int last) {
  return WordToHexRaw(number) + LongToHexRaw(first) + "00000000" + LongToHexRaw(last) + "00000000";
}
std::string Dataset(char type, const std::string& payload) {
  return WordToHexRaw(int(6 + payload.size())) + ByteToHexRaw(type) + payload;
}

class FileDownload : public DeviceFixture {
 protected:
  FileDownload() {
    SetModelMakerOverride(5, &MakeFileTestDevice);
    recorder->Run(
        [&] { device = dynamic_cast<FileTestDevice*>(collection->CreateDevice(-1, 6, 5, 0x90, true, "", 0)); });
  }
  FileTestDevice* device = nullptr;
};

TEST_F(FileDownload, PagesCountsQueueOrderAndSkippedDatasets) {
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(device->ParseMemoryInfo("000003e8010000"));
  device->ParseFileList("0000000003");
  EXPECT_EQ(device->sent, std::vector<std::string>{"ML00"}) << "an empty page with a second header asks again";
  EXPECT_TRUE(device->listLines.empty());

  device->ParseFileList(
      "03"
      "0000"
      "0000" +
      Entry(7, 990, 9) + Entry(8, 100, 102) + Entry(9, 200, 201));
  ASSERT_EQ(device->FileList().size(), 3u);
  EXPECT_EQ(device->FileList()[0].datasetCount, 20);
  ASSERT_EQ(device->listLines.size(), 3u);
  EXPECT_TRUE(device->listLines[0].StartsWith("007: ")) << device->listLines[0];
  EXPECT_TRUE(device->listLines[0].EndsWith(" | data entries: 20")) << device->listLines[0];

  device->QueueFilesForDownload({2, 0, 1, 7});
  ASSERT_EQ(device->DownloadQueue().size(), 3u) << "an index outside the list is skipped";
  EXPECT_EQ(device->DownloadQueue()[0].fileNumber, 8);
  EXPECT_EQ(device->DownloadQueue()[1].fileNumber, 7);
  EXPECT_EQ(device->DownloadQueue()[2].fileNumber, 9);

  // Two files 100-102 and 106-108 in one reply of 8 from 100: datasets 4 to 6 lie between them.
  device->ParseFileList(
      "02"
      "0000"
      "0000" +
      Entry(1, 100, 102) + Entry(2, 106, 108));
  device->QueueFilesForDownload({1, 0});
  device->sent.clear();
  DownloadCollector got;
  device->StartNextFileDownload();
  std::string reply =
      "00"
      "08";
  for (int k = 0; k < 8; ++k) reply += Dataset('F', "d" + std::to_string(k));
  device->ParseFileData(reply);
  EXPECT_EQ(got.records, (std::vector<std::string>{"F d0", "F d1", "F d2", "F d6", "F d7"}));
  EXPECT_EQ(device->fileEnds, 1);
  EXPECT_EQ(device->sent, (std::vector<std::string>{"MR00000064", "MR0000006c"}));

  // The next file 6 later than the end of the first: the rest is dropped and the next file asked for.
  device->FinishFileDownload(eDownloadEnd::Lost);
  device->ParseFileList(
      "02"
      "0000"
      "0000" +
      Entry(1, 100, 102) + Entry(2, 108, 109));
  device->QueueFilesForDownload({1, 0});
  device->sent.clear();
  got.records.clear();
  device->StartNextFileDownload();
  device->ParseFileData(reply);
  EXPECT_EQ(got.records, (std::vector<std::string>{"F d0", "F d1", "F d2"}));
  EXPECT_EQ(device->sent, (std::vector<std::string>{"MR00000064", "MR0000006c"}));
}

// Numbers from a hostile or broken reply: addresses outside the memory are left out of the list, counts add up
// without overflow, and a negative dataset count ends the download as damaged.
TEST_F(FileDownload, NumbersFromRepliesStayInsideTheMemory) {
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(device->ParseMemoryInfo("000003e8010000"));
  device->ParseFileList(
      "04"
      "0000"
      "0000" +
      Entry(1, 0x80000000, 0x7fffffff) + Entry(2, 5, 1000) + Entry(3, -1, 4) + Entry(4, 5, 999));
  ASSERT_EQ(device->FileList().size(), 1u) << "only the file inside the 1000 datasets is listed";
  EXPECT_EQ(device->FileList()[0].fileNumber, 4);
  EXPECT_EQ(device->FileList()[0].datasetCount, 995);

  ASSERT_TRUE(device->ParseMemoryInfo("7fffffff010000"));
  device->ParseFileList(
      "03"
      "0000"
      "0000" +
      Entry(1, 0, 0x7ffffffe) + Entry(2, 0, 0x7ffffffe) + Entry(3, 5, 5));
  device->QueueFilesForDownload({0, 1});
  EXPECT_EQ(device->SelectedDownloadSize(), 0x7fffffff) << "the sum of two full memories is capped, not wrapped";

  // Files 5 and 0x7ffffffe: the gap to the next file lies beyond any reply and is asked for directly.
  device->ParseFileList(
      "02"
      "0000"
      "0000" +
      Entry(1, 5, 5) + Entry(2, 0x7ffffffe, 0x7ffffffe));
  device->QueueFilesForDownload({1, 0});
  device->sent.clear();
  device->StartNextFileDownload();
  device->ParseFileData(
      "00"
      "02" +
      Dataset('F', "a") + Dataset('F', "b"));
  EXPECT_EQ(device->sent, (std::vector<std::string>{"MR00000005", "MR7ffffffe"}));

  recorder->Clear();
  device->ParseFileData(
      "00"
      "-5" +
      Dataset('F', "c"));
  EXPECT_FALSE(device->IsDownloading());
  EXPECT_EQ(recorder->Lines({ch_Info}).size(), 1u) << "the damaged download warns";
}

}  // namespace filedownload_test
}  // namespace qvtest
