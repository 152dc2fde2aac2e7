// Saves in the setups users have, by the user and among other users: each save runs in a process of its own
// started as the user, with that user's umask and runtime folder, the file-size signal as the system leaves it,
// so that what the program does with its owner, group, mode, links, limits and leftovers is what a user meets.
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "data/datafilesystem.h"
#include "support/filecheck.h"
#include "support/smallfilesystem.h"
#include "support/testsupport.h"

using namespace datatest;
namespace fs = std::filesystem;

namespace savesetups_test {

// The saving user, a second user and their project's group, when the test runs as root; else the user alone.
constexpr uid_t kUser = 4343;
constexpr uid_t kOther = 65534;
constexpr gid_t kProject = 4242;

enum eWho { w_User, w_Other, w_Root };
enum eGroupOf { g_Owners, g_Project };
// What stands at the chosen name: the file itself, or a link (of the user, of another user) to the user's
// file in a folder of the user's elsewhere.
enum eAtName { n_File, n_UsersLink, n_OthersLink };
// The file system: the one of the test folder, or a small one of its own that cannot take blocks ahead
// (no fallocate), holding a sparse file, with or without room for its holes.
enum eDisk { d_Plain, d_SparseFits, d_SparseFull };

struct cSetup {
  const char* name;
  bool usual;  // a setup users have: run with umask 022 and 002, with and without a runtime folder
  eWho folderOwner;
  eGroupOf folderGroup;
  mode_t folderMode;
  eWho fileOwner;
  eGroupOf fileGroup;
  mode_t fileMode;  // 0: no file at the name before the save
  eAtName atName;
  bool secondName;  // the file has a second hard link
  eDisk disk;
  rlim_t limit;  // a file-size limit during the save ("ulimit -f"), 0: none
  bool saved;
};

const cSetup kSetups[] = {
    // name                                                  usual  folder                         file                          at name       2nd    disk          limit  saved
    {"a new file in the user's folder",                       true,  w_User,  g_Owners,  0755,  w_User,  g_Owners,  0,     n_File,       false, d_Plain,      0,     true},
    {"the user's file in the user's folder",                  true,  w_User,  g_Owners,  0755,  w_User,  g_Owners,  0644,  n_File,       false, d_Plain,      0,     true},
    {"the user's file with a second name",                    true,  w_User,  g_Owners,  0755,  w_User,  g_Owners,  0644,  n_File,       true,  d_Plain,      0,     true},
    {"the user's file of the project's group",                true,  w_User,  g_Owners,  0755,  w_User,  g_Project, 0640,  n_File,       false, d_Plain,      0,     true},
    {"a new file in a shared group folder",                   true,  w_Other, g_Project, 02770, w_User,  g_Project, 0,     n_File,       false, d_Plain,      0,     true},
    {"the user's file in a shared group folder",              true,  w_Other, g_Project, 02770, w_User,  g_Project, 0660,  n_File,       false, d_Plain,      0,     true},
    {"a group member's file in a shared group folder",        true,  w_Other, g_Project, 02770, w_Other, g_Project, 0660,  n_File,       false, d_Plain,      0,     true},
    {"another user's 0660 file in a group folder 0770",       true,  w_Other, g_Project, 0770,  w_Other, g_Project, 0660,  n_File,       false, d_Plain,      0,     true},
    {"another user's writable file in a sticky folder",       false, w_Root,  g_Owners,  01777, w_Other, g_Owners,  0666,  n_File,       false, d_Plain,      0,     true},
    {"another user's writable file in their 0755 folder",     false, w_Other, g_Owners,  0755,  w_Other, g_Owners,  0666,  n_File,       false, d_Plain,      0,     true},
    {"another user's file that the group may only read",      false, w_Other, g_Project, 0770,  w_Other, g_Project, 0640,  n_File,       false, d_Plain,      0,     false},
    {"another user's link in a sticky folder",                false, w_Root,  g_Owners,  01777, w_User,  g_Owners,  0644,  n_OthersLink, false, d_Plain,      0,     false},
    {"the user's own link in a sticky folder",                false, w_Root,  g_Owners,  01777, w_User,  g_Owners,  0644,  n_UsersLink,  false, d_Plain,      0,     true},
    {"the sticky folder owner's link in that folder",         false, w_Other, g_Owners,  01777, w_User,  g_Owners,  0644,  n_OthersLink, false, d_Plain,      0,     true},
    {"a size limit over the user's file",                     false, w_User,  g_Owners,  0755,  w_User,  g_Owners,  0644,  n_File,       false, d_Plain,      4096,  false},
    {"a size limit over a new file",                          false, w_User,  g_Owners,  0755,  w_User,  g_Owners,  0,     n_File,       false, d_Plain,      4096,  false},
    {"a size limit over a group member's file",               false, w_Other, g_Project, 0770,  w_Other, g_Project, 0660,  n_File,       false, d_Plain,      4096,  false},
    {"a sparse file with two names, room for its holes",      false, w_User,  g_Owners,  0755,  w_User,  g_Owners,  0644,  n_File,       true,  d_SparseFits, 0,     true},
    {"a sparse file with two names, no room for its holes",   false, w_User,  g_Owners,  0755,  w_User,  g_Owners,  0644,  n_File,       true,  d_SparseFull, 0,     false},
};

constexpr size_t kOldSize = 10'000;
constexpr size_t kNewSize = 64 * 1024;
// The sparse file: a page of bytes at its start and at its end, holes between.
constexpr off_t kSparseSize = 1 << 20;
constexpr off_t kSparsePage = 4096;

bool Root() { return geteuid() == 0; }

uid_t UidOf(eWho who) {
  if (!Root()) return geteuid();
  return who == w_User ? kUser : who == w_Other ? kOther : 0;
}

gid_t GidOf(eWho who, eGroupOf group) {
  if (!Root()) return getegid();
  if (group == g_Project) return kProject;
  return who == w_User ? kUser : who == w_Other ? kOther : 0;
}

// Rows with other users, other groups or a file system of their own need root to set up.
bool NeedsRoot(const cSetup& s) {
  return s.folderOwner != w_User || s.fileOwner != w_User || s.folderGroup != g_Owners ||
         s.fileGroup != g_Owners || s.atName == n_OthersLink || s.disk != d_Plain;
}

std::string SparseOldBytes() {
  std::string bytes(size_t(kSparseSize), '\0');
  std::fill_n(bytes.begin(), kSparsePage, 'o');
  std::fill_n(bytes.end() - kSparsePage, kSparsePage, 'o');
  return bytes;
}

std::string NewBytes(const cSetup& s) { return std::string(s.disk == d_Plain ? kNewSize : size_t(kSparseSize), 'n'); }

// The child's side: one save of the file named by the environment, then its outcome as the exit status.
// Makes fallocate fail as on a file system without it, when asked.
bool RefuseFallocate() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fallocate, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

TEST(SaveSetupChild, SavesOnce) {
  const char* path = std::getenv("QV_SAVE_PATH");
  if (!path) GTEST_SKIP() << "runs only as the child of SaveSetups";
  const std::string runtime = std::getenv("QV_SAVE_RUNTIME");
  if (runtime.empty()) {
    unsetenv("XDG_RUNTIME_DIR");
  } else {
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  const std::string bytes(std::strtoul(std::getenv("QV_SAVE_BYTES"), nullptr, 10), 'n');
  int status = 9;
  if (std::getenv("QV_SAVE_NO_FALLOCATE") == nullptr || RefuseFallocate()) {
    const rlim_t limit = std::strtoul(std::getenv("QV_SAVE_LIMIT"), nullptr, 10);
    const rlimit limited{limit, RLIM_INFINITY};
    if (limit == 0 || setrlimit(RLIMIT_FSIZE, &limited) == 0) {
      cDataFileSystem files;
      status = int(files.WriteReplacing(
          wxString::FromUTF8(path), [&bytes](const cByteSink& write) { return write(bytes); }, rt_UsersFile));
    }
  }
  qvtest::LeaveTemporaryHome();
  _exit(status);
}

struct cRun {
  int exitStatus = -1;  // the child's exit status, or -1 when it did not end by itself
  int signal = 0;       // the signal that ended it
};

// Runs the save of path in a fresh test process of the user, with that user's groups, umask and runtime
// folder (empty: none) and the file-size signal as the system sets it.
cRun SaveAsTheUser(const std::string& path, const cSetup& s, mode_t mask, const std::string& runtime,
                   const std::string& temporary) {
  std::vector<std::string> environment;
  for (char** variable = environ; *variable; ++variable)
    if (std::strncmp(*variable, "QV_SAVE_", 8) != 0 && std::strncmp(*variable, "TMPDIR=", 7) != 0)
      environment.emplace_back(*variable);
  environment.push_back("QV_SAVE_PATH=" + path);
  environment.push_back("QV_SAVE_BYTES=" + std::to_string(NewBytes(s).size()));
  environment.push_back("QV_SAVE_LIMIT=" + std::to_string(s.limit));
  environment.push_back("QV_SAVE_RUNTIME=" + runtime);
  environment.push_back("TMPDIR=" + temporary);
  if (s.disk != d_Plain) environment.push_back("QV_SAVE_NO_FALLOCATE=1");
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=SaveSetupChild.SavesOnce";
  std::string self = "/proc/self/exe";
  char* argv[] = {self.data(), filter.data(), nullptr};
  const gid_t groups[] = {kProject};
  cRun run;
  const pid_t child = fork();
  if (child < 0) return run;
  if (child == 0) {
    if (Root() && (setgroups(1, groups) != 0 || setgid(kUser) != 0 || setuid(kUser) != 0)) _exit(20);
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (quiet < 0 || dup2(quiet, STDOUT_FILENO) < 0) _exit(22);
    umask(mask);
    signal(SIGXFSZ, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(argv[0], argv, envp.data());
    _exit(21);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

void Own(const std::string& path, uid_t uid, gid_t gid, mode_t mode) {
  if (Root()) ASSERT_EQ(lchown(path.c_str(), uid, gid), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

struct cFileState {
  bool exists = false;
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  nlink_t links = 0;
};

cFileState StateOf(const std::string& path) {
  cFileState state;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return state;
  return {true, st.st_uid, st.st_gid, mode_t(st.st_mode & 07777), st.st_nlink};
}

// The hidden copies of name that a save may have left in folder.
std::vector<std::string> CopiesIn(const std::string& folder, const std::string& name) {
  std::vector<std::string> copies;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string found = entry.path().filename().string();
    if (found.rfind("." + name + ".", 0) == 0) copies.push_back(found);
  }
  return copies;
}

class SaveSetups : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qv-savesetups-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base = pattern;
    ASSERT_EQ(chmod(base.c_str(), 0755), 0);
  }
  void TearDown() override {
    for (const std::string& mounted : mounts) umount2(mounted.c_str(), MNT_DETACH);
    std::error_code ignored;
    fs::remove_all(base, ignored);
  }

  // Sets the row up in fresh folders, saves as the user and checks what the user and the file's owner find
  // afterwards. False when the save did not do what the row says.
  bool SaveAndCheck(const cSetup& s, mode_t mask, bool withRuntime, int number) {
    const std::string at = base + "/" + std::to_string(number);
    const std::string folder = at + "/folder", elsewhere = at + "/elsewhere", temporary = at + "/tmp";
    fs::create_directories(folder);
    fs::create_directories(elsewhere);
    fs::create_directories(temporary);
    Own(at, 0, 0, 0755);
    Own(temporary, 0, 0, 01777);
    Own(elsewhere, UidOf(w_User), GidOf(w_User, g_Owners), 0755);
    std::string runtime;
    if (withRuntime) {
      runtime = at + "/runtime";
      fs::create_directories(runtime);
      Own(runtime, UidOf(w_User), GidOf(w_User, g_Owners), 0700);
    }
    if (s.disk != d_Plain) {
      if (!MountSmallFileSystem(folder, "4m")) {
        std::printf("skipped \"%s\": a small file system of its own needs root and leave to mount\n", s.name);
        return true;
      }
      mounts.push_back(folder);
    }
    Own(folder, UidOf(s.folderOwner), GidOf(s.folderOwner, s.folderGroup), s.folderMode);
    const std::string name = s.atName == n_File ? "data.tov" : "l.tov";
    const std::string chosen = folder + "/" + name;
    const std::string file = s.atName == n_File ? chosen : elsewhere + "/target.tov";
    const std::string second = (s.disk == d_Plain ? elsewhere : folder) + "/second-name.tov";
    const std::string oldBytes = s.disk == d_Plain ? std::string(kOldSize, 'o') : SparseOldBytes();
    if (s.fileMode != 0) {
      if (s.disk == d_Plain) {
        WriteBytes(file, oldBytes);
      } else {
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(pwrite(fd, oldBytes.data(), kSparsePage, 0), kSparsePage);
        EXPECT_EQ(pwrite(fd, oldBytes.data(), kSparsePage, kSparseSize - kSparsePage), kSparsePage);
        close(fd);
      }
      Own(file, UidOf(s.fileOwner), GidOf(s.fileOwner, s.fileGroup), s.fileMode);
      if (s.secondName) fs::create_hard_link(file, second);
    }
    if (s.atName != n_File) {
      fs::create_symlink(file, chosen);
      const eWho linkOwner = s.atName == n_UsersLink ? w_User : w_Other;
      if (Root()) EXPECT_EQ(lchown(chosen.c_str(), UidOf(linkOwner), GidOf(linkOwner, g_Owners)), 0);
    }
    // Room for the hidden copy, none for the sparse file's holes as well.
    if (s.disk == d_SparseFull) FillUpLeaving(folder, kSparseSize + kSparseSize / 4);
    if (s.disk == d_SparseFits) FillUpLeaving(folder, 3 * kSparseSize);
    const cFileState before = StateOf(file);

    const cRun run = SaveAsTheUser(chosen, s, mask, runtime, temporary);
    bool sound = true;
    auto expect = [&sound](bool holds, const std::string& what) {
      EXPECT_TRUE(holds) << what;
      sound = sound && holds;
    };
    expect(run.signal == 0, "the save ended with signal " + std::to_string(run.signal));
    expect(run.exitStatus == (s.saved ? fw_Ok : fw_CannotWrite) || (!s.saved && run.exitStatus == fw_CannotCreate),
           "the save's outcome " + std::to_string(run.exitStatus));
    const cFileState after = StateOf(file);
    const std::string bytes = ReadBytes(file);
    if (s.saved) {
      expect(bytes == NewBytes(s), "the file holds " + std::to_string(bytes.size()) + " bytes, not the new ones");
    } else {
      expect(after.exists == before.exists && bytes == (before.exists ? oldBytes : std::string()),
             "the old file is not as it was");
    }
    if (before.exists) {
      expect(after.uid == before.uid && after.gid == before.gid && after.mode == before.mode,
             "owner, group and mode " + std::to_string(after.uid) + ":" + std::to_string(after.gid) + " " +
                 std::to_string(after.mode) + " are no longer " + std::to_string(before.uid) + ":" +
                 std::to_string(before.gid) + " " + std::to_string(before.mode));
    } else if (s.saved) {
      const bool inherits = (s.folderMode & S_ISGID) != 0;
      const gid_t group = inherits ? GidOf(s.folderOwner, s.folderGroup) : GidOf(w_User, g_Owners);
      expect(after.uid == UidOf(w_User) && after.gid == group && after.mode == (0666 & ~mask),
             "the new file is " + std::to_string(after.uid) + ":" + std::to_string(after.gid) + " " +
                 std::to_string(after.mode));
    } else {
      expect(!after.exists, "a refused new file stands");
    }
    // The file's owner opens it as before: the new bytes, or the old ones of a refused save.
    if (before.exists && before.uid == kOther && Root()) {
      qvtest::AsAnotherUser([&file, &bytes] {
        if (ReadBytes(file) != bytes) _exit(1);
      });
    }
    if (s.secondName) {
      expect(ReadBytes(second) == bytes && after.links == 2, "the second name parted from the file");
    }
    if (s.atName != n_File) expect(fs::is_symlink(chosen), "the link is gone");
    for (const std::string& where : {folder, elsewhere, temporary})
      for (const std::string& copy : CopiesIn(where, s.atName == n_File ? name : "target.tov"))
        expect(false, "a hidden copy is left: " + where + "/" + copy);
    return sound;
  }

  std::string base;
  std::vector<std::string> mounts;
};

// Every setup as the user; the usual ones with umask 022 and 002, with and without a runtime folder, and the
// false refusals and failures among those counted, for comparing builds.
TEST_F(SaveSetups, EachSetupKeepsWhatIsTheUsersAndWhatIsShared) {
  int number = 0, usualSaves = 0, usualFaults = 0;
  std::vector<std::string> skipped;
  for (const cSetup& s : kSetups) {
    if (NeedsRoot(s) && !Root()) {
      skipped.push_back(s.name);
      continue;
    }
    for (const mode_t mask : {mode_t(022), mode_t(002)}) {
      for (const bool withRuntime : {true, false}) {
        if (!s.usual && (mask != 022 || !withRuntime)) continue;
        SCOPED_TRACE(std::string(s.name) + ", umask 0" + std::to_string(mask == 022 ? 22 : 2) +
                     (withRuntime ? ", a runtime folder" : ", no runtime folder"));
        const bool sound = SaveAndCheck(s, mask, withRuntime, ++number);
        if (s.usual) {
          ++usualSaves;
          usualFaults += sound ? 0 : 1;
        }
      }
    }
  }
  std::printf("usual setups: %d saves, %d refused or failed falsely\n", usualSaves, usualFaults);
  if (!skipped.empty()) {
    std::string rows;
    for (const std::string& row : skipped) rows += "\n  " + row;
    GTEST_SKIP() << "rows with other users or a file system of their own need root:" << rows;
  }
}

}  // namespace savesetups_test
