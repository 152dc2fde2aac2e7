// The per-user folders in a private HOME: existing, without trailing separator, created and told once.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include "core/tools/folders.h"
#include "support/testsupport.h"

namespace fs = std::filesystem;

namespace folders_test {

// Checks the lookups of the application data and documents folders against a real directory tree.
// SetUp makes a home folder named after the running test and points HOME at it, so that the tests
// share no files; TearDown restores HOME and removes the tree. In between, each test prepares
// folders or variables, and Run returns both the folder and the text printed, since when a lookup
// speaks is tested as well as what it finds.
class FoldersTest : public testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::path(qvtest::TestHome()) / testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(home_);
    savedHome_ = getenv("HOME");
    setenv("HOME", home_.c_str(), 1);
    // A value inherited from the caller's environment would otherwise decide the folder instead of
    // the private HOME.
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    setenv("HOME", savedHome_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(home_);
  }
  // The folder and what the call printed.
  template <class Call>
  std::pair<std::string, std::string> Run(Call call) {
    testing::internal::CaptureStdout();
    std::string folder = call().ToStdString();
    return {folder, testing::internal::GetCapturedStdout()};
  }
  fs::path home_;
  std::string savedHome_;
};

TEST_F(FoldersTest, AppDataIsTheConfigurationHomeCreatedWhenMissing) {
  auto [folder, said] = Run(GetAppDataFolder);
  EXPECT_EQ(folder, (home_ / ".config").string());
  EXPECT_TRUE(fs::is_directory(folder));
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_NE(said.find(folder), std::string::npos) << said;
  // The first line break must also be the last character, which rules out a second line.
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;

  auto [again, saidAgain] = Run(GetAppDataFolder);
  EXPECT_EQ(again, folder);
  EXPECT_EQ(saidAgain, "");
}

TEST_F(FoldersTest, AppDataFollowsXdgConfigHomeWithoutTrailingSeparator) {
  fs::create_directories(home_ / "cfg");
  setenv("XDG_CONFIG_HOME", (home_.string() + "/cfg//").c_str(), 1);
  auto [folder, said] = Run(GetAppDataFolder);
  EXPECT_EQ(folder, (home_ / "cfg").string());
  EXPECT_EQ(said, "") << "an existing folder is not worth a word";
}

TEST_F(FoldersTest, DocumentsFallBackToHomeAndSaySoOnce) {
  auto [folder, said] = Run(GetDocumentsFolder);
  EXPECT_EQ(folder, home_.string());
  EXPECT_NE(said.find("home folder"), std::string::npos) << said;
  auto [again, saidAgain] = Run(GetDocumentsFolder);
  EXPECT_EQ(again, folder);
  EXPECT_EQ(saidAgain, "");
}

TEST_F(FoldersTest, DocumentsFromUserDirsWithoutTrailingSeparator) {
  fs::create_directories(home_ / ".config");
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // lookup. $HOME stands in it literally and is left to the lookup to expand.
  std::ofstream(home_ / ".config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/My Documents/\"\n";
  auto [missing, saidMissing] = Run(GetDocumentsFolder);
  EXPECT_EQ(missing, home_.string()) << "a named folder that does not exist counts as none";
  EXPECT_NE(saidMissing.find("home folder"), std::string::npos) << saidMissing;

  // The file stays as it was; only the folder is new, so the earlier fallback must not stick.
  fs::create_directories(home_ / "My Documents");
  auto [folder, said] = Run(GetDocumentsFolder);
  EXPECT_EQ(folder, (home_ / "My Documents").string());
  EXPECT_EQ(said, "");
}

TEST(PathSeparator, IsThePlatformsSeparator) { EXPECT_EQ(PathSeparator(), "/"); }

}  // namespace folders_test
