// Test main of the window tests: a wxApp on the display (Xvfb in the test command), in a private HOME.
#include "support/capturedfailures.h"
#include "support/testsupport.h"
#include "support/toolkitlog.h"

#include <cstdlib>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

namespace {
class cTestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};
}  // namespace

wxIMPLEMENT_APP_NO_MAIN(cTestApp);

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  qvtest::ReportFailuresWhileCaptured();
  // ctest lists the tests before it runs them, possibly with no display at hand.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  qvtest::EnterTemporaryHome();
  // The toolkit keeps its list of recent files there for the whole process and writes it whenever a file
  // chooser has touched it: into a folder that the test after it would not have.
  qvtest::KeepFolderAcrossTests(".local/share");
  qvtest::FailTestsOnToolkitCriticals();
  // Fixtures set TZ while the toolkit's worker threads read the environment. Adding a variable can move the
  // environment's array under such a reader; replacing one that exists cannot. An absent TZ and this value
  // both mean the system's zone.
  setenv("TZ", ":/etc/localtime", 0);
  if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit()) {
    fprintf(stderr, "the window system could not be started (is DISPLAY set?)\n");
    qvtest::LeaveTemporaryHome();
    return 2;
  }
  int rc = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  qvtest::LeaveTemporaryHome();
  return rc;
}
