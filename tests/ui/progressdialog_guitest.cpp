// The real progress window under the display: its title, message and range, the Cancel button only when
// opened with "Abort", and a click on it that makes the next progress changing the percentage post
// "ProgressWindowAborted" once while the window stays open.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/progdlg.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "core/commandrouter.h"
#include "core/commands.h"
#include "data/winprogress.h"
#include "tests/devices/support/busrecorder.h"
#include "tests/support/testsupport.h"
#include "ui/progressdialog.h"

namespace progressdialog_guitest {

// Runs the real progress window behind cWinProgress: a test posts texts on the progress channel,
// the window is made by the function the fixture hands over, and the checks read the window or the
// recorded posts. WaitFor keeps the GUI alive meanwhile: it yields every 10 ms until the condition
// holds or the deadline passes, then returns the condition's final state, so a condition that
// stays false makes it a plain pause.
bool WaitFor(const std::function<bool()>& condition) {
  for (const qvtest::Deadline deadline(2000); !deadline.Passed() && !condition();) {
    wxMilliSleep(10);
    wxYield();
  }
  return condition();
}

// Searches the application's top-level windows, so no pointer from cWinProgress is needed. Null
// serves as proof of closing, which requires a closed window to leave that list at once.
wxProgressDialog* OpenWindow() {
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* dialog = dynamic_cast<wxProgressDialog*>(window)) return dialog;
  return nullptr;
}

class ProgressDialogTest : public ::testing::Test {
 protected:
  ProgressDialogTest() : frame(new wxFrame(nullptr, wxID_ANY, "main")) {
    // The override comes first and goes last: recorder and progress are both created and destroyed
    // while it is in force.
    SetCommandRouterOverride(&router);
    recorder = std::make_unique<qvtest::BusRecorder>();
    frame->Show();
    progress = std::make_unique<cWinProgress>(
        [this](const wxString& message, bool canAbort) { return MakeProgressDialog(frame, message, canAbort); });
  }
  ~ProgressDialogTest() override {
    // progress goes before the frame, because its function uses the frame as parent for each
    // window it makes.
    progress.reset();
    recorder.reset();
    SetCommandRouterOverride(nullptr);
    frame->Destroy();
  }
  void Send(const std::string& text) { recorder->Post(std::make_unique<cCommand>(ch_Progress, text)); }
  // Counts over the whole test, since the recorder is not cleared. A recorded line starts with the
  // channel number, so the full line is compared.
  size_t Aborts() const {
    size_t n = 0;
    for (const std::string& line : recorder->Lines({ch_Progress})) n += line == "22 ProgressWindowAborted";
    return n;
  }

  cCommandRouter router;
  std::unique_ptr<qvtest::BusRecorder> recorder;
  wxFrame* frame;
  std::unique_ptr<cWinProgress> progress;
};

TEST_F(ProgressDialogTest, WithoutAbortThereIsNoButton) {
  Send("ProgressWindowOpen=4;No;Downloading data");
  wxProgressDialog* dialog = OpenWindow();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetTitle(), "Please wait");
  EXPECT_EQ(dialog->GetMessage(), "Downloading data");
  EXPECT_EQ(dialog->GetRange(), 100);
  EXPECT_EQ(dialog->GetParent(), frame);
  EXPECT_EQ(dialog->FindWindow(wxID_CANCEL), nullptr);
  EXPECT_FALSE(frame->IsEnabled()) << "application-modal";
  // 2 of the 4 given at opening is 2 * 100 / 4 = 50 on the window's range of 100.
  Send("ProgressWindowProgress=2");
  EXPECT_EQ(dialog->GetValue(), 50);
  EXPECT_EQ(dialog->GetMessage(), "Downloading data") << "an update keeps the message";
  Send("ProgressWindowClose");
  EXPECT_EQ(OpenWindow(), nullptr);
  EXPECT_TRUE(frame->IsEnabled());
}

TEST_F(ProgressDialogTest, CancelClickIsReportedOnceAndTheWindowStays) {
  Send("ProgressWindowOpen=10;Abort;Calibrate PAR list");
  wxProgressDialog* dialog = OpenWindow();
  ASSERT_NE(dialog, nullptr);
  wxWindow* cancel = dialog->FindWindow(wxID_CANCEL);
  ASSERT_NE(cancel, nullptr) << "opened with Abort";
  // The result is not used: if the button never appears, the click misses it and the check of
  // WasCancelled fails.
  WaitFor([&] { return cancel->IsShownOnScreen(); });
  wxUIActionSimulator simulator;
  const wxRect rect = cancel->GetScreenRect();
  simulator.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
  // The condition never holds, so this runs events for the full deadline and lets the pointer's
  // move be handled before the click.
  WaitFor([] { return false; });
  simulator.MouseClick();
  WaitFor([&] { return dialog->WasCancelled(); });
  EXPECT_TRUE(dialog->WasCancelled()) << "the click reached the button";
  EXPECT_EQ(Aborts(), 0u) << "reported with the next progress";
  // 0 of 10 is still 0 percent, so the window is not updated and the click goes unnoticed. 1 of 10
  // makes 10 percent, and that update finds it; the second 1 changes nothing and reports nothing
  // more.
  Send("ProgressWindowProgress=0");
  EXPECT_EQ(Aborts(), 0u) << "a progress that leaves the percentage does not update the window";
  Send("ProgressWindowProgress=1");
  EXPECT_EQ(Aborts(), 1u);
  Send("ProgressWindowProgress=1");
  EXPECT_EQ(Aborts(), 1u) << "once";
  EXPECT_EQ(OpenWindow(), dialog) << "the opener closes it";
  Send("ProgressWindowClose");
  EXPECT_EQ(OpenWindow(), nullptr);
}

}  // namespace progressdialog_guitest
