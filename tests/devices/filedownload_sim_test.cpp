// The stored-file download on a test model against the simulator's file store over the real scheduler:
// a queue of files across the end of the dataset memory with headers and text records, and a silent
// instrument in the middle, which keeps what came, still ends the download and says so.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/devices/support/downloadmodels.h"
#include "tests/devices/support/simline.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {
namespace {

// Header: no device time, model code, file number, device id 3, comment "Lab" with 0xe9, 0x00 and blanks.
const std::string kHeader = "ffffffff" "4c00" "0005" "03" "4c6162e900202020" + std::string(24, '0');
std::string Store(int address, const std::string& faults) {
  return R"([{"name": "files", "model": "file_store", "address": )" + std::to_string(address) + R"(, "memory_size": 40, "per_reply": 8,
    "files": [{"number": 5, "first": 37, "datasets": [["N", ")" + kHeader + R"("], ["F", "a1"],
               ["T", "ffffffff014572"], ["S", "b2"], ["C", "c3"], ["P", "d4"]]},
              {"number": 6, "first": 5, "datasets": [["T", "ffffffff02414243"], ["F", "e5"]]}],
    "faults": [)" + faults + "]}]";
}

class FileDownloadSim : public DeviceFixture {
 protected:
  FileDownloadSim() { SetModelMakerOverride(5, &MakeFileTestDevice); }
};

TEST_F(FileDownloadSim, QueueAcrossTheMemoryEndAndSilence) {
  struct Row {
    const char* name;
    int address;
    std::string faults;
    size_t records;
    std::string warning;
  };
  const std::vector<std::string> all = {"File Nr. 5 | File Dev. ID #3, MemTest: Lab\u00e9", "F a1", "ERROR: Er",
                                        "S b2", "C c3", "P d4", "BARCODE: ABC", "F e5"};
  const Row rows[] = {
      {"complete", 6, "", 8, ""},
      {"silent in the middle", 7, R"({"kind": "silence", "match": "MR00000005"})", 6,
       "#7, MemTest: file download incomplete (device lost): 6 of 8 datasets received"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SimLine line(Store(row.address, row.faults), "files.json");
    ASSERT_TRUE(line.Open());
    FileTestDevice* device = nullptr;
    recorder->Run([&] { device = dynamic_cast<FileTestDevice*>(collection->CreateDevice(0, row.address, 5, 0x90, false, "", 0)); });
    ASSERT_NE(device, nullptr);
    DownloadCollector got;
    device->RequestInfo();
    ASSERT_TRUE(line.Run([&] { return device->FileList().size() == 2; }, 500));
    device->MemDownload({1, 0});
    EXPECT_EQ(device->SelectedDownloadSize(), 8);
    line.Run([&] { return got.Count("DownloadFinished=1") > 0; }, 3000);
    line.Run([] { return false; }, 20);
    EXPECT_EQ(got.records, std::vector<std::string>(all.begin(), all.begin() + long(row.records)));
    EXPECT_EQ(got.times[0], 0) << "a header without a time gets the system's no time";
    EXPECT_EQ(got.Count("DownloadFinished=1"), 1);
    if (row.warning.empty()) {
      EXPECT_TRUE(got.warnings.empty()) << testing::PrintToString(got.warnings);
      EXPECT_EQ(got.Count("ProgressWindowProgress=1"), 8);
    } else {
      EXPECT_NE(std::find(got.warnings.begin(), got.warnings.end(), row.warning), got.warnings.end())
          << testing::PrintToString(got.warnings);
    }
  }
}

}  // namespace
}  // namespace qvtest
