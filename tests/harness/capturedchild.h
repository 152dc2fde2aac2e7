// Failures inside a captured standard output still reach the run's output: two deliberately failing cases,
// disabled so that only a child process of the test program runs them, and the check of what that child
// printed. Both test mains install the listener, so the window tests and the logic tests each run it.
#pragma once

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "support/testsupport.h"

namespace capturedchild {

TEST(DISABLED_CapturedFailureChild, ExpectWhileCapturedAndTheCaptureThrownAway) {
  testing::internal::CaptureStdout();
  std::printf("noise while captured\n");
  EXPECT_EQ(1 + 1, 3) << "deliberate EXPECT while captured";
  testing::internal::GetCapturedStdout();
}

TEST(DISABLED_CapturedFailureChild, AssertReturnsWhileCaptured) {
  testing::internal::CaptureStdout();
  std::printf("noise while captured\n");
  ASSERT_EQ(1 + 1, 3) << "deliberate ASSERT while captured";
  testing::internal::GetCapturedStdout();
}

inline void ExpectCapturedFailuresReported() {
  const qvtest::ProcessResult child = qvtest::RunProcess(
      {"/proc/self/exe", "--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_CapturedFailureChild.*"});
  const std::string& out = child.out;
  EXPECT_EQ(child.status, 1);
  EXPECT_NE(out.find("deliberate EXPECT while captured"), std::string::npos) << out;
  EXPECT_NE(out.find("deliberate ASSERT while captured"), std::string::npos) << out;
  EXPECT_NE(out.find("[  FAILED  ] DISABLED_CapturedFailureChild.AssertReturnsWhileCaptured ("), std::string::npos)
      << "the result line of the case that returned inside its capture:\n"
      << out;
  EXPECT_NE(out.find("2 FAILED TESTS"), std::string::npos) << "the run's summary:\n" << out;
  EXPECT_EQ(out.find("noise while captured"), std::string::npos) << "the captures still hide their noise:\n" << out;
}

}  // namespace capturedchild
