// The device log: silent until started, then one strict UTF-8 line per call in a file for its owner only.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <wx/tokenzr.h>
#include "core/tools/devicelog.h"
#include "core/tools/folders.h"
#include "core/tools/timestamps.h"
#include "support/testsupport.h"

namespace fs = std::filesystem;

namespace devicelog_test {

std::vector<fs::path> LogFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(GetDocumentsFolder().ToStdString()))
    if (entry.path().filename().string().starts_with("QuorvantelDeviceLog-")) files.push_back(entry.path());
  return files;
}

std::string Hex(const std::string& bytes) {
  std::string hex;
  for (unsigned char c : bytes) hex += wxString::Format("%02x", c).ToStdString();
  return hex;
}

// Runs first: the log cannot be switched off again once started.
TEST(DeviceLog, WritesNothingBeforeItStartsThenOneLinePerCall) {
  WriteDeviceLog("CS801ab");
  WriteDeviceLog("CR801cd");
  EXPECT_TRUE(LogFiles().empty());

  const int64_t started = NowMs();
  StartDeviceLog();
  EXPECT_TRUE(LogFiles().empty()) << "starting the log creates no file";

  wxString loneSurrogate = "x";
  loneSurrogate << wxUniChar(0xD800);
  const wxString texts[] = {"CS801ab", wxString::FromUTF8("CR8 \xc2\xb5 \xe2\x82\x82 \xf0\x9f\x8c\xb1"), loneSurrogate,
                            ""};
  const std::string written[] = {"CS801ab", "CR8 \xc2\xb5 \xe2\x82\x82 \xf0\x9f\x8c\xb1", "x\xef\xbf\xbd", ""};
  mode_t savedMask = umask(0277);  // would leave the owner read-only if the file took its mode from the umask
  for (const wxString& text : texts) WriteDeviceLog(text);
  umask(savedMask);
  const int64_t finished = NowMs();

  std::vector<fs::path> files = LogFiles();
  ASSERT_EQ(files.size(), 1u);
  std::string name = files[0].filename().string();
  std::string stamp = name.substr(20, name.size() - 24);
  EXPECT_EQ(name.substr(name.size() - 4), ".txt");
  EXPECT_GE(std::stoll(stamp), started);
  EXPECT_LE(std::stoll(stamp), finished);

  struct stat info {};
  ASSERT_EQ(stat(files[0].c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  qvtest::ProcessResult check = qvtest::RunPython(
      "tests/core/tools/devicelog_check.py", {files[0].string(), std::to_string(started), std::to_string(finished)});
  ASSERT_EQ(check.status, 0) << check.out;
  wxArrayString lines = wxStringTokenize(check.out, "\n", wxTOKEN_RET_EMPTY_ALL);
  ASSERT_EQ(lines.size(), std::size(written) + 1) << check.out;
  for (size_t i = 0; i < std::size(written); ++i) EXPECT_EQ(lines[i], Hex(written[i])) << "line " << i;
}

TEST(DeviceLog, ExistingFileKeepsItsModeAndIsAppended) {
  StartDeviceLog();
  WriteDeviceLog("first");
  std::vector<fs::path> files = LogFiles();
  ASSERT_FALSE(files.empty());
  fs::path newest = *std::max_element(files.begin(), files.end());
  ASSERT_EQ(chmod(newest.c_str(), 0640), 0);
  auto sizeBefore = fs::file_size(newest);
  WriteDeviceLog("second");
  struct stat info {};
  ASSERT_EQ(stat(newest.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_GT(fs::file_size(newest), sizeBefore);
}

// A link put in the log's place (a shared documents folder) takes none of the traffic: the log stops, and says
// so on the standard output. A new start makes a new file again.
TEST(DeviceLog, AFileSwappedForALinkStopsTheLog) {
  StartDeviceLog();
  WriteDeviceLog("first");
  std::vector<fs::path> files = LogFiles();
  ASSERT_FALSE(files.empty());
  const fs::path newest = *std::max_element(files.begin(), files.end());
  const fs::path victim = fs::path(GetDocumentsFolder().ToStdString()) / "victim.txt";
  { std::ofstream(victim) << "ours\n"; }
  fs::remove(newest);
  fs::create_symlink(victim, newest);
  testing::internal::CaptureStdout();
  WriteDeviceLog("CR8 02 s3cr3t");
  WriteDeviceLog("CR8 02 again");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(fs::file_size(victim), 5u);
  EXPECT_EQ(out, "Device log stopped: " + newest.string() + " is no longer the file it created\n");
  fs::remove(newest);
  fs::remove(victim);
}

// Another user who can write to the documents folder plants links to the user's file and a FIFO at the names
// of the coming milliseconds: the log is made at a free name, and the traffic goes into nothing planted.
TEST(DeviceLog, ALogIsMadeNewWhateverStandsAtItsName) {
  const fs::path documents(GetDocumentsFolder().ToStdString());
  const fs::path victim = documents / "victim.txt";
  { std::ofstream(victim) << "ours\n"; }
  const std::vector<fs::path> earlier = LogFiles();
  std::vector<fs::path> planted;
  const int64_t from = NowMs();
  for (int64_t ms = from; ms < from + 3000; ++ms) {
    planted.push_back(documents / ("QuorvantelDeviceLog-" + std::to_string(ms) + ".txt"));
    fs::create_symlink(victim, planted.back());
  }
  StartDeviceLog();
  const int64_t started = NowMs();
  ASSERT_LT(started, from + 3000) << "the planted names were made too slowly to cover the start";
  WriteDeviceLog("CR8 02 s3cr3t");
  EXPECT_EQ(fs::file_size(victim), 5u);
  std::vector<fs::path> made;
  for (const fs::path& file : LogFiles())
    if (!fs::is_symlink(file) && std::find(earlier.begin(), earlier.end(), file) == earlier.end()) made.push_back(file);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_NE(made[0].filename().string().find("-2.txt"), std::string::npos) << made[0];
  for (const fs::path& link : planted) EXPECT_TRUE(fs::is_symlink(link));
  for (const fs::path& file : planted) fs::remove(file);
  fs::remove(made[0]);
  fs::remove(victim);
}

}  // namespace devicelog_test
