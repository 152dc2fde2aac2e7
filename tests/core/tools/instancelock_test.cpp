// The per-user instance lock: one holder at a time, also when the holder is stopped; the lock goes with its
// holder, and an ending holder never takes away the lock of one that came after it. The user's lock of a name
// is held in every place of its rule, so that no other user can leave a run without one or two runs each with
// a lock of their own.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <vector>

#include "core/tools/instancelock.h"
#include "support/testsupport.h"

namespace fs = std::filesystem;

namespace instancelock_test {

using eTake = cInstanceLockFile::eTake;

class InstanceLockTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(qvtest::TestHome()) / ("lock-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(folder);
    chmod(folder.c_str(), 0700);
    path = (folder / "Quorvantel-3.lock").string();
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
  std::string path;
};

TEST_F(InstanceLockTest, OneHolderAtATime) {
  testing::internal::CaptureStdout();
  {
    cInstanceLockFile first;
    ASSERT_EQ(first.Take(path), eTake::taken);
    EXPECT_EQ(first.Take(path), eTake::taken);
    cInstanceLockFile second;
    EXPECT_EQ(second.Take(path), eTake::heldByAnother);
    EXPECT_FALSE(second.Held());
    struct stat info {};
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
  cInstanceLockFile after;
  EXPECT_EQ(after.Take(path), eTake::taken);
  testing::internal::GetCapturedStdout();
}

// A holder in another process keeps the lock while it is stopped, and lets it go when it is killed.
TEST_F(InstanceLockTest, AStoppedHolderKeepsItAndAKilledOneLetsItGo) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    cInstanceLockFile lock;
    const char said = lock.Take(path) == eTake::taken ? 'y' : 'n';
    if (write(ready[1], &said, 1) != 1) _exit(1);
    for (;;) pause();
  }
  char said = 0;
  ASSERT_EQ(read(ready[0], &said, 1), 1);
  ASSERT_EQ(said, 'y');
  kill(holder, SIGSTOP);
  cInstanceLockFile meanwhile;
  EXPECT_EQ(meanwhile.Take(path), eTake::heldByAnother);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(meanwhile.Take(path), eTake::taken);
}

// Should the lock file go while its holder runs, the holder that ends later leaves the one made meanwhile.
TEST_F(InstanceLockTest, AnEndingHolderLeavesTheLockOfANewerOne) {
  auto older = std::make_unique<cInstanceLockFile>();
  ASSERT_EQ(older->Take(path), eTake::taken);
  fs::remove(path);
  cInstanceLockFile newer;
  ASSERT_EQ(newer.Take(path), eTake::taken);
  struct stat made {};
  ASSERT_EQ(lstat(path.c_str(), &made), 0);
  older.reset();
  struct stat left {};
  ASSERT_EQ(lstat(path.c_str(), &left), 0);
  EXPECT_EQ(left.st_ino, made.st_ino);
  cInstanceLockFile third;
  EXPECT_EQ(third.Take(path), eTake::heldByAnother);
}

// Only a plain file of the user's is a lock: nothing is opened through a link, a FIFO never blocks the start.
TEST_F(InstanceLockTest, SomethingElseAtThePathIsNoLock) {
  const fs::path victim = folder / "thesis.txt";
  struct Row {
    const char* name;
    void (*place)(const std::string& path, const fs::path& victim);
    bool needsRoot;
  } rows[] = {
      {"a link to one of our files", [](const std::string& path, const fs::path& victim) {
         fs::create_symlink(victim, path);
       }, false},
      {"a FIFO", [](const std::string& path, const fs::path&) { mkfifo(path.c_str(), 0600); }, false},
      {"a second name of one of our files", [](const std::string& path, const fs::path& victim) {
         fs::create_hard_link(victim, path);
       }, false},
      {"a file of another user's", [](const std::string& path, const fs::path&) {
         std::ofstream(path) << "";
         chmod(path.c_str(), 0666);
         if (chown(path.c_str(), 65534, 65534) != 0) ADD_FAILURE() << "cannot give the file to nobody";
       }, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.needsRoot && geteuid() != 0) continue;
    fs::remove(path);
    std::ofstream(victim) << "ours\n";
    row.place(path, victim);
    cInstanceLockFile lock;
    testing::internal::CaptureStdout();
    EXPECT_EQ(lock.Take(path), eTake::failed);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("cannot open the lock " + path), std::string::npos) << said;
    EXPECT_FALSE(lock.Held());
    std::ifstream kept(victim);
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "ours");
  }
}

}  // namespace instancelock_test

namespace userinstancelock_test {

namespace fs = std::filesystem;
using eTake = cInstanceLockFile::eTake;

// A temporary folder as the system's (root's, or ours, sticky and open to all), a home folder in it, and no
// session runtime folder unless a row gives one.
class UserInstanceLockTest : public testing::Test {
 protected:
  void SetUp() override {
    char made[] = "/tmp/qv-lock-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    root = made;
    chmod(root.c_str(), 0755);
    fs::create_directories(Tmp());
    chmod(Tmp().c_str(), 01777);
    fs::create_directories(Home());
    chmod(Home().c_str(), 0755);
    for (const char* name : {"TMPDIR", "HOME", "XDG_RUNTIME_DIR"})
      if (const char* value = getenv(name)) saved.emplace_back(name, value);
    setenv("TMPDIR", Tmp().c_str(), 1);
    setenv("HOME", Home().c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
  }
  void TearDown() override {
    unsetenv("TMPDIR");
    for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
    fs::remove_all(root);
  }
  fs::path Tmp() const { return root / "tmp"; }
  fs::path Home() const { return root / "home"; }
  std::string TmpFolder() const { return (Tmp() / ("quorvantel-runtime-" + std::to_string(geteuid()))).string(); }
  std::string HomeFolder() const { return (Home() / ".quorvantel-runtime").string(); }
  std::string Lock(const std::string& folder) const { return folder + "/Quorvantel-3.lock"; }
  std::string SharedLock() const {
    return (Tmp() / ("quorvantel-" + std::to_string(geteuid()) + "-Quorvantel-3.lock")).string();
  }
  static std::vector<std::string> Paths(const cUserInstanceLock& lock) {
    std::vector<std::string> paths;
    for (const wxString& path : lock.Paths()) paths.push_back(path.utf8_string());
    return paths;
  }
  // What another user leaves at a name in the temporary folder before the user's run.
  static void PlacedByNobody(const std::string& path, bool folder) {
    qvtest::AsAnotherUser([&] {
      if (folder ? mkdir(path.c_str(), 0777) != 0 : open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666) < 0) _exit(4);
      if (chmod(path.c_str(), 0777) != 0) _exit(5);
    });
  }
  fs::path root;
  std::vector<std::pair<std::string, std::string>> saved;
};

// Where the lock is held: the session's private runtime folder alone when there is one; else every place of
// the fallbacks that can be had, each a plain file of the user's with mode 0600, and when none can be had the
// run is told so instead of holding nothing.
TEST_F(UserInstanceLockTest, TheLockIsHeldInEveryPlaceThatCanBeHad) {
  struct Row {
    const char* name;
    bool session;           // XDG_RUNTIME_DIR names a private folder
    bool tmpFolderNobodys;  // nobody made the runtime folder's name in the temporary folder beforehand
    mode_t homeMode;
    bool sharedLockNobodys;   // nobody put a file at the lock's name in the temporary folder
    std::vector<int> places;  // 0 the session's, 1 the temporary folder's, 2 the home folder's, 3 the shared file
    eTake expected;
  };
  const Row rows[] = {
      {"a private session folder", true, false, 0755, false, {0}, eTake::taken},
      {"no session folder", false, false, 0755, false, {1, 2, 3}, eTake::taken},
      {"a home folder its group may write", false, false, 0775, false, {1, 3}, eTake::taken},
      {"the temporary folder's name taken by nobody", false, true, 0755, false, {2, 3}, eTake::taken},
      {"that, and a home folder its group may write", false, true, 0770, false, {3}, eTake::taken},
      {"the lock file's name taken by nobody too", false, true, 0770, true, {}, eTake::nowhere},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if ((row.tmpFolderNobodys || row.sharedLockNobodys) && geteuid() != 0) {
      std::cout << "[  SKIPPED ] " << row.name << ": a file of another user needs root\n";
      continue;
    }
    for (const std::string& path : {TmpFolder(), HomeFolder(), SharedLock(), (root / "run").string()})
      fs::remove_all(path);
    chmod(Home().c_str(), row.homeMode);
    if (row.session) {
      fs::create_directories(root / "run");
      chmod((root / "run").c_str(), 0700);
      setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    if (row.tmpFolderNobodys) PlacedByNobody(TmpFolder(), true);
    if (row.sharedLockNobodys) PlacedByNobody(SharedLock(), false);
    const std::string candidates[] = {Lock((root / "run").string()), Lock(TmpFolder()), Lock(HomeFolder()),
                                      SharedLock()};
    std::vector<std::string> expected;
    for (int place : row.places) expected.push_back(candidates[place]);
    testing::internal::CaptureStdout();
    {
      cUserInstanceLock lock;
      EXPECT_EQ(lock.Take("Quorvantel-3.lock"), row.expected);
      EXPECT_EQ(Paths(lock), expected);
      EXPECT_EQ(lock.Held(), row.expected == eTake::taken);
      for (const std::string& path : expected) {
        struct stat info {};
        ASSERT_EQ(lstat(path.c_str(), &info), 0) << path;
        EXPECT_TRUE(S_ISREG(info.st_mode)) << path;
        EXPECT_EQ(info.st_uid, geteuid()) << path;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << path;
      }
      cUserInstanceLock second;
      EXPECT_EQ(second.Take("Quorvantel-3.lock"), row.expected == eTake::taken ? eTake::heldByAnother : eTake::nowhere);
      EXPECT_FALSE(second.Held());
    }
    const std::string said = testing::internal::GetCapturedStdout();
    if (row.sharedLockNobodys)
      EXPECT_NE(said.find(SharedLock() + " belongs to another user"), std::string::npos) << said;
  }
}

// Another user may take the temporary folder's name before one run and give it back before the next, or the
// other way round: the two runs still meet in a place, so that they never run as two only ones.
TEST_F(UserInstanceLockTest, TwoRunsMeetWhateverAnotherUserTakesOrGivesBackBetween) {
  if (geteuid() != 0) GTEST_SKIP() << "a folder of another user needs root";
  struct Row {
    const char* name;
    mode_t homeMode;
    bool takenBeforeFirst;  // nobody holds the temporary folder's name while the first run starts
  } rows[] = {
      {"given back before the second run", 0755, true},
      {"given back, a home folder its group may write", 0770, true},
      {"free for the first run, a home folder its group may write", 0770, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const std::string& path : {TmpFolder(), HomeFolder(), SharedLock()}) fs::remove_all(path);
    chmod(Home().c_str(), row.homeMode);
    if (row.takenBeforeFirst) PlacedByNobody(TmpFolder(), true);
    testing::internal::CaptureStdout();
    cUserInstanceLock first;
    ASSERT_EQ(first.Take("Quorvantel-3.lock"), eTake::taken);
    const std::string tmpFolder = TmpFolder();
    const std::string sharedLock = SharedLock();
    const bool tmpFolderOurs = !row.takenBeforeFirst;
    // Nobody gives the name back, or tries to take away what the first run holds there.
    qvtest::AsAnotherUser([&] {
      if (tmpFolderOurs) {
        if (rmdir(tmpFolder.c_str()) == 0 || rename(tmpFolder.c_str(), (tmpFolder + "-x").c_str()) == 0) _exit(4);
      } else if (rmdir(tmpFolder.c_str()) != 0) {
        _exit(5);
      }
      if (unlink(sharedLock.c_str()) == 0 || rename(sharedLock.c_str(), (sharedLock + "-x").c_str()) == 0) _exit(6);
      if (open(sharedLock.c_str(), O_RDONLY) >= 0) _exit(7);
    });
    cUserInstanceLock second;
    EXPECT_EQ(second.Take("Quorvantel-3.lock"), eTake::heldByAnother);
    testing::internal::GetCapturedStdout();
  }
}

}  // namespace userinstancelock_test
