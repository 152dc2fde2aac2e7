// Files appended one write at a time: the mode a new file gets, whatever the umask, and what existing files keep.
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include "core/tools/appendfile.h"
#include "core/tools/debuglog.h"
#include "support/filesizelimit.h"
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
  struct stat info {};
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
      // clang-format off
      {"owner only, umask takes the owner's write bit", 0277, true,  0600},
      {"owner only, umask clears nothing",              0000, true,  0600},
      {"owner only, usual umask",                       0022, true,  0600},
      {"shared file follows the umask",                 0022, false, 0644},
      {"shared file, umask clears nothing",             0000, false, 0666},
      // clang-format on
  };
  for (const Row& row : rows) {
    fs::path file = folder_ / row.name;
    mode_t saved = umask(row.umask);
    cFileIdentity identity;
    bool ok = AppendToFile(file.string(), "line\r\n", row.ownerOnly, identity) == ap_Ok;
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
  cFileIdentity identity;
  EXPECT_EQ(AppendToFile(file.string(), "new\r\n", true, identity), ap_Ok);
  EXPECT_EQ(AppendToFile(file.string(), "", true, identity), ap_Ok);
  EXPECT_EQ(Contents(file), "old\nnew\r\n");
  EXPECT_EQ(ModeOf(file), 0644u);
}

TEST_F(AppendFileTest, ReportsAFolderThatDoesNotExist) {
  cFileIdentity identity;
  EXPECT_EQ(AppendToFile((folder_ / "missing" / "file.txt").string(), "x", true, identity), ap_Failed);
}

// In a folder that others may write to, another user swaps the appended file for something else: no byte goes
// to what now stands at the path, and the caller learns that the file is gone.
TEST_F(AppendFileTest, AnotherFileAtThePathTakesNothing) {
  char shared[] = "/tmp/qv-shared-XXXXXX";
  ASSERT_NE(mkdtemp(shared), nullptr);
  ASSERT_EQ(chmod(shared, 0777), 0);  // no sticky bit: anyone may remove and create names
  const fs::path folder = shared;
  const fs::path victim = folder_ / "victim.txt";
  std::ofstream(victim) << "ours\n";
  struct Row {
    const char* name;
    std::function<void(const fs::path& file)> swap;
  };
  const Row rows[] = {
      {"link to one of our files",
       [&](const fs::path& file) {
         fs::remove(file);
         fs::create_symlink(victim, file);
       }},
      {"link planted before the first write", nullptr},
      {"a plain file of another user",
       [](const fs::path& file) {
         fs::remove(file);
         std::ofstream(file) << "x";
       }},
      {"a FIFO",
       [](const fs::path& file) {
         fs::remove(file);
         mkfifo(file.c_str(), 0666);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path file = folder / row.name;
    cFileIdentity identity;
    if (row.swap) {
      ASSERT_EQ(AppendToFile(file.string(), "first\r\n", false, identity), ap_Ok);
      ASSERT_EQ(chmod(file.c_str(), 0666), 0);
      qvtest::AsAnotherUser([&] { row.swap(file); });
    } else {
      qvtest::AsAnotherUser([&] { fs::create_symlink(victim, file); });
    }
    EXPECT_EQ(AppendToFile(file.string(), "record\r\n", false, identity), ap_Replaced);
    EXPECT_EQ(Contents(victim), "ours\n");
    if (row.swap && fs::is_regular_file(fs::symlink_status(file))) {
      EXPECT_EQ(Contents(file), "x");
    }
  }
  fs::remove_all(folder);
}

// A file removed by its user is created anew and taken as the file from then on.
TEST_F(AppendFileTest, AFileRemovedIsCreatedAgain) {
  const fs::path file = folder_ / "removed.txt";
  cFileIdentity identity;
  ASSERT_EQ(AppendToFile(file.string(), "one\r\n", false, identity), ap_Ok);
  fs::remove(file);
  EXPECT_EQ(AppendToFile(file.string(), "two\r\n", false, identity), ap_Ok);
  EXPECT_EQ(AppendToFile(file.string(), "three\r\n", false, identity), ap_Ok);
  EXPECT_EQ(Contents(file), "two\r\nthree\r\n");
}

// A disk that fills in the middle of an append (here the file-size limit, which cuts a write short the same
// way, its signal at the default that would end the program): the file keeps none of the bytes, so that
// sending them all again leaves each line once and whole.
TEST_F(AppendFileTest, AWriteCutShortIsCutOffTheFile) {
  const fs::path file = folder_ / "full.txt";
  cFileIdentity identity;
  ASSERT_EQ(AppendToFile(file.string(), "old line\r\n", false, identity), ap_Ok);
  const std::string lines = "line one\r\nline two\r\nline three\r\n";
  // In a child with the signal at its default, as a user's shell leaves it: the append itself keeps it from
  // ending the program.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_DFL);
    const qvtest::cFileSizeLimit small(25);
    _exit(AppendToFile(file.string(), lines, false, identity) == ap_Failed ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the append ended with " << status;
  EXPECT_EQ(Contents(file), "old line\r\n");
  // The child's cut changed the file's time: the file as it stands is the one appended to.
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  identity = cFileIdentity(fd);
  close(fd);
  EXPECT_EQ(AppendToFile(file.string(), lines, false, identity), ap_Ok);
  EXPECT_EQ(Contents(file), "old line\r\n" + lines);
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
