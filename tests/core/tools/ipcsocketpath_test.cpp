// The user's runtime folder, where the IPC socket and the instance lock live: XDG_RUNTIME_DIR only when nobody
// else may enter it, else a private folder of our own under the temporary folder, never one that somebody else
// could have prepared.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "core/tools/ipcsocketpath.h"
#include "support/testsupport.h"

namespace fs = std::filesystem;

namespace ipcsocketpath_test {

class IpcSocketPathTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(qvtest::TestHome()) / ("ipc-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(root_ / "tmp");
    setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
    if (const char* runtime = getenv("XDG_RUNTIME_DIR")) savedRuntime_ = runtime;
  }
  void TearDown() override {
    unsetenv("TMPDIR");
    if (savedRuntime_.empty())
      unsetenv("XDG_RUNTIME_DIR");
    else
      setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
    fs::remove_all(root_);
  }
  fs::path Folder(const std::string& name, mode_t mode) {
    fs::path folder = root_ / name;
    fs::create_directories(folder);
    chmod(folder.c_str(), mode);
    return folder;
  }
  std::string Fallback() const {
    return (root_ / "tmp" / ("quorvantel-runtime-" + std::to_string(geteuid()))).string();
  }
  fs::path root_;
  std::string savedRuntime_;
};

TEST_F(IpcSocketPathTest, RuntimeFolderIsUsedOnlyWhenPrivate) {
  struct Case {
    const char* name;
    const char* runtime;  // null: XDG_RUNTIME_DIR unset
    mode_t mode;
    bool link;  // XDG_RUNTIME_DIR names a link to the folder
    bool used;
  };
  const Case cases[] = {
      {"private folder", "run", 0700, false, true},
      {"private folder, trailing slash", "run/", 0700, false, true},
      {"readable by others", "run", 0755, false, false},
      {"writable by the group", "run", 0770, false, false},
      {"a link to a private folder", "run", 0700, true, false},
      {"unset", nullptr, 0700, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_ / "run");
    fs::remove_all(root_ / "link");
    fs::remove_all(Fallback());
    if (c.runtime) {
      fs::path folder = Folder("run", c.mode);
      std::string named = (root_ / c.runtime).string();
      if (c.link) {
        fs::create_directory_symlink(folder, root_ / "link");
        named = (root_ / "link").string();
      }
      setenv("XDG_RUNTIME_DIR", named.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    testing::internal::CaptureStdout();
    const std::string path = IpcSocketPath("Quorvantel").utf8_string();
    const std::string runtime = UserRuntimeFolder().utf8_string();
    testing::internal::GetCapturedStdout();
    const std::string folder = c.used ? (root_ / "run").string() : Fallback();
    EXPECT_EQ(path, folder + "/Quorvantel.ipc");
    EXPECT_EQ(runtime, folder);
    struct stat info {};
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, c.used ? c.mode : 0700u);
  }
}

TEST_F(IpcSocketPathTest, FallbackThatOthersMayEnterIsRefused) {
  unsetenv("XDG_RUNTIME_DIR");
  fs::create_directories(Fallback());
  chmod(Fallback().c_str(), 0777);
  testing::internal::CaptureStdout();
  EXPECT_EQ(IpcSocketPath("Quorvantel"), "");
  EXPECT_EQ(UserRuntimeFolder(), "");
  EXPECT_NE(testing::internal::GetCapturedStdout().find("is not private"), std::string::npos);
}

}  // namespace ipcsocketpath_test
