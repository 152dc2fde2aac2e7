// The per-user instance lock: one holder at a time, also when the holder is stopped; the lock goes with its
// holder, and an ending holder never takes away the lock of one that came after it.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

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
