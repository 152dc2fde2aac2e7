// The corpus of the batch fuzz target (seeds and every input a fuzz run found) compiled and stepped the way the
// target takes it, under the test build's sanitizers.
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "fuzz/batchinputs.h"
#include "tests/support/testsupport.h"

namespace batchfuzzcorpus_test {

TEST(BatchFuzzCorpus, EveryProgramCompilesAndStepsWithoutFault) {
  const std::vector<std::string> programs = qvtest::ReadFuzzCorpus("batch");
  // The programs print and report errors: nothing is asserted until both captures have ended.
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  for (const auto& program : programs) qvfuzz::CompileAndStep(program);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  EXPECT_GE(programs.size(), 5u) << "the seeds are in the tree";
}

}  // namespace batchfuzzcorpus_test
