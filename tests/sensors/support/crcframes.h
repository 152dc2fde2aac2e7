// Checks the requests a simulator line received against python3-crcmod: each frame's CRC-8/MAXIM as the
// reference script computes it for its address and command.
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/testsupport.h"

namespace qvtest {

inline void ExpectCrcmodFrames(const std::vector<std::string>& frames) {
  std::string input;
  for (const std::string& f : frames) {
    ASSERT_GE(f.size(), 5u) << f;
    input += std::to_string(std::stoi(f.substr(0, 2), nullptr, 16)) + " " + f.substr(2, f.size() - 5) + "\n";
  }
  const ProcessResult reference = RunPython("tests/updater/engine/crc_frames.py", {}, input);
  ASSERT_EQ(reference.status, 0);
  std::istringstream lines(reference.out);
  for (const std::string& f : frames) {
    std::string expected;
    std::getline(lines, expected);
    EXPECT_EQ(f, expected + "\r");
  }
}

}  // namespace qvtest
