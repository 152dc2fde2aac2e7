#include "engine/commands/startprogram.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/tools/filesizesignal.h"

// The program is started by a grandchild: the child between them ends at once and is collected here, so
// that the program, adopted by the system, never stays a zombie of this process. The grandchild reports a
// failed exec through a pipe that a successful exec closes, so the parent learns either way at once.
std::optional<std::string> StartProgram(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return std::string(std::strerror(ENOENT));
  // Everything the children use is made before the fork: after it only calls that are safe there.
  std::vector<char*> words;
  for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
  words.push_back(nullptr);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return std::string(std::strerror(errno));
  const pid_t child = fork();
  if (child < 0) {
    const int error = errno;
    close(report[0]);
    close(report[1]);
    return std::string(std::strerror(error));
  }
  if (child == 0) {
    close(report[0]);
    const pid_t program = fork();
    if (program == 0) {
      RestoreFileSizeSignal();
      execvp(words[0], words.data());
      const int error = errno;
      (void)!write(report[1], &error, sizeof error);
      _exit(127);
    }
    if (program < 0) {
      const int error = errno;
      (void)!write(report[1], &error, sizeof error);
    }
    _exit(0);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t n;
  while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (n == static_cast<ssize_t>(sizeof error)) return std::string(std::strerror(error));
  return std::nullopt;
}
