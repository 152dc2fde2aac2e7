// The user's runtime folder, where the IPC socket and the instance lock live: XDG_RUNTIME_DIR only when nobody
// else may enter it, else a private folder of our own under the temporary folder, never one that somebody else
// could have prepared.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <gtest/gtest.h>

#include "core/tools/ipcsocketpath.h"
#include "core/tools/privateipcserver.h"
#include "support/testsupport.h"

namespace fs = std::filesystem;

namespace ipcsocketpath_test {

class IpcSocketPathTest : public testing::Test {
 protected:
  void SetUp() override {
    // Short, so that the sockets of the fallback folders below it fit a socket address.
    root_ = fs::path(qvtest::TestHome()) / "ipc";
    fs::create_directories(root_ / "tmp");
    setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
    fs::create_directories(root_ / "home");
    savedHome_ = getenv("HOME");
    setenv("HOME", (root_ / "home").c_str(), 1);
    if (const char* runtime = getenv("XDG_RUNTIME_DIR")) savedRuntime_ = runtime;
  }
  void TearDown() override {
    setenv("HOME", savedHome_.c_str(), 1);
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
  std::string HomeFallback() const { return (root_ / "home" / ".quorvantel-runtime").string(); }
  qvtest::KeptEnvironment kept_{"TMPDIR"};
  fs::path root_;
  std::string savedHome_;
  std::string savedRuntime_;
};

TEST_F(IpcSocketPathTest, RuntimeFolderIsUsedOnlyWhenPrivate) {
  struct Case {
    const char* name;
    const char* runtime;  // null: XDG_RUNTIME_DIR unset
    mode_t mode;
    bool link;      // XDG_RUNTIME_DIR names a link to the folder
    bool relative;  // XDG_RUNTIME_DIR is relative to the working folder, which another program need not share
    bool used;
  };
  const Case cases[] = {
      {"private folder", "run", 0700, false, false, true},
      {"private folder, trailing slash", "run/", 0700, false, false, true},
      {"readable by others", "run", 0755, false, false, false},
      {"writable by the group", "run", 0770, false, false, false},
      {"a link to a private folder", "run", 0700, true, false, false},
      {"a relative path", "run", 0700, false, true, false},
      {"unset", nullptr, 0700, false, false, false},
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
      if (c.relative) named = fs::relative(named, fs::current_path()).string();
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

// Another user may place a folder of the fallback's name in the temporary folder before the user's first run:
// it is refused, and the runtime folder is then one in the user's home folder, which nobody else can place or
// take away. The IPC socket and the locks go with it, so that the program's service and the update program's
// checks cannot be switched off from outside.
TEST_F(IpcSocketPathTest, AFallbackPlacedByOthersGivesWayToTheHomeFolder) {
  unsetenv("XDG_RUNTIME_DIR");
  struct Case {
    const char* name;
    mode_t mode;
    bool nobodys;  // made and owned by the user nobody
  };
  const Case cases[] = {
      {"ours, but open to all", 0777, false},
      {"nobody's, private to nobody", 0700, true},
      {"nobody's, open to all", 0777, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.nobodys && geteuid() != 0) continue;  // a folder of another user needs root
    fs::remove_all(Fallback());
    fs::remove_all(HomeFallback());
    fs::create_directories(Fallback());
    chmod(Fallback().c_str(), c.mode);
    if (c.nobodys) ASSERT_EQ(chown(Fallback().c_str(), 65534, 65534), 0);
    testing::internal::CaptureStdout();
    const std::string path = IpcSocketPath("Quorvantel").utf8_string();
    const std::string runtime = UserRuntimeFolder().utf8_string();
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(path, HomeFallback() + "/Quorvantel.ipc");
    EXPECT_EQ(runtime, HomeFallback());
    EXPECT_NE(said.find(Fallback() + " is not private"), std::string::npos) << said;
    struct stat info {};
    ASSERT_EQ(lstat(HomeFallback().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, geteuid());
  }
  // A home folder that others may change gives no runtime folder at all.
  fs::remove_all(HomeFallback());
  chmod((root_ / "home").c_str(), 0777);
  testing::internal::CaptureStdout();
  EXPECT_EQ(IpcSocketPath("Quorvantel"), "");
  EXPECT_EQ(UserRuntimeFolder(), "");
  testing::internal::GetCapturedStdout();
}

// The runtime folder is only as safe as the folders above it: whoever may rename one of them can move the
// user's folder away and put one of their own with a listening socket in its place, which would then receive
// the user's pokes and executes. Such a folder is refused as a folder open to others is.
TEST_F(IpcSocketPathTest, AFolderAboveThatOthersMayChangeRefusesTheRuntimeFolder) {
  enum class eGroup { asMade, shared, userPrivate };
  struct Case {
    const char* name;
    mode_t parentMode;
    eGroup parentGroup;
    bool nobodysParent;    // the folder above belongs to the user nobody
    bool throughOpenLink;  // XDG_RUNTIME_DIR reaches the folder above by a link in a folder open to all
    bool used;
  };
  const Case cases[] = {
      {"above: ours, closed", 0755, eGroup::asMade, false, false, true},
      {"above: ours, sticky and open to all", 01777, eGroup::asMade, false, false, true},
      {"above: ours, open to all", 0777, eGroup::asMade, false, false, false},
      {"above: ours, writable by a shared group", 0775, eGroup::shared, false, false, false},
      {"above: ours, writable by our private group alone", 0775, eGroup::userPrivate, false, false, true},
      {"above: nobody's, closed", 0755, eGroup::asMade, true, false, false},
      {"above: nobody's, sticky", 01777, eGroup::asMade, true, false, false},
      {"above: ours, reached by a link in an open folder", 0755, eGroup::asMade, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned privateGroup = 0;
    if ((c.nobodysParent || c.parentGroup == eGroup::shared) && geteuid() != 0) continue;  // needs root
    if (c.parentGroup == eGroup::userPrivate && !qvtest::UserHasPrivateGroup(privateGroup)) {
      std::cout << "[  SKIPPED ] " << c.name << ": the user has no private group here\n";
      continue;
    }
    fs::remove_all(root_ / "att");
    fs::remove_all(root_ / "open");
    fs::remove_all(Fallback());
    fs::path above = root_ / "att";
    fs::create_directories(above / "run");
    chmod((above / "run").c_str(), 0700);
    chmod(above.c_str(), c.parentMode);
    if (c.nobodysParent) ASSERT_EQ(chown(above.c_str(), 65534, 65534), 0);
    if (c.parentGroup != eGroup::asMade)
      ASSERT_EQ(chown(above.c_str(), static_cast<uid_t>(-1), c.parentGroup == eGroup::shared ? 65534 : privateGroup), 0);
    if (c.throughOpenLink) {
      fs::create_directories(root_ / "open");
      chmod((root_ / "open").c_str(), 0777);
      fs::create_directory_symlink(above, root_ / "open" / "att");
      above = root_ / "open" / "att";
    }
    setenv("XDG_RUNTIME_DIR", (above / "run").c_str(), 1);
    testing::internal::CaptureStdout();
    const std::string path = IpcSocketPath("Quorvantel").utf8_string();
    const std::string runtime = UserRuntimeFolder().utf8_string();
    const std::string said = testing::internal::GetCapturedStdout();
    const std::string folder = c.used ? (above / "run").string() : Fallback();
    EXPECT_EQ(path, folder + "/Quorvantel.ipc");
    EXPECT_EQ(runtime, folder);
    EXPECT_EQ(said.find("is not private") != std::string::npos, !c.used) << said;
  }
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
    bool longHome;         // HOME too long for its fallback as well
    bool runtimeUsed;
    bool fallbackUsed;
    bool homeUsed;
  };
  const Case cases[] = {
      {"runtime path of 107 bytes", "Quorvantel", 107 - 15, false, false, true, false, false},
      {"runtime path of 108 bytes", "Quorvantel", 108 - 15, false, false, false, true, false},
      {"long runtime, long temporary folder", "Quorvantel", 108 - 15, true, false, false, false, true},
      {"long runtime, temporary and home folder", "Quorvantel", 108 - 15, true, true, false, false, false},
      {"longer name, same runtime folder", "Quorvantel firmwareupdate", 107 - 15, false, false, false, true, false},
  };
  const std::string shortHome = std::string(shortTmp) + "/h";
  const std::string homeFallback = shortHome + "/.quorvantel-runtime";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_ / "run");
    fs::remove_all(fallback);
    const std::string runtime = folderOfLength("run", c.runtimeLength);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("TMPDIR", c.longTmp ? folderOfLength("longtmp", 90).c_str() : shortTmp, 1);
    fs::remove_all(shortHome);
    fs::create_directories(shortHome);
    setenv("HOME", c.longHome ? folderOfLength("longhome", 90).c_str() : shortHome.c_str(), 1);
    testing::internal::CaptureStdout();
    const std::string path = IpcSocketPath(c.service).utf8_string();
    const std::string said = testing::internal::GetCapturedStdout();
    const std::string own = std::string("/") + c.service + ".ipc";
    if (c.runtimeUsed) EXPECT_EQ(path, runtime + own);
    if (c.fallbackUsed) EXPECT_EQ(path, fallback + own);
    if (c.homeUsed) EXPECT_EQ(path, homeFallback + own);
    if (!c.runtimeUsed && !c.fallbackUsed && !c.homeUsed) EXPECT_EQ(path, "");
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

// A newer instance takes the path over from one that was stopped and did not answer its probe; when the stopped
// one goes on and ends, it must leave the newer one's socket, or outside programs can no longer reach that one.
TEST_F(IpcSocketPathTest, AServerLeavesASocketThatIsNoLongerItsOwn) {
  const fs::path folder = Folder("run", 0700);
  const std::string path = (folder / "Quorvantel.ipc").string();
  const auto connects = [&path] {
    const int client = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    const bool reached = connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(client);
    return reached;
  };
  testing::internal::CaptureStdout();
  auto stopped = std::make_unique<cNoTopicServer>();
  ASSERT_TRUE(stopped->Listen(path));
  auto newer = std::make_unique<cNoTopicServer>();
  ASSERT_TRUE(newer->Listen(path));
  testing::internal::GetCapturedStdout();
  struct stat made {};
  ASSERT_EQ(lstat(path.c_str(), &made), 0);
  stopped.reset();
  struct stat left {};
  ASSERT_EQ(lstat(path.c_str(), &left), 0);
  EXPECT_EQ(left.st_ino, made.st_ino);
  EXPECT_TRUE(connects());
  // Its own socket a server does remove.
  newer.reset();
  EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
  EXPECT_FALSE(connects());
}

}  // namespace ipcsocketpath_test
