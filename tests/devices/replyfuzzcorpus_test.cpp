// The corpus of the reply and command-line fuzz targets (seeds from the simulator's and the tests' replies, and
// every input a fuzz run found) replayed the way the targets take them, under the test build's sanitizers.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "comm/comproc.h"
#include "fuzz/replyinputs.h"
#include "tests/support/testsupport.h"

namespace replyfuzzcorpus_test {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(ReplyFuzzCorpus, EveryInputIsTakenWithoutFault) {
  const struct {
    const char* target;
    std::function<void(const std::string&)> take;
  } targets[] = {
      {"busreply", qvfuzz::CheckReply},
      {"busanswer", qvfuzz::DecodeBusAnswer},
      {"commandline", qvfuzz::ParseLine},
      {"downloads", qvfuzz::ParseDownloadReplies},
  };
  // A decoded reply may queue a job, which makes the process-wide scheduler; the test ends what it made, so that
  // the tests after it in the same program can put their own scheduler in place.
  const bool hadScheduler = cComProc::Instance() != nullptr;
  testing::internal::CaptureStdout();  // the decoders' trace lines
  size_t inputs = 0;
  for (const auto& target : targets) {
    const auto folder = std::filesystem::path(qvtest::SourceDir()) / "fuzz" / "corpus" / target.target;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      target.take(ReadFile(file));
      ++inputs;
    }
  }
  testing::internal::GetCapturedStdout();
  if (!hadScheduler) DestroyComProc();
  EXPECT_GE(inputs, 20u) << "the seeds are in the tree";
}

}  // namespace replyfuzzcorpus_test
