// Programs that a batch line starts: they begin as the system starts programs, not with what this program
// changed for itself.
#include <csignal>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <gtest/gtest.h>

#include "core/tools/filesizesignal.h"
#include "engine/commands/startprogram.h"
#include "support/testsupport.h"

namespace startprogram_test {

// This program ignores the file-size signal so that a limit fails its writes instead of ending it; a program
// it starts gets the default back, as it would have from the user's shell.
TEST(StartProgram, TheStartedProgramHasTheFileSizeSignalAtItsDefault) {
  IgnoreFileSizeSignal();
  const std::string out = qvtest::TestHome() + "/ignored";
  const std::string script = "grep SigIgn /proc/self/status > '" + out + ".part' && mv '" + out + ".part' '" + out + "'";
  const auto failure = StartProgram({"/bin/sh", "-c", script});
  std::signal(SIGXFSZ, SIG_DFL);
  ASSERT_FALSE(failure.has_value()) << *failure;
  const qvtest::Deadline giveUp(20'000);
  while (!std::filesystem::exists(out) && !giveUp.Passed()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::string line;
  std::getline(std::ifstream(out), line);
  ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
  const unsigned long long ignored = std::strtoull(line.c_str() + 7, nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGXFSZ - 1)), 0u) << line;
}

}  // namespace startprogram_test
