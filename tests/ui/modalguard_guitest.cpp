// The guard every window test holds: a stuck event loop ends the test program, a long test whose loop keeps
// running does not.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/ui/support/modaltest.h"

namespace modalguard_guitest {

// Runs the event loop for ms milliseconds, as a test that creates pages and drives the throttle does.
void RunLoop(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    wxTheApp->Yield(true);
    wxMilliSleep(5);
  }
}

// A forked copy would share the display connection with this program and spoil it: the child starts afresh.
class ModalGuardDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ModalGuardDeathTest, AStuckLoopEndsTheProgram) {
  EXPECT_EXIT(
      {
        qvtest::cModalGuard guard(100);
        std::this_thread::sleep_for(std::chrono::seconds(5));
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(124), "blocked for 300 ms");
}

TEST_F(ModalGuardDeathTest, ALongTestWithARunningLoopIsNotEnded) {
  EXPECT_EXIT(
      {
        {
          // Over eight times the guard's time-out, in which its check beats a few times per watch.
          qvtest::cModalGuard guard(300);
          RunLoop(2500);
        }
        // Skips the exit-time work of a second copy of the whole test program.
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace modalguard_guitest
