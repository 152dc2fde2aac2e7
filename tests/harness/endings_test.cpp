// A test that ends the test program early fails it by name; a death test's child, of either style, ends as
// its statement means to.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/testsupport.h"

namespace endings_test {

// Run only by the child of the test below.
TEST(DISABLED_EndingChild, ExitsInTheMiddle) { std::exit(0); }

TEST(TestHarness, AnExitDuringATestFailsTheProgramByName) {
  const qvtest::ProcessResult child = qvtest::RunProcess(
      {"/proc/self/exe", "--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_EndingChild.*"});
  EXPECT_EQ(child.status, 1) << child.out;
  EXPECT_EQ(child.out.find("[       OK ]"), std::string::npos) << child.out;
}

TEST(TestHarness, ADeathTestOfEitherStyleEndsWithItsOwnStatus) {
  const std::string saved = GTEST_FLAG_GET(death_test_style);
  for (const char* style : {"fast", "threadsafe"}) {
    GTEST_FLAG_SET(death_test_style, style);
    EXPECT_EXIT(std::exit(3), testing::ExitedWithCode(3), "") << style;
  }
  GTEST_FLAG_SET(death_test_style, saved);
}

}  // namespace endings_test
