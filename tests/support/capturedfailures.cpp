#include "support/capturedfailures.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace qvtest {
namespace {

// gtest captures a stream into a temporary file of this name: no other file stands in for standard output.
bool StdoutCaptured() {
  char target[4096];
  const ssize_t n = readlink("/proc/self/fd/1", target, sizeof target - 1);
  return n > 0 && std::string(target, size_t(n)).find("gtest_captured_stream") != std::string::npos;
}

class cCapturedFailureListener : public testing::EmptyTestEventListener {
 public:
  cCapturedFailureListener() : original(fcntl(1, F_DUPFD_CLOEXEC, 3)) {}
  ~cCapturedFailureListener() override {
    if (original >= 0) close(original);
  }

  void OnTestPartResult(const testing::TestPartResult& result) override {
    if (!result.failed() || !StdoutCaptured()) return;
    Write(testing::internal::FormatFileLocation(result.file_name(), result.line_number()) + " Failure\n" +
          result.message() + "\n(reported while the test's standard output was captured)\n");
  }

  // Called before the result printer's line of the test, which then reaches the real output.
  void OnTestEnd(const testing::TestInfo&) override {
    if (!StdoutCaptured()) return;
    testing::internal::GetCapturedStdout();
    Write("(the test ended with its standard output still captured)\n");
  }

 private:
  void Write(const std::string& text) const {
    for (size_t done = 0; original >= 0 && done < text.size();) {
      const ssize_t n = write(original, text.data() + done, text.size() - done);
      if (n <= 0) return;
      done += size_t(n);
    }
  }

  int original;
};

}  // namespace

void ReportFailuresWhileCaptured() {
  testing::UnitTest::GetInstance()->listeners().Append(new cCapturedFailureListener);
}

}  // namespace qvtest
