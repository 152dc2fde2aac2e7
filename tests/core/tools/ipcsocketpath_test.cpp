// The user's runtime folder, where the IPC socket and the instance lock live: XDG_RUNTIME_DIR only when nobody
// else may enter it, else a private folder of our own under the temporary folder, never one that somebody else
// could have prepared.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "core/tools/ipcsocketpath.h"
#include "core/tools/privateipcserver.h"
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

// A socket address holds 107 bytes and a NUL. A longer path would be cut to one nameless socket that every
// over-long path shares and that no file mode guards, so such a folder is passed over, and with no folder left
// there is no service at all. The update program's longer name reaches the limit with a shorter folder.
TEST_F(IpcSocketPathTest, APathThatDoesNotFitASocketAddressIsNeverGiven) {
  char shortTmp[] = "/tmp/qv-ipc-XXXXXX";
  ASSERT_NE(mkdtemp(shortTmp), nullptr);
  const std::string fallback = std::string(shortTmp) + "/quorvantel-runtime-" + std::to_string(geteuid());
  const auto folderOfLength = [this](const std::string& name, size_t length) {
    const fs::path base = root_ / name;
    std::string path = base.string();
    path += "/" + std::string(length - path.size() - 1, 'r');
    fs::create_directories(path);
    chmod(path.c_str(), 0700);
    return path;
  };
  struct Case {
    const char* name;
    const char* service;
    size_t runtimeLength;  // of XDG_RUNTIME_DIR
    bool longTmp;          // TMPDIR too long for the fallback as well
    bool runtimeUsed;
    bool fallbackUsed;
  };
  const Case cases[] = {
      {"runtime path of 107 bytes", "Quorvantel", 107 - 15, false, true, false},
      {"runtime path of 108 bytes", "Quorvantel", 108 - 15, false, false, true},
      {"long runtime, long temporary folder", "Quorvantel", 108 - 15, true, false, false},
      {"longer name, same runtime folder", "Quorvantel firmwareupdate", 107 - 15, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_ / "run");
    fs::remove_all(fallback);
    const std::string runtime = folderOfLength("run", c.runtimeLength);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("TMPDIR", c.longTmp ? folderOfLength("longtmp", 90).c_str() : shortTmp, 1);
    testing::internal::CaptureStdout();
    const std::string path = IpcSocketPath(c.service).utf8_string();
    const std::string said = testing::internal::GetCapturedStdout();
    const std::string own = std::string("/") + c.service + ".ipc";
    if (c.runtimeUsed) EXPECT_EQ(path, runtime + own);
    if (c.fallbackUsed) EXPECT_EQ(path, fallback + own);
    if (!c.runtimeUsed && !c.fallbackUsed) EXPECT_EQ(path, "");
    EXPECT_LT(path.size(), sizeof(sockaddr_un{}.sun_path));
    EXPECT_EQ(said.find("too long") != std::string::npos, !c.runtimeUsed) << said;
  }
  fs::remove_all(shortTmp);
}

class cNoTopicServer : public cPrivateIpcServer {
 protected:
  cIpcConversation* OnAcceptConnection(const wxString&) override { return nullptr; }
};

// The server listens only at the path it was given, and makes the socket the user's alone.
TEST_F(IpcSocketPathTest, ThePrivateServerListensOnlyAtAPathThatFits) {
  const fs::path folder = Folder("run", 0700);
  const std::string fits = (folder / "Quorvantel.ipc").string();
  std::string tooLong = folder.string() + "/" + std::string(108 - folder.string().size() - 1, 'x');
  ASSERT_EQ(tooLong.size(), 108u);
  {
    cNoTopicServer server;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(server.Listen(fits));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(server.BoundPath(), fits);
    struct stat info {};
    ASSERT_EQ(lstat(fits.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
  cNoTopicServer server;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(server.Listen(tooLong));
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("too long for a socket"), std::string::npos) << said;
  EXPECT_EQ(server.BoundPath(), "");
  // Nothing listens at the nameless address that the cut path would have become.
  const int probe = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un nameless{};
  nameless.sun_family = AF_UNIX;
  EXPECT_NE(connect(probe, reinterpret_cast<sockaddr*>(&nameless), sizeof nameless), 0);
  close(probe);
}

}  // namespace ipcsocketpath_test
