// Files appended one write at a time: the mode a new file gets, whatever the umask, and what existing files keep.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include "core/tools/appendfile.h"
#include "core/tools/debuglog.h"
#include "support/testsupport.h"

namespace fs = std::filesystem;

namespace appendfile_test {

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

unsigned ModeOf(const fs::path& path) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 01000;
}

class AppendFileTest : public testing::Test {
protected:
  void SetUp() override {
    folder_ = fs::path(qvtest::TestHome()) / testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(AppendFileTest, NewFileModeIgnoresTheUmask) {
  struct Row {
    const char* name;
    mode_t umask;
    bool ownerOnly;
    unsigned mode;
  };
  const Row rows[] = {
      {"owner only, umask takes the owner's write bit", 0277, true,  0600},
      {"owner only, umask clears nothing",              0000, true,  0600},
      {"owner only, usual umask",                       0022, true,  0600},
      {"shared file follows the umask",                 0022, false, 0644},
      {"shared file, umask clears nothing",             0000, false, 0666},
  };
  for (const Row& row : rows) {
    fs::path file = folder_ / row.name;
    mode_t saved = umask(row.umask);
    bool ok = AppendToFile(file.string(), "line\r\n", row.ownerOnly);
    umask(saved);
    EXPECT_TRUE(ok) << row.name;
    EXPECT_EQ(ModeOf(file), row.mode) << row.name;
    EXPECT_EQ(Contents(file), "line\r\n") << row.name;
  }
}

TEST_F(AppendFileTest, AppendsToAnExistingFileAndKeepsItsMode) {
  fs::path file = folder_ / "existing.txt";
  std::ofstream(file) << "old\n";
  ASSERT_EQ(chmod(file.c_str(), 0644), 0);
  EXPECT_TRUE(AppendToFile(file.string(), "new\r\n", true));
  EXPECT_TRUE(AppendToFile(file.string(), "", true));
  EXPECT_EQ(Contents(file), "old\nnew\r\n");
  EXPECT_EQ(ModeOf(file), 0644u);
}

TEST_F(AppendFileTest, ReportsAFolderThatDoesNotExist) {
  EXPECT_FALSE(AppendToFile((folder_ / "missing" / "file.txt").string(), "x", true));
}

TEST_F(AppendFileTest, DebugLogGoesToTheWorkingFolder) {
  fs::path saved = fs::current_path();
  fs::current_path(folder_);
  AppendDebugLog("one");
  AppendDebugLog(wxString::FromUTF8("zw\xc3\xb6lf"));
  fs::current_path(saved);
  EXPECT_EQ(Contents(folder_ / "debuglog.txt"), "one\r\nzw\xc3\xb6lf\r\n");
}

}  // namespace appendfile_test
