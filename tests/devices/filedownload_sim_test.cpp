// The stored-file download on a test model against the simulator's file store over the real scheduler:
// a queue of files across the end of the dataset memory with headers and text records; a silent instrument,
// the store's faults and a user abort in the middle, which keep what came, still end the download and say so.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/devices/support/downloadmodels.h"
#include "tests/devices/support/simline.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {
namespace filedownload_sim_test {

// Header: no device time, model code, file number, device id 3, comment "Lab" with 0xe9, 0x00 and blanks.
const std::string kHeader =
    "ffffffff"
    "4c00"
    "0005"
    "03"
    "4c6162e900202020" +
    std::string(24, '0');
// Builds the simulator's JSON for one instrument. File 5 starts at 37 in a memory of 40, so its
// six datasets lie at 37, 38, 39, 0, 1 and 2; file 6 has 5 and 6. The first reply of 8 covers 37
// to 4, so file 6 needs a request of its own, MR00000005.
std::string Store(int address, const std::string& faults) {
  return R"([{"name": "files", "model": "file_store", "address": )" + std::to_string(address) +
         R"(, "memory_size": 40, "per_reply": 8,
    "files": [{"number": 5, "first": 37, "datasets": [["N", ")" +
         kHeader + R"("], ["F", "a1"],
               ["T", "ffffffff014572"], ["S", "b2"], ["C", "c3"], ["P", "d4"]]},
              {"number": 6, "first": 5, "datasets": [["T", "ffffffff02414243"], ["F", "e5"]]}],
    "faults": [)" +
         faults + "]}]";
}

class FileDownloadSim : public DeviceFixture {
 protected:
  // The 5 is the model code that the tests pass to CreateDevice, so the factory returns a
  // FileTestDevice and the dynamic_cast there succeeds.
  FileDownloadSim() { SetModelMakerOverride(5, &MakeFileTestDevice); }
};

TEST_F(FileDownloadSim, QueueAcrossTheMemoryEndAndSilence) {
  // Rows share the collection of the fixture, so each has its own address; that address is also
  // the "#7" in the warning.
  struct Row {
    const char* name;
    int address;
    std::string faults;
    size_t records;
    std::string warning;
  };
  const std::vector<std::string> all = {"File Nr. 5 | File Dev. ID #3, MemTest: Lab\u00e9",
                                        "F a1",
                                        "ERROR: Er",
                                        "S b2",
                                        "C c3",
                                        "P d4",
                                        "BARCODE: ABC",
                                        "F e5"};
  // The silence hits the request for file 6. The six records of file 5 are already there and are
  // kept, which gives 6 of 8.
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
    recorder->Run([&] {
      device = dynamic_cast<FileTestDevice*>(collection->CreateDevice(0, row.address, 5, 0x90, false, "", 0));
    });
    ASSERT_NE(device, nullptr);
    DownloadCollector got;
    // The file list arrives only while the line runs, so the test waits for both files before it
    // selects them by index.
    device->RequestInfo();
    ASSERT_TRUE(line.Run([&] { return device->FileList().size() == 2; }, 500));
    // The last index is taken first: {1, 0} downloads file 5 and then file 6, the order of the
    // expected records.
    device->MemDownload({1, 0});
    EXPECT_EQ(device->SelectedDownloadSize(), 8);
    line.Run([&] { return got.Count("DownloadFinished=1") > 0; }, 3000);
    // The condition is never true, so the line runs on for the whole limit; a second
    // DownloadFinished or a late record would show up in the checks below.
    line.Run([] { return false; }, 20);
    EXPECT_EQ(got.records, std::vector<std::string>(all.begin(), all.begin() + long(row.records)));
    EXPECT_EQ(got.times[0], 0) << "a header without a time gets the system's no time";
    EXPECT_EQ(got.Count("DownloadFinished=1"), 1);
    if (row.warning.empty()) {
      EXPECT_TRUE(got.warnings.empty()) << testing::PrintToString(got.warnings);
      EXPECT_EQ(got.Count("ProgressWindowProgress=1"), 8);
    } else {
      // Searches the list instead of comparing it whole, so other warnings about the silent
      // instrument are allowed here.
      EXPECT_NE(std::find(got.warnings.begin(), got.warnings.end(), row.warning), got.warnings.end())
          << testing::PrintToString(got.warnings);
    }
  }
}

// A store of 40 datasets, 8 per reply, with the given files; further fields follow and replace those.
std::string FaultStore(int address, const std::string& files, const std::string& fields) {
  // The files argument is a complete JSON array. The fields argument is appended directly after
  // it, so it has to be empty or start with a comma.
  return R"([{"name": "files", "model": "file_store", "address": )" + std::to_string(address) +
         R"(, "memory_size": 40, "per_reply": 8, "files": )" + files + fields + "}]";
}

const std::string kTwoFiles = R"([{"number": 5, "first": 37, "datasets": [["N", ")" + kHeader +
                              R"("], ["F", "a1"], ["T", "ffffffff014572"], ["S", "b2"], ["C", "c3"], ["P", "d4"]]},
    {"number": 6, "first": 5, "datasets": [["T", "ffffffff02414243"], ["F", "e5"]]}])";

// Numbers the payloads from 0: ("b", 9) gives b0 to b8, joined by commas without one at the end,
// so the result fits inside a JSON array.
std::string Datasets(const char* prefix, int count) {
  std::string list;
  for (int k = 0; k < count; ++k)
    list += std::string(k ? ", " : "") + R"(["F", ")" + prefix + std::to_string(k) + R"("])";
  return list;
}

// Every fault keeps what came, ends the download exactly once, never runs on round the memory, and an
// incomplete download names the device and says so.
TEST_F(FileDownloadSim, StoreFaultsAndAUserAbort) {
  struct Row {
    const char* name;
    int address;
    std::string files;
    std::string fields;
    std::vector<int> indices;
    bool abortAfterFirstReply;
    std::vector<std::string> records;
    std::string warning;  // empty: none
    // Looked for in the captured standard output; empty means that the row does not check it.
    std::string trace;    // a line the helper writes
  };
  const std::string header = "File Nr. 5 | File Dev. ID #3, MemTest: Lab\u00e9";
  // Dataset numbers in the traces count from 0 within a reply. In the short-dataset row the first
  // reply covers 30 to 37 and only its header is kept; the next starts at 38 and brings b6, b7
  // and, past the memory end, b8: 4 of 11. In the abort row the first reply gives the header, a1
  // and f0 to f4. The pending one, from 5 to 12, still adds f5 to f12: 15 of 22.
  const Row rows[] = {
      {"more files announced than the list holds",
       7,
       kTwoFiles,
       R"(, "count_extra": 3)",
       {1, 0},
       false,
       {header, "F a1", "ERROR: Er", "S b2", "C c3", "P d4", "BARCODE: ABC", "F e5"},
       "",
       "ML: 5 files announced, 2 in the reply"},
      {"a dataset of length 0 ends the reply and the file that ends in it",
       8,
       R"([{"number": 5, "first": 37, "datasets": [["N", ")" + kHeader + R"("], ["F", "a1"], ["raw", "0000"],
           ["F", "x1"], ["F", "x2"]]}, {"number": 6, "first": 5, "datasets": [["F", "e5"]]}])",
       "",
       {1, 0},
       false,
       {header, "F a1", "F e5"},
       "#8, MemTest: file download incomplete (damaged reply): 3 of 6 datasets received",
       "Dataset #2 of length 0 does not fit the reply: rest dropped"},
      {"a dataset shorter than its header: the file goes on in the next reply",
       9,
       R"([{"number": 5, "first": 30, "datasets": [["N", ")" + kHeader + R"("], ["raw", "000346"], )" +
           Datasets("b", 9) + "]}]",
       "",
       {0},
       false,
       {header, "F b6", "F b7", "F b8"},
       "#9, MemTest: file download incomplete (damaged reply): 4 of 11 datasets received",
       "Dataset #1 of length 3 does not fit the reply: rest dropped"},
      {"a reply cut short in the last dataset of a file",
       10,
       kTwoFiles,
       R"(, "cut_chars": 24, "cut_count": 1)",
       {1, 0},
       false,
       {header, "F a1", "ERROR: Er", "S b2", "C c3", "BARCODE: ABC", "F e5"},
       "#10, MemTest: file download incomplete (damaged reply): 7 of 8 datasets received",
       "Reply ends before dataset #5"},
      {"the user aborts while a transfer is pending",
       11,
       R"([{"number": 5, "first": 37, "datasets": [["N", ")" + kHeader + R"("], ["F", "a1"]]},
           {"number": 6, "first": 0, "datasets": [)" +
           Datasets("f", 20) + "]}]",
       "",
       {1, 0},
       true,
       {header, "F a1", "F f0", "F f1", "F f2", "F f3", "F f4", "F f5", "F f6", "F f7", "F f8", "F f9", "F f10",
        "F f11", "F f12"},
       "#11, MemTest: file download incomplete (aborted): 15 of 22 datasets received",
       ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SimLine line(FaultStore(row.address, row.files, row.fields), "faults.json");
    ASSERT_TRUE(line.Open());
    FileTestDevice* device = nullptr;
    recorder->Run([&] {
      device = dynamic_cast<FileTestDevice*>(collection->CreateDevice(0, row.address, 5, 0x90, false, "", 0));
    });
    ASSERT_NE(device, nullptr);
    DownloadCollector got;
    // Starts before RequestInfo because the line about announced files is written when the list
    // arrives, ahead of the download.
    testing::internal::CaptureStdout();
    device->RequestInfo();
    const size_t files = row.indices.size();
    // Kept in a variable and asserted only after the capture has ended. Leaving the test with the
    // capture open would break the next CaptureStdout, as googletest allows one at a time.
    const bool listed = line.Run([&] { return device->FileList().size() == files; }, 500);
    device->MemDownload(row.indices);
    bool aborted = false;
    line.Run(
        [&] {
          // The first record shows that a reply was handled. The aborted flag makes sure the
          // message is posted once, although this condition is evaluated repeatedly.
          if (row.abortAfterFirstReply && !aborted && !got.records.empty()) {
            aborted = true;
            recorder->Post(std::make_unique<cCommand>(ch_Progress, "ProgressWindowAborted"));
          }
          return got.Count("DownloadFinished=1") > 0;
        },
        3000);
    line.Run([] { return false; }, 40);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(listed);
    EXPECT_EQ(got.records, row.records);
    EXPECT_EQ(got.Count("DownloadFinished=1"), 1);
    // Closing the progress window is counted as well, so an abort or a damaged reply must neither
    // leave it open nor close it twice.
    EXPECT_EQ(got.Count("ProgressWindowClose"), 1);
    EXPECT_FALSE(device->IsDownloading());
    if (row.warning.empty())
      EXPECT_TRUE(got.warnings.empty()) << testing::PrintToString(got.warnings);
    else
      EXPECT_EQ(got.warnings, std::vector<std::string>{row.warning});
    if (!row.trace.empty()) {
      // The added line break ties the match to the end of a line; text in front of it is allowed.
      EXPECT_NE(out.find(row.trace + "\n"), std::string::npos) << row.trace;
    }
  }
}

// The appended memory_size of 0 replaces the 40 that FaultStore writes first. The helper must
// refuse the answer and stop there, without asking for the file list.
TEST_F(FileDownloadSim, MemorySizeZeroIsRefused) {
  SimLine line(FaultStore(12, kTwoFiles, R"(, "memory_size": 0)"), "nomemory.json");
  ASSERT_TRUE(line.Open());
  FileTestDevice* device = nullptr;
  recorder->Run(
      [&] { device = dynamic_cast<FileTestDevice*>(collection->CreateDevice(0, 12, 5, 0x90, false, "", 0)); });
  ASSERT_NE(device, nullptr);
  testing::internal::CaptureStdout();
  device->RequestInfo();
  // Waits until the simulator has seen the first request, then runs on, so the answer and a
  // possible follow-up request have time to appear before the checks.
  line.Run([&] { return !line.Requests().empty(); }, 100);
  line.Run([] { return false; }, 60);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(device->IsMemoryInfoValid());
  EXPECT_TRUE(device->sent.empty()) << "no file list is asked for: " << testing::PrintToString(device->sent);
  EXPECT_NE(out.find("MI: memory size 0 refused\n"), std::string::npos) << out;
}

}  // namespace filedownload_sim_test
}  // namespace qvtest
