// A failure while a logic test holds its standard output captured is still reported.
#include "harness/capturedchild.h"

TEST(TestHarness, FailuresWhileOutputIsCapturedAreReported) { capturedchild::ExpectCapturedFailuresReported(); }
