// gtest prints a failure to standard output. While a test holds that output captured (CaptureStdout), the
// failure goes into the capture with the noise it was meant to hide, and is lost when the test throws the
// capture away; an ASSERT that returns before the capture ends leaves it running, and the rest of the run,
// its summary included, prints into it. The listener installed here writes each failure that comes while
// output is captured to the standard output the program started with, and ends a capture that outlives its
// test.
#pragma once

namespace qvtest {

// Called by the test mains once, after gtest is initialised and before the tests run.
void ReportFailuresWhileCaptured();

}  // namespace qvtest
