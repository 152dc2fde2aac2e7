// Window tests that meet modal dialogs: a script that answers them in turn without showing them, a helper
// that ends a dialog that really runs modally, and a guard that turns a dialog nobody ends into a failure
// instead of a hang.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/weakref.h>
#include <wx/toplevel.h>

namespace qvtest {

// The caption of a message box, the title of a file or folder dialog, else the window title.
inline std::string DialogTitle(wxDialog& dialog) {
  if (auto* box = dynamic_cast<wxMessageDialogBase*>(&dialog)) return box->GetCaption().utf8_string();
  if (auto* files = dynamic_cast<wxFileDialogBase*>(&dialog)) return files->GetMessage().utf8_string();
  if (auto* folders = dynamic_cast<wxDirDialogBase*>(&dialog)) return folders->GetMessage().utf8_string();
  return dialog.GetTitle().utf8_string();
}

// Answers the modal dialogs of a test in order. Each step sees the dialog, may check it and set its values,
// and returns the id that ShowModal gives back; kShowIt lets the dialog run modally for real. A dialog beyond
// the script fails the test and is cancelled at once, so an unexpected question never blocks.
class cModalScript : public wxModalDialogHook {
 public:
  using cStep = std::function<int(wxDialog&)>;
  static constexpr int kShowIt = wxID_NONE;

  cModalScript() { Register(); }
  ~cModalScript() override {
    Unregister();
    EXPECT_TRUE(steps.empty()) << steps.size() << " scripted dialog(s) never came";
  }

  cModalScript& Then(cStep step) {
    steps.push_back(std::move(step));
    return *this;
  }
  // A step that only answers.
  cModalScript& Answer(int id) {
    return Then([id](wxDialog&) { return id; });
  }
  // The titles of the dialogs met so far, in order.
  const std::vector<std::string>& Seen() const { return seen; }

 protected:
  int Enter(wxDialog* dialog) override {
    seen.push_back(DialogTitle(*dialog));
    if (steps.empty()) {
      ADD_FAILURE() << "unscripted modal dialog \"" << seen.back() << "\"";
      return wxID_CANCEL;
    }
    cStep step = std::move(steps.front());
    steps.pop_front();
    const int answer = step(*dialog);
    if (dynamic_cast<wxFileDialogBase*>(dialog)) SettleFileChooser();
    return answer;
  }

 private:
  // The toolkit's file chooser reads its folder in the background as soon as a path is set, and a reply that
  // comes after the chooser is gone reaches its destroyed list: in whichever test runs the event loop next.
  // The replies are served while the chooser still stands, as they would be while it showed.
  static void SettleFileChooser() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (std::chrono::steady_clock::now() < until) {
      wxTheApp->Yield(true);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  std::deque<cStep> steps;
  std::vector<std::string> seen;
};

// Once the dialog runs its modal loop, runs action on it (which is to end it), from the loop itself. A
// dialog that is gone by then is left alone.
inline void WhenModal(wxDialog& dialog, std::function<void(wxDialog&)> action) {
  wxWeakRef<wxDialog> target(&dialog);
  wxTheApp->CallAfter([target, action = std::move(action)]() mutable {
    if (!target) return;
    if (target->IsModal())
      action(*target);
    else
      WhenModal(*target, std::move(action));
  });
}

// Clicks the button with that id as the user would: the dialog's own handler reacts.
inline void Click(wxDialog& dialog, int id) {
  wxWindow* button = dialog.FindWindow(id);
  ASSERT_NE(button, nullptr) << "no button " << id << " in \"" << DialogTitle(dialog) << "\"";
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

// For its lifetime: a modal dialog still open after timeoutMs is ended with Cancel and fails the test (the
// event loop runs inside a modal dialog, so the check does too); a failed assertion of the window library
// fails the test instead of putting up its own box. Should the loop itself be stuck, a watchdog thread ends
// the program after three times as long without a beat of that check, naming the test; a long test whose
// loop keeps running (a loaded machine) is not ended.
class cModalGuard : private wxTimer {
 public:
  explicit cModalGuard(int timeoutMs = 10000)
      : name(CurrentTestName()), watchdog([this, timeoutMs] { Watch(timeoutMs * 3); }) {
    previousAssertHandler = wxSetAssertHandler(&FailOnAssert);
    Start(timeoutMs);
  }
  ~cModalGuard() override {
    wxSetAssertHandler(previousAssertHandler);
    Stop();
    {
      std::lock_guard<std::mutex> lock(mutex);
      released = true;
    }
    wake.notify_all();
    watchdog.join();
  }

 private:
  static std::string CurrentTestName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("?");
  }
  static void FailOnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                           const wxString& message) {
    ADD_FAILURE() << "window library assertion " << condition << " in " << function << " (" << file << ":" << line
                  << "): " << message;
  }
  void Notify() override {
    ++beats;
    for (wxWindow* window : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<wxDialog*>(window);
      if (!dialog || !dialog->IsModal()) continue;
      ADD_FAILURE() << "modal dialog \"" << DialogTitle(*dialog) << "\" still open after the time-out";
      dialog->EndModal(wxID_CANCEL);
    }
  }
  void Watch(int ms) {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      const unsigned seen = beats;
      if (wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return released; })) return;
      if (beats == seen) break;
    }
    std::fprintf(stderr, "%s: blocked for %d ms (a modal dialog nobody ends?); ending the test program\n", name.c_str(),
                 ms);
    std::fflush(stderr);
    std::_Exit(124);
  }

  std::string name;
  wxAssertHandler_t previousAssertHandler = nullptr;
  std::mutex mutex;
  std::condition_variable wake;
  bool released = false;
  std::atomic<unsigned> beats{0};
  std::thread watchdog;
};

}  // namespace qvtest
