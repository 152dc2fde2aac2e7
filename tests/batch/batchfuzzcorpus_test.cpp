// The corpus of the batch fuzz target (seeds and every input a fuzz run found) compiled and stepped the way the
// target takes it, under the test build's sanitizers.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "fuzz/batchinputs.h"
#include "tests/support/testsupport.h"

namespace batchfuzzcorpus_test {

TEST(BatchFuzzCorpus, EveryProgramCompilesAndStepsWithoutFault) {
  const std::filesystem::path folder = std::filesystem::path(qvtest::SourceDir()) / "fuzz" / "corpus" / "batch";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  // The programs print and report errors: nothing is asserted until both captures have ended.
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    qvfuzz::CompileAndStep(bytes.str());
  }
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  EXPECT_GE(files.size(), 5u) << "the seeds are in the tree";
}

}  // namespace batchfuzzcorpus_test
