// The corpus of the logger fuzz target (seeds and the inputs that fuzz runs kept) taken the way the target takes
// it, under the test build's sanitizers: programs compiled, token streams parsed, every parse ending with 0 or 1.
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "fuzz/loggerinputs.h"
#include "tests/support/testsupport.h"

namespace sarnfuzzcorpus_test {

TEST(SarnFuzzCorpus, EveryInputEnds) {
  const std::vector<std::string> inputs = qvtest::ReadFuzzCorpus("logger");
  // The compiles report errors and print listings: nothing is asserted until both captures have ended.
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  for (const auto& input : inputs) qvfuzz::CompileLogger(input);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  EXPECT_GE(inputs.size(), 6u) << "the seeds are in the tree";
}

}  // namespace sarnfuzzcorpus_test
