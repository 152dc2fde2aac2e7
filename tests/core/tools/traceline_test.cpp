// The trace output: whole lines and stream writes reach the standard output in the order written, the stream
// adding nothing of its own (the lexer echoes single characters through it); a line's control bytes come out
// escaped.
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include "core/tools/traceline.h"

namespace traceline_test {

using namespace std::string_literals;

TEST(TraceLine, LinesAndStreamBytesKeepTheirOrder) {
  testing::internal::CaptureStdout();
  TraceStream() << "$&";
  WriteTraceLine("Error: read '#'");
  WriteTraceLineUnflushed("");
  TraceStream() << "two\nlines" << 7 << std::endl;
  WriteTraceLine("nul\0byte"s);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "$&Error: read '#'\n\ntwo\nlines7\nnul\\x00byte\n"s);
}

}  // namespace traceline_test
