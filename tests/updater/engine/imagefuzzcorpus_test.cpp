// The corpora of the firmware-image fuzz targets (seeds and what fuzz runs kept), taken the way the targets
// take them, under the test build's sanitizers.
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "fuzz/imageinputs.h"
#include "tests/support/testsupport.h"

namespace imagefuzzcorpus_test {

TEST(ImageFuzzCorpus, EveryInputStaysInsideItsBytes) {
  for (const char* target : {"blockimage", "porometer"}) {
    SCOPED_TRACE(target);
    const std::vector<std::string> inputs = qvtest::ReadFuzzCorpus(target);
    for (const auto& input : inputs) {
      qvfuzz::ReadBlockImage(input);
      qvfuzz::BuildPorometerCommands(input);
    }
    EXPECT_GE(inputs.size(), 9u) << "the seeds are in the tree";
  }
}

}  // namespace imagefuzzcorpus_test
