#include "engine/commands/startprogram.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <thread>

#include "core/tools/closeonexec.h"
#include "core/tools/texttools.h"
#include "core/tools/traceline.h"

namespace {

// The signals ignored when this process was started, read before main() runs and before the window library
// ignores SIGPIPE for its sockets.
sigset_t ReadIgnoredSignals() {
  sigset_t ignored;
  sigemptyset(&ignored);
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction now {};
    if (sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) sigaddset(&ignored, signal);
  }
  return ignored;
}
const sigset_t ignoredAtStart = ReadIgnoredSignals();

// From here to the exec only calls that are safe after a fork: the other threads' locks may be held forever.

// Every descriptor above 2 goes at the exec (the report pipe among them, which is how its reader learns of a
// successful exec). Kernels before close_range's flag get the list in /proc, read into the stack; without
// /proc, every number up to the limit of descriptors.
void CloseAboveStandardAtExec() {
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  const int folder = open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    alignas(dirent64) char buffer[4096];
    bool read = true;
    for (;;) {
      const ssize_t got = getdents64(folder, buffer, sizeof buffer);
      if (got == 0) break;
      if (got < 0) {
        read = false;
        break;
      }
      for (ssize_t at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        at += entry->d_reclen;
        int fd = 0;
        const char* digit = entry->d_name;
        if (*digit == '\0' || *digit == '.') continue;
        for (; *digit >= '0' && *digit <= '9'; ++digit) fd = fd * 10 + (*digit - '0');
        if (fd > 2 && fd != folder) CloseOnExec(fd);
      }
    }
    close(folder);
    if (read) return;
  }
  rlimit limit{};
  const rlim_t last = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY ? limit.rlim_cur : 65536;
  for (rlim_t fd = 3; fd < last; ++fd) CloseOnExec(static_cast<int>(fd));
}

// Handlers of this process go at the exec by themselves; what it ignores or blocks would stay.
void GiveSignalsTheirDefaults() {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  struct sigaction ignore = byDefault;
  ignore.sa_handler = SIG_IGN;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (signal == SIGKILL || signal == SIGSTOP) continue;
    sigaction(signal, sigismember(&ignoredAtStart, signal) == 1 ? &ignore : &byDefault, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

void ReportStartError(int fd, int error) { (void)!write(fd, &error, sizeof error); }

// Waits for the child between this process and the program, which ends right after its fork; past the wait
// for word of the start, a thread of its own collects it.
void CollectMiddleChild(pid_t child, bool atOnce) {
  const auto wait = [child] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  };
  if (atOnce)
    wait();
  else
    std::thread(wait).detach();
}

}  // namespace

// The program is started by a grandchild: the child between them ends at once and is collected here, so
// that the program, adopted by the system, never stays a zombie of this process. The grandchild reports a
// failed exec through a pipe that a successful exec closes; the pipe's end is awaited on the clock.
std::optional<std::string> StartProgram(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return std::string(std::strerror(ENOENT));
  // Everything the children use is made before the fork.
  std::vector<char*> words;
  for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
  words.push_back(nullptr);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return std::string(std::strerror(errno));
  // No handler of this process may run in the children before they have set the signals as the program is
  // to have them: all are held from the fork until the exec.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    const pid_t program = fork();
    if (program == 0) {
      CloseAboveStandardAtExec();
      GiveSignalsTheirDefaults();
      execvp(words[0], words.data());
      ReportStartError(report[1], errno);
      _exit(127);
    }
    if (program < 0) ReportStartError(report[1], errno);
    _exit(0);
  }
  const int forkError = errno;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  close(report[1]);
  if (child < 0) {
    close(report[0]);
    return std::string(std::strerror(forkError));
  }
  const auto deadline = std::chrono::steady_clock::now() + kProgramStartWait;
  int error = 0;
  ssize_t got = -1;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd word{report[0], POLLIN, 0};
    const int ready = poll(&word, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0)
      while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
      }
    break;
  }
  close(report[0]);
  // Word of either kind means the child between has done its one fork.
  CollectMiddleChild(child, got >= 0);
  if (got < 0) {
    WriteTraceLine("Starting " + BoundOutsideText(wxString::FromUTF8(argv[0])).utf8_string() + ": no word within " +
                   std::to_string(kProgramStartWait.count()) + " ms; it is left to start by itself");
    return std::nullopt;
  }
  if (got == static_cast<ssize_t>(sizeof error)) return std::string(std::strerror(error));
  return std::nullopt;
}
