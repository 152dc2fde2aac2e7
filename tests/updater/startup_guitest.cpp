// The start-up checks of the update program against a stand-in for the other program in a process of its own
// (a server cannot answer its own process's probe): the two refusals, a socket file left behind, and the
// program's own presence service, which only the user may reach and which never listens on TCP.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/msgdlg.h>

#include "tests/app/support/childlines.h"
#include "tests/support/testsupport.h"
#include "tests/support/listeningsockets.h"
#include "tests/ui/support/modaltest.h"
#include "tests/updater/windowtestbed.h"
#include "updater/app.h"
#include "updater/instancelock.h"
#include "updater/mainframe.h"
#include "updater/programtexts.h"
#include "core/tools/instancelock.h"

namespace startup_guitest {

using namespace fwupdate;

// A socket file bound and closed again, as a killed copy leaves it.
void LeaveStaleSocket(const std::string& path) {
  const int left = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(bind(left, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(left);
}

TEST(UpdaterStartup, RefusesBesideARunningProgram) {
  struct Row {
    const char* name;
    const char* serving;  // the service the stand-in serves; null for none
    const char* stale;    // a service whose socket file is left without a listener
    const char* message;  // the one message box; null for none
  } rows[] = {
      {"main program", kMainProgramService, nullptr,
       "Please do not start the firmware-update program while Quorvantel is running"},
      {"second copy", kOwnService, nullptr, "There is already an instance of TOV Firmware-Update running"},
      {"main program beside a stale copy", kMainProgramService, kOwnService,
       "Please do not start the firmware-update program while Quorvantel is running"},
      {"stale sockets of both", nullptr, kMainProgramService, nullptr},
      {"nothing runs", nullptr, nullptr, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    windowtestbed::cPrivateRuntime runtime;
    qvtest::cChildLines standIn;
    if (row.serving != nullptr) {
      ASSERT_TRUE(standIn.Start({QV_IPC_CLIENT, "--serve", runtime.Socket(row.serving)}));
      ASSERT_EQ(standIn.NextLine(), "serving");
    }
    if (row.stale != nullptr) {
      LeaveStaleSocket(runtime.Socket(row.stale));
      if (std::string(row.stale) == kMainProgramService) LeaveStaleSocket(runtime.Socket(kOwnService));
    }
    std::string shown, caption;
    qvtest::cModalScript script;
    if (row.message != nullptr)
      script.Then([&](wxDialog& dialog) {
        auto& box = dynamic_cast<wxMessageDialogBase&>(dialog);
        shown = box.GetMessage().utf8_string();
        caption = box.GetCaption().utf8_string();
        EXPECT_TRUE(box.GetMessageDialogStyle() & wxICON_ERROR);
        return wxID_OK;
      });
    const size_t windowsBefore = wxTopLevelWindows.GetCount();
    EXPECT_EQ(AnotherProgramRuns(), row.message != nullptr);
    if (row.message != nullptr) {
      EXPECT_EQ(shown, row.message);
      EXPECT_EQ(caption, kProblemCaption);
    }
    EXPECT_EQ(wxTopLevelWindows.GetCount(), windowsBefore);
  }
}

TEST(UpdaterStartup, OwnServiceIsAPrivateSocket) {
  windowtestbed::cPrivateRuntime runtime;
  // A copy killed before leaves its socket: the new one serves in its place.
  LeaveStaleSocket(runtime.Socket(kOwnService));
  auto frame = new cMainFrame();
  windowtestbed::cWindowGuard guard(frame);
  ASSERT_EQ(frame->ServicePath().utf8_string(), runtime.Socket(kOwnService));
  struct stat info {};
  ASSERT_EQ(lstat(runtime.Socket(kOwnService).c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_TRUE(qvtest::ListeningTcpInodes().empty());
  // Another process's probe gets its conversation: that is what keeps a second copy from starting.
  qvtest::cChildLines probe;
  ASSERT_TRUE(probe.Start({QV_IPC_CLIENT, runtime.Socket(kOwnService)}));
  ASSERT_TRUE(probe.Send("connect App"));
  EXPECT_EQ(probe.NextLine(), "connected");
  ASSERT_TRUE(probe.Send("quit"));
  probe.Stop();
}

// A main program that listens but does not answer (stopped, or hanging) is waited for a bounded time only,
// and counts as running.
TEST(UpdaterStartup, SilentMainProgramCountsAsRunning) {
  const std::string message = "Please do not start the firmware-update program while Quorvantel is running";
  for (const bool stopped : {true, false}) {
    SCOPED_TRACE(stopped ? "main program stopped" : "a socket that never answers");
    windowtestbed::cPrivateRuntime runtime;
    qvtest::cChildLines standIn;
    int listener = -1;
    if (stopped) {
      ASSERT_TRUE(standIn.Start({QV_IPC_CLIENT, "--serve", runtime.Socket(kMainProgramService)}));
      ASSERT_EQ(standIn.NextLine(), "serving");
      ASSERT_EQ(kill(standIn.Pid(), SIGSTOP), 0);
    } else {
      listener = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::snprintf(address.sun_path, sizeof address.sun_path, "%s", runtime.Socket(kMainProgramService).c_str());
      ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      ASSERT_EQ(listen(listener, 4), 0);
    }
    std::string shown;
    qvtest::cModalScript script;
    script.Then([&](wxDialog& dialog) {
      shown = dynamic_cast<wxMessageDialogBase&>(dialog).GetMessage().utf8_string();
      return wxID_OK;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(AnotherProgramRuns());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4 * kStartUpProbeBound);
    EXPECT_EQ(shown, message);
    if (stopped) kill(standIn.Pid(), SIGCONT);
    if (listener >= 0) close(listener);
  }
}

// The lock of the update program's own: a second holder is refused with the second copy's message, and the
// lock is free again once its holder ends. It is kept where every run of the user's looks, not in the runtime
// folder that only some of them have.
TEST(UpdaterStartup, OneLockOfTheProgramsOwn) {
  windowtestbed::cPrivateRuntime runtime;
  std::vector<std::string> shown;
  qvtest::cModalScript script;
  script.Then([&](wxDialog& dialog) {
    shown.push_back(dynamic_cast<wxMessageDialogBase&>(dialog).GetMessage().utf8_string());
    return wxID_OK;
  });
  testing::internal::CaptureStdout();
  {
    cInstanceLock first;
    ASSERT_TRUE(TakeInstanceLock(first));
    cInstanceLock second;
    EXPECT_FALSE(TakeInstanceLock(second));
    EXPECT_EQ(shown, std::vector<std::string>{"There is already an instance of TOV Firmware-Update running"});
    const std::string lock = std::string(kApplicationName) + ".lock";
    const std::string tmp = std::getenv("TMPDIR");
    const std::vector<std::string> expected{tmp + "/quorvantel-runtime-" + std::to_string(geteuid()) + "/" + lock,
                                            qvtest::TestHome() + "/.quorvantel-runtime/" + lock,
                                            tmp + "/quorvantel-" + std::to_string(geteuid()) + "-" + lock};
    std::vector<std::string> held;
    for (const wxString& path : first.Paths()) held.push_back(path.utf8_string());
    EXPECT_EQ(held, expected);
    for (const std::string& path : held) {
      struct stat info {};
      ASSERT_EQ(lstat(path.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
  }
  cInstanceLock after;
  EXPECT_EQ(after.Take(), cInstanceLockFile::eTake::taken);
  EXPECT_EQ(shown.size(), 1u);
  testing::internal::GetCapturedStdout();
}

// The main program holds its presence lock for as long as it runs, offline too. Started from the desktop with
// a private XDG_RUNTIME_DIR, its service listens where an update program started from a terminal without one
// does not look, and the other way round: the lock still tells that it runs.
TEST(UpdaterStartup, RefusesBesideTheMainProgramWhateverItsRuntimeFolder) {
  struct Row {
    const char* name;
    bool mainHasSession, updaterHasSession;
  } rows[] = {
      {"main program with XDG_RUNTIME_DIR, update program without", true, false},
      {"main program without, update program with", false, true},
  };
  qvtest::KeptEnvironment kept{"XDG_RUNTIME_DIR"};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    windowtestbed::cPrivateRuntime mainSession;
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t main = fork();
    ASSERT_GE(main, 0);
    if (main == 0) {
      if (!row.mainHasSession) ::unsetenv("XDG_RUNTIME_DIR");
      cUserInstanceLock presence;
      const char said = presence.Take(kMainProgramPresenceLock, cInstanceLockFile::eKind::shared) ==
                                cInstanceLockFile::eTake::taken
                            ? 'y'
                            : 'n';
      if (write(ready[1], &said, 1) != 1) _exit(1);
      char ignored;
      close(release[1]);
      while (read(release[0], &ignored, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char said = 0;
    ASSERT_EQ(read(ready[0], &said, 1), 1);
    close(ready[0]);
    ASSERT_EQ(said, 'y');
    std::unique_ptr<windowtestbed::cPrivateRuntime> updaterSession;
    if (row.updaterHasSession)
      updaterSession = std::make_unique<windowtestbed::cPrivateRuntime>();
    else
      ::unsetenv("XDG_RUNTIME_DIR");
    std::vector<std::string> shown;
    qvtest::cModalScript script;
    script.Then([&](wxDialog& dialog) {
      shown.push_back(dynamic_cast<wxMessageDialogBase&>(dialog).GetMessage().utf8_string());
      return wxID_OK;
    });
    testing::internal::CaptureStdout();
    EXPECT_TRUE(AnotherProgramRuns());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(shown, std::vector<std::string>{"Please do not start the firmware-update program while Quorvantel is running"});
    close(release[1]);
    waitpid(main, nullptr, 0);
    updaterSession.reset();
  }
}

// Where no lock can be kept that other users cannot take or replace (no session folder, another user's
// folder at the temporary folder's name, a home folder its group may write, another user's file at the
// lock's name in the temporary folder), the update program says so and does not start: it never writes
// without its exclusion. Give the temporary folder back and it starts, holding the lock where a second copy
// finds it.
TEST(UpdaterStartup, NoPlaceForTheLockRefusesTheStart) {
  if (geteuid() != 0) GTEST_SKIP() << "a folder of another user needs root";
  namespace fs = std::filesystem;
  char made[] = "/tmp/qv-nolock-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const fs::path root = made;
  chmod(root.c_str(), 0755);
  const fs::path tmp = root / "t", home = root / "h";
  fs::create_directories(tmp);
  chmod(tmp.c_str(), 01777);
  fs::create_directories(home);
  chmod(home.c_str(), 0770);
  // A group of other users: a folder only the user's own private group may write would be the user's.
  ASSERT_EQ(chown(home.c_str(), static_cast<uid_t>(-1), 65534), 0);
  const std::string tmpFolder = (tmp / ("quorvantel-runtime-" + std::to_string(geteuid()))).string();
  const std::string sharedLock =
      (tmp / ("quorvantel-" + std::to_string(geteuid()) + "-" + kApplicationName + ".lock")).string();
  qvtest::AsAnotherUser([&] {
    if (mkdir(tmpFolder.c_str(), 0777) != 0) _exit(4);
    const int fd = open(sharedLock.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd < 0) _exit(5);
    close(fd);
  });
  qvtest::KeptEnvironment kept{"XDG_RUNTIME_DIR", "TMPDIR", "HOME"};
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("TMPDIR", tmp.c_str(), 1);
  ::setenv("HOME", home.c_str(), 1);
  std::vector<std::string> shown;
  qvtest::cModalScript script;
  script.Then([&](wxDialog& dialog) {
    shown.push_back(dynamic_cast<wxMessageDialogBase&>(dialog).GetMessage().utf8_string());
    return wxID_OK;
  });
  testing::internal::CaptureStdout();
  {
    cInstanceLock lock;
    EXPECT_FALSE(TakeInstanceLock(lock));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("TOV Firmware-Update cannot start: there is no place for its lock"), std::string::npos)
        << shown[0];
  }
  qvtest::AsAnotherUser([&] {
    if (rmdir(tmpFolder.c_str()) != 0) _exit(4);
  });
  {
    cInstanceLock lock;
    EXPECT_TRUE(TakeInstanceLock(lock));
    ASSERT_EQ(lock.Paths().size(), 1u);
    EXPECT_EQ(lock.Paths()[0].utf8_string(), tmpFolder + "/" + kApplicationName + ".lock");
    cInstanceLock second;
    EXPECT_EQ(second.Take(), cInstanceLockFile::eTake::heldByAnother);
  }
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("TOV Firmware-Update cannot start"), std::string::npos) << said;
  EXPECT_EQ(shown.size(), 1u);
  fs::remove_all(root);
}

// Another user cannot switch the start-up checks off by leaving the user without a runtime folder: when the
// folder the programs would use is refused, the update program looks for the main program, and keeps its own
// lock, in the same folder that the main program takes instead.
TEST(UpdaterStartup, ChecksFollowTheMainProgramWhereOthersTookItsFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "a folder of another user needs root";
  namespace fs = std::filesystem;
  const fs::path root = fs::path(qvtest::TestHome()) / "taken";
  const fs::path tmp = root / "t";
  const fs::path tmpFallback = tmp / ("quorvantel-runtime-" + std::to_string(geteuid()));
  const fs::path homeFallback = fs::path(qvtest::TestHome()) / ".quorvantel-runtime";
  struct Row {
    const char* name;
    bool runtimeUnderNobodys;  // XDG_RUNTIME_DIR is our folder in a folder of nobody's; else it is unset
    bool tmpFallbackNobodys;   // nobody made the fallback in the temporary folder beforehand
    fs::path used;
  } rows[] = {
      {"the temporary fallback placed by nobody", false, true, homeFallback},
      {"the runtime folder in a folder of nobody's", true, false, tmpFallback},
      {"both", true, true, homeFallback},
  };
  qvtest::KeptEnvironment kept{"XDG_RUNTIME_DIR", "TMPDIR"};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(root);
    fs::remove_all(homeFallback);
    fs::create_directories(tmp);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    if (row.tmpFallbackNobodys) {
      fs::create_directory(tmpFallback);
      ASSERT_EQ(chown(tmpFallback.c_str(), 65534, 65534), 0);
    }
    if (row.runtimeUnderNobodys) {
      fs::create_directories(root / "att" / "run");
      chmod((root / "att" / "run").c_str(), 0700);
      ASSERT_EQ(chown((root / "att").c_str(), 65534, 65534), 0);
      ::setenv("XDG_RUNTIME_DIR", (root / "att" / "run").c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
    // The main program serves where its own rule puts it.
    const std::string mainSocket = (row.used / (std::string(kMainProgramService) + ".ipc")).string();
    fs::create_directories(row.used);
    chmod(row.used.c_str(), 0700);
    qvtest::cChildLines standIn;
    ASSERT_TRUE(standIn.Start({QV_IPC_CLIENT, "--serve", mainSocket}));
    ASSERT_EQ(standIn.NextLine(), "serving");
    std::vector<std::string> shown;
    qvtest::cModalScript script;
    script.Then([&](wxDialog& dialog) {
      shown.push_back(dynamic_cast<wxMessageDialogBase&>(dialog).GetMessage().utf8_string());
      return wxID_OK;
    });
    EXPECT_TRUE(AnotherProgramRuns());
    EXPECT_EQ(shown, std::vector<std::string>{"Please do not start the firmware-update program while Quorvantel is running"});
    standIn.Stop();
    cInstanceLock first;
    ASSERT_EQ(first.Take(), cInstanceLockFile::eTake::taken);
    ASSERT_FALSE(first.Paths().empty());
    EXPECT_EQ(first.Paths()[0].utf8_string(), (row.used / (std::string(kApplicationName) + ".lock")).string());
    cInstanceLock second;
    EXPECT_EQ(second.Take(), cInstanceLockFile::eTake::heldByAnother);
  }
  fs::remove_all(root);
  fs::remove_all(homeFallback);
}

}  // namespace startup_guitest
