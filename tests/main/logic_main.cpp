// Test main of the window-free libraries: wxBase only, in a private HOME.
#include "support/capturedfailures.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>
#include <wx/init.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  qvtest::ReportFailuresWhileCaptured();
  qvtest::EnterTemporaryHome();
  int rc;
  {
    wxInitializer wx;
    if (!wx.IsOk()) {
      fprintf(stderr, "wxWidgets could not be initialised\n");
      qvtest::LeaveTemporaryHome();
      return 2;
    }
    rc = RUN_ALL_TESTS();
  }
  qvtest::LeaveTemporaryHome();
  return rc;
}
