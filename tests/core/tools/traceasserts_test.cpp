// A failed assertion of the window library, as the running programs meet it: one trace line, and the program
// goes on.
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <wx/string.h>
#include "core/tools/traceasserts.h"

namespace traceasserts_test {

TEST(TraceAsserts, AFailedAssertionIsATraceLineAndTheProgramGoesOn) {
  const wxAssertHandler_t previous = TraceLibraryAssertions();
  testing::internal::CaptureStdout();
  // The library's own check of text handed to it as ASCII, with the byte of a damaged clock reply.
  const wxString text = wxString::FromAscii("12:3\xe4:56");
  wxFAIL_MSG("second");
  const std::string trace = testing::internal::GetCapturedStdout();
  wxSetAssertHandler(previous);
  EXPECT_EQ(text.length(), 8u);
  EXPECT_NE(trace.find("Assertion failed: "), std::string::npos) << trace;
  EXPECT_NE(trace.find("Non-ASCII value passed to FromAscii()"), std::string::npos) << trace;
  EXPECT_NE(trace.find("traceasserts_test.cpp:"), std::string::npos) << trace;
  EXPECT_NE(trace.find(": second\n"), std::string::npos) << trace;
  EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 2) << trace;
}

}  // namespace traceasserts_test
