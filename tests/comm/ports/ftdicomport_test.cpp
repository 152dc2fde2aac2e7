#include "core/tools/hexformat.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace ftdicomport_test {

// The probe's report: the first word of each line and the rest; a repeated key keeps every value.
using Report = std::multimap<std::string, std::string>;

// Equal keys stay in the order they were printed, so "speed" 0 is the rate after opening and
// "speed" 1 the one after SetBaudRate. A key without text gives "", which differs from an absent
// key.
std::string Value(const Report& report, const std::string& key, int nth = 0) {
  auto [first, last] = report.equal_range(key);
  for (auto it = first; it != last; ++it)
    if (nth-- == 0) return it->second;
  return "<missing>";
}

// A pty as the adapter's far side, and the probe run against one of the shim folders.
class FtdiPort : public testing::Test {
 protected:
  void SetUp() override {
    char name[128] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    termios t{};
    ::tcgetattr(slave, &t);
    // Without raw mode the terminal layer would echo and translate bytes, such as the \r that ends
    // a command.
    cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    slavePath = name;
  }
  void TearDown() override {
    ::close(master);
    ::close(slave);
  }

  Report RunProbe(const std::string& shimFolder, const std::vector<std::string>& extraEnv = {},
                  const std::string& writeHex = {}) {
    std::vector<std::string> env;
    // The inherited library path is left out so that the entry added below is the only one.
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("LD_LIBRARY_PATH=", 0) != 0) env.emplace_back(*e);
    env.push_back(std::string("LD_LIBRARY_PATH=") + QV_FTDI_SHIM_DIR + "/" + shimFolder);
    env.push_back("QV_FTDI_SHIM_PTY=" + slavePath);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    // These pointers lead into the strings of `env`, so they are collected only once `env` has
    // stopped growing.
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string probe = QV_FTDI_PROBE;
    std::string arg = writeHex;
    std::vector<char*> argv{probe.data()};
    if (!arg.empty()) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    // If execve fails, the child leaves with status 127 and the exit status check below reports
    // it.
    if (pid == 0) {
      ::dup2(out[1], 1);
      ::dup2(out[1], 2);  // a log message about the library would show up in the report
      ::close(out[0]);
      ::close(out[1]);
      ::execve(probe.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    for (;;) {
      // The probe writes to the pty while it runs: keep its far side drained.
      char in[65536];
      for (ssize_t n; (n = ::read(master, in, sizeof in)) > 0;) received.append(in, n);
      pollfd p{out[0], POLLIN, 0};
      if (::poll(&p, 1, 5) == 0) continue;
      const ssize_t n = ::read(out[0], buffer, sizeof buffer);
      // End of output is seen only when no write end is open, which is why the parent closed its
      // own copy first.
      if (n <= 0) break;
      text.append(buffer, n);
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    // Picks up what the probe wrote between the last drain and its exit.
    char in[65536];
    for (ssize_t n; (n = ::read(master, in, sizeof in)) > 0;) received.append(in, n);

    Report report;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      // Only the first space splits, so a description may contain spaces. A bare "opened" has none
      // and gets an empty value.
      const std::size_t space = line.find(' ');
      report.emplace(line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1));
    }
    return report;
  }

  // The slave stays open during the test: on Linux, reading the master fails once no slave
  // descriptor is left.
  int master = -1, slave = -1;
  std::string slavePath;
  std::string received;  // what reached the pty's far side
};

TEST_F(FtdiPort, AdapterOpensAt19200ReadsQueuedBytesAndReportsItsDescription) {
  // The length is given because the data starts with a zero byte. The literal is split so that
  // "01" is not read as part of \xFF; 5 + 6 bytes make 11.
  const std::string queued(
      "\x00\x0D\x11\x80\xFF"
      "01O7a\r",
      11);
  ASSERT_EQ(::write(master, queued.data(), queued.size()), static_cast<ssize_t>(queued.size()));
  const Report report = RunProbe("ftdi_full", {"QV_FTDI_SHIM_DESCRIPTION=TOV USB Adapter"});
  EXPECT_EQ(Value(report, "opened"), "200");
  EXPECT_EQ(Value(report, "name"), "USB");
  EXPECT_EQ(Value(report, "usb"), "1");
  EXPECT_EQ(Value(report, "description"), "TOV USB Adapter");
  EXPECT_EQ(Value(report, "speed", 0), "19200");
  EXPECT_EQ(Value(report, "read"), BytesToHexRaw(queued));
  EXPECT_EQ(Value(report, "speed", 1), "115200");
}

TEST_F(FtdiPort, LastUsbIndexIsDevice99) {
  const Report report = RunProbe("ftdi_full", {"QV_FTDI_SHIM_DEVICE=99"});
  EXPECT_EQ(Value(report, "opened"), "299");
  EXPECT_EQ(Value(report, "name"), "USB");
}

TEST_F(FtdiPort, WriteTheAdapterDoesNotTakeAtOnceFollowsOnLaterTicks) {
  std::string frame;
  // Each byte value occurs once, so a changed or lost byte shows. At 7 bytes a turn, 256 bytes
  // need 37 turns, well within the probe's 1000 ticks.
  for (int b = 0; b < 256; ++b) frame.push_back(static_cast<char>(b));
  const Report report = RunProbe("ftdi_full", {"QV_FTDI_SHIM_WRITE_LIMIT=7"}, BytesToHexRaw(frame));
  EXPECT_EQ(Value(report, "pending"), "1");
  EXPECT_EQ(Value(report, "left"), "0");
  EXPECT_TRUE(received == frame) << BytesToHexRaw(received);
}

TEST_F(FtdiPort, LibraryLackingAnEntryPointOrAbsentLeavesEveryUsbIndexClosedSilently) {
  // With no shim in the folder, the probe could load an installed library and the test would
  // measure that one.
  if (void* real = ::dlopen("libftd2xx.so", RTLD_LAZY)) {
    ::dlclose(real);
    GTEST_SKIP() << "this machine has an FTDI library of its own";
  }
  for (const char* folder : {"ftdi_partial", "ftdi_none"}) {
    SCOPED_TRACE(folder);
    const Report report = RunProbe(folder);
    EXPECT_EQ(Value(report, "opened"), "");
    EXPECT_EQ(report.size(), 1u);  // no message of any kind
  }
}

}  // namespace ftdicomport_test
