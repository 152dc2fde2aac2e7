// The per-user instance lock: one holder at a time, also when the holder is stopped; the lock goes with its
// holder, and an ending holder never takes away the lock of one that came after it. The user's lock of a name
// is held in every place of its rule, so that no other user can leave a run without one or two runs each with
// a lock of their own.
#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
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
    setenv("TMPDIR", Tmp().c_str(), 1);
    setenv("HOME", Home().c_str(), 1);
    unsetenv("XDG_RUNTIME_DIR");
  }
  void TearDown() override { fs::remove_all(root); }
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
  // The home folder's group: the one it was made with, one shared with other users (root only), or the
  // user's private group (skipped where the user has none). False when the row cannot run here.
  enum class eGroup { asMade, shared, userPrivate };
  bool GiveHomeGroup(eGroup group) const {
    unsigned gid = 0;
    if (group == eGroup::shared) {
      if (geteuid() != 0) return false;
      gid = 65534;
    } else if (group == eGroup::userPrivate) {
      if (!qvtest::UserHasPrivateGroup(gid)) return false;
    } else {
      return true;
    }
    return chown(Home().c_str(), static_cast<uid_t>(-1), gid) == 0;
  }
  qvtest::KeptEnvironment kept{"TMPDIR", "HOME", "XDG_RUNTIME_DIR"};
  fs::path root;
};

// Where the lock is held: every place that can be had, whatever XDG_RUNTIME_DIR says, each a plain file of the
// user's with mode 0600; when none can be had the run is told so instead of holding nothing. A home folder
// that only the user's private group may write is the user's.
TEST_F(UserInstanceLockTest, TheLockIsHeldInEveryPlaceThatCanBeHad) {
  struct Row {
    const char* name;
    bool session;           // XDG_RUNTIME_DIR names a private folder
    bool tmpFolderNobodys;  // nobody made the runtime folder's name in the temporary folder beforehand
    mode_t homeMode;
    eGroup homeGroup;
    bool sharedLockNobodys;   // nobody put a file at the lock's name in the temporary folder
    std::vector<int> places;  // 0 the temporary folder's, 1 the home folder's, 2 the shared file
    eTake expected;
  };
  const Row rows[] = {
      {"no session folder", false, false, 0755, eGroup::asMade, false, {0, 1, 2}, eTake::taken},
      {"a private session folder: the same places", true, false, 0755, eGroup::asMade, false, {0, 1, 2},
       eTake::taken},
      {"a home folder a shared group may write", false, false, 0775, eGroup::shared, false, {0, 2}, eTake::taken},
      {"a home folder 0775 of the user's private group", false, false, 0775, eGroup::userPrivate, false, {0, 1, 2},
       eTake::taken},
      {"the temporary folder's name taken by nobody", false, true, 0755, eGroup::asMade, false, {1, 2},
       eTake::taken},
      {"that, and a home folder a shared group may write", false, true, 0770, eGroup::shared, false, {2},
       eTake::taken},
      {"the lock file's name taken by nobody too", false, true, 0770, eGroup::shared, true, {}, eTake::nowhere},
      {"the lock file's name taken, a session folder", true, true, 0770, eGroup::shared, true, {}, eTake::nowhere},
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
    if (!GiveHomeGroup(row.homeGroup)) {
      std::cout << "[  SKIPPED ] " << row.name << ": no such group here\n";
      continue;
    }
    if (row.session) {
      fs::create_directories(root / "run");
      chmod((root / "run").c_str(), 0700);
      setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    if (row.tmpFolderNobodys) PlacedByNobody(TmpFolder(), true);
    if (row.sharedLockNobodys) PlacedByNobody(SharedLock(), false);
    const std::string candidates[] = {Lock(TmpFolder()), Lock(HomeFolder()), SharedLock()};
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
      EXPECT_EQ(cUserInstanceLock::HeldByARun("Quorvantel-3.lock"), row.expected == eTake::taken);
      cUserInstanceLock second;
      EXPECT_EQ(second.Take("Quorvantel-3.lock"), row.expected == eTake::taken ? eTake::heldByAnother : eTake::nowhere);
      EXPECT_FALSE(second.Held());
    }
    EXPECT_FALSE(cUserInstanceLock::HeldByARun("Quorvantel-3.lock"));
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
    eGroup homeGroup;
    bool takenBeforeFirst;  // nobody holds the temporary folder's name while the first run starts
  } rows[] = {
      {"given back before the second run", 0755, eGroup::asMade, true},
      {"given back, a home folder a shared group may write", 0770, eGroup::shared, true},
      {"free for the first run, a home folder a shared group may write", 0770, eGroup::shared, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const std::string& path : {TmpFolder(), HomeFolder(), SharedLock()}) fs::remove_all(path);
    chmod(Home().c_str(), row.homeMode);
    ASSERT_TRUE(GiveHomeGroup(row.homeGroup));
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

namespace lockmeeting_test {

namespace fs = std::filesystem;
using eTake = cInstanceLockFile::eTake;
using eKind = cInstanceLockFile::eKind;

// A run in a process of its own with its own environment, holding a lock until the test lets it go.
class cHolder {
 public:
  cHolder(const char* session, const wxString& name, eKind kind) {
    int ready[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(ready[0]);
      close(release[1]);
      if (session)
        setenv("XDG_RUNTIME_DIR", session, 1);
      else
        unsetenv("XDG_RUNTIME_DIR");
      cUserInstanceLock lock;
      const char said = lock.Take(name, kind) == eTake::taken ? 'y' : 'n';
      if (write(ready[1], &said, 1) != 1) _exit(1);
      char ignored;
      while (read(release[0], &ignored, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char said = 0;
    holds = read(ready[0], &said, 1) == 1 && said == 'y';
    close(ready[0]);
  }
  ~cHolder() {
    if (pid <= 0) return;
    close(release[1]);
    waitpid(pid, nullptr, 0);
  }
  bool Holds() const { return holds; }

 private:
  pid_t pid = -1;
  int release[2] = {-1, -1};
  bool holds = false;
};

class LockMeetingTest : public testing::Test {
 protected:
  void SetUp() override {
    session = fs::path(qvtest::TestHome()) / "session";
    fs::create_directories(session);
    chmod(session.c_str(), 0700);
  }
  qvtest::KeptEnvironment kept{"XDG_RUNTIME_DIR"};
  fs::path session;
};

// A login with a private XDG_RUNTIME_DIR (the desktop) and one without (a terminal outside it, a remote
// login) take their locks in the same places, in either order: two update programs never run side by side, and
// the update program sees the main program however each was started. Two main programs meet as well.
TEST_F(LockMeetingTest, RunsWithAndWithoutASessionFolderMeet) {
  struct Row {
    const char* name;
    bool firstSession, secondSession;  // the run has XDG_RUNTIME_DIR
    const char* lock;
    eKind firstKind;
    bool secondAsks;  // the second only asks whether a run holds it (the update program about the main one)
  } rows[] = {
      {"update programs: with, then without", true, false, "tov-firmware-update.lock", eKind::sole, false},
      {"update programs: without, then with", false, true, "tov-firmware-update.lock", eKind::sole, false},
      {"main programs: with, then without", true, false, "Quorvantel-3.lock", eKind::sole, false},
      {"main programs: without, then with", false, true, "Quorvantel-3.lock", eKind::sole, false},
      {"main program with, update program without", true, false, "Quorvantel-3.runs", eKind::shared, true},
      {"main program without, update program with", false, true, "Quorvantel-3.runs", eKind::shared, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::internal::CaptureStdout();
    {
      cHolder first(row.firstSession ? session.c_str() : nullptr, row.lock, row.firstKind);
      ASSERT_TRUE(first.Holds());
      if (row.secondSession)
        setenv("XDG_RUNTIME_DIR", session.c_str(), 1);
      else
        unsetenv("XDG_RUNTIME_DIR");
      if (row.secondAsks) {
        EXPECT_TRUE(cUserInstanceLock::HeldByARun(row.lock));
      } else {
        cUserInstanceLock second;
        EXPECT_EQ(second.Take(row.lock), eTake::heldByAnother);
      }
      // A second main program holds the presence beside the first.
      cUserInstanceLock beside;
      EXPECT_EQ(beside.Take("Quorvantel-3.runs", eKind::shared), eTake::taken);
    }
    EXPECT_FALSE(cUserInstanceLock::HeldByARun(row.lock));
    cUserInstanceLock after;
    EXPECT_EQ(after.Take(row.lock), eTake::taken);
    testing::internal::GetCapturedStdout();
  }
}

// Another user creates and removes a file at the lock's name in the temporary folder, as fast as it can, while
// the user's runs start (each removes its file again, so that the name stays open to the race). A file of theirs
// is never taken for a run of the user's: every start takes the lock.
TEST_F(LockMeetingTest, AnotherUsersFileComingAndGoingIsNoOtherRun) {
  if (geteuid() != 0) GTEST_SKIP() << "a file of another user needs root";
  char made[] = "/tmp/qv-race-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const fs::path root = made;
  chmod(root.c_str(), 0755);
  const fs::path tmp = root / "tmp";
  fs::create_directories(tmp);
  chmod(tmp.c_str(), 01777);
  qvtest::KeptEnvironment env{"TMPDIR"};
  setenv("TMPDIR", tmp.c_str(), 1);
  unsetenv("XDG_RUNTIME_DIR");
  const std::string name = "tov-firmware-update.lock";
  const std::string shared = (tmp / ("quorvantel-" + std::to_string(geteuid()) + "-" + name)).string();
  int stop[2];
  ASSERT_EQ(pipe(stop), 0);
  const pid_t racer = fork();
  ASSERT_GE(racer, 0);
  if (racer == 0) {
    close(stop[1]);
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    fcntl(stop[0], F_SETFL, O_NONBLOCK);
    const qvtest::Deadline deadline(60000);
    char ignored;
    while (!deadline.Passed() && read(stop[0], &ignored, 1) < 0) {
      const int fd = open(shared.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
      if (fd >= 0) {
        close(fd);
        unlink(shared.c_str());
      }
    }
    _exit(0);
  }
  close(stop[0]);
  testing::internal::CaptureStdout();
  int refused = 0, passedOver = 0;
  const qvtest::Deadline deadline(20000);
  for (int start = 0; start < 200 && !deadline.Passed(); ++start) {
    cUserInstanceLock lock;
    const eTake got = lock.Take(name);
    if (got != eTake::taken) ++refused;
    const auto& paths = lock.Paths();
    if (std::find(paths.begin(), paths.end(), wxString(shared)) == paths.end()) ++passedOver;
    struct stat info {};
    if (lstat(shared.c_str(), &info) == 0 && info.st_uid == geteuid()) unlink(shared.c_str());
  }
  close(stop[1]);
  waitpid(racer, nullptr, 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(refused, 0) << "starts refused over the other user's file";
  std::cout << "the shared name was passed over in " << passedOver << " starts\n";
  fs::remove_all(root);
}

// A file system that keeps no locks answers ENOLCK (a home on a network file system without its lock service).
// That is no other run: the place is passed over, and with no place left the run is told that, never that
// another one runs. The kernel is made to answer so by a system-call filter in a process of its own.
TEST_F(LockMeetingTest, AFileSystemWithoutLocksIsNoOtherRun) {
  struct Row {
    const char* name;
    bool anotherHolds;  // another run (without the filter) holds the lock meanwhile
  } rows[] = {{"nobody else runs", false}, {"another run holds the lock", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testing::internal::CaptureStdout();
    std::unique_ptr<cHolder> other;
    if (row.anotherHolds) other = std::make_unique<cHolder>(nullptr, "Quorvantel-3.lock", eKind::sole);
    int said[2];
    ASSERT_EQ(pipe(said), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(said[0]);
      struct sock_filter filter[] = {
          BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
          BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fcntl, 0, 3),
          BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[1])),
          BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_OFD_SETLK, 0, 1),
          BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOLCK & SECCOMP_RET_DATA)),
          BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      };
      struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
      if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        _exit(3);
      cInstanceLockFile file;
      const bool fileSaysNoLocks =
          file.Take(wxString(qvtest::TestHome() + "/plain.lock")) == eTake::noLocks;
      cUserInstanceLock lock;
      const eTake got = lock.Take("Quorvantel-3.lock");
      const char answer = !fileSaysNoLocks ? 'f' : got == eTake::nowhere ? 'n' : got == eTake::heldByAnother ? 'h' : 't';
      if (write(said[1], &answer, 1) != 1) _exit(1);
      _exit(0);
    }
    close(said[1]);
    char answer = 0;
    ASSERT_EQ(read(said[0], &answer, 1), 1);
    close(said[0]);
    int status = -1;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    other.reset();
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_EQ(answer, 'n') << "f: a lock file not told as one without locks, h: another run, t: taken";
    EXPECT_NE(trace.find("keeps no locks (ENOLCK)"), std::string::npos) << trace;
  }
}

}  // namespace lockmeeting_test
