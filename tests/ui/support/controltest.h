// What the window tests of the bound controls share: a frame with a stopped clock and the slow ticks stepped
// by hand, prompts whose answers the test scripts, and clicks delivered as the library delivers them.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>

#include "core/globaltimer.h"
#include "tests/ui/support/modaltest.h"
#include "ui/dataprompts_gui.h"

namespace qvtest {

// Every question of the controls, logged as "caption: text", answered from the script in order.
class cScriptedControlPrompts : public cDataPrompts {
 public:
  cScriptedControlPrompts() { SetControlPromptsOverride(this); }
  ~cScriptedControlPrompts() override {
    SetControlPromptsOverride(nullptr);
    EXPECT_TRUE(texts.empty() && okAnswers.empty()) << "scripted answers left over";
  }

  std::vector<std::string> asked;
  std::deque<wxString> texts;  // AskText answers; "\x18" cancels
  std::deque<bool> okAnswers;

  eAnswer AskYesNoCancel(wxWindow*, const wxString& caption, const wxString& text) override {
    Note(caption, text);
    return a_Cancel;
  }
  bool AskOkCancel(wxWindow*, const wxString& caption, const wxString& text) override {
    Note(caption, text);
    if (okAnswers.empty()) return false;
    const bool ok = okAnswers.front();
    okAnswers.pop_front();
    return ok;
  }
  void ShowMessage(wxWindow*, const wxString& caption, const wxString& text) override { Note(caption, text); }
  bool ChooseOpenFile(wxWindow*, const wxString&, const wxString&, const wxString&, const wxString&, wxString&,
                      int&) override {
    return false;
  }
  bool ChooseSaveFile(wxWindow*, const wxString&, const wxString&, const wxString&, wxString&, int&) override {
    return false;
  }
  bool ChooseFolder(wxWindow*, const wxString&, wxString&) override { return false; }
  int ChooseMergeDistance(wxWindow*) override { return 0; }
  std::unique_ptr<cLoadProgress> OpenProgress(wxWindow*, const wxString&) override { return nullptr; }
  bool AskText(wxWindow*, const wxString& caption, const wxString& prompt, wxString& text) override {
    Note(caption, prompt + " [" + text + "]");
    if (texts.empty() || texts.front() == "\x18") {
      if (!texts.empty()) texts.pop_front();
      return false;
    }
    text = texts.front();
    texts.pop_front();
    return true;
  }

 private:
  void Note(const wxString& caption, const wxString& text) { asked.push_back((caption + ": " + text).utf8_string()); }
};

inline std::int64_t& FrozenNowUs() {
  static std::int64_t now = 0;
  return now;
}
inline std::int64_t FrozenClock() { return FrozenNowUs(); }

class cControlWindowTest : public ::testing::Test {
 protected:
  // A clock that stands still keeps the running timer from ticking on its own; the tests tick by hand.
  cControlWindowTest() : frame(new wxFrame(nullptr, wxID_ANY, "controls", wxPoint(0, 0), wxSize(600, 400))) {
    cGlobalTimerHelper::SetClock(&FrozenClock);
    frame->Show();
  }
  ~cControlWindowTest() override {
    frame->DestroyChildren();
    frame->Destroy();
    cGlobalTimerHelper::SetClock(nullptr);
  }

  static void SlowTicks(int n) {
    for (int i = 0; i < n; ++i) cGlobalTimerHelper::Instance()->TickClients(false);
  }

  qvtest::cModalGuard guard;
  wxFrame* frame;
};

// A user's click on a check box: the state flips, then the library's event.
inline void ClickBox(wxCheckBox& box) {
  box.SetValue(!box.GetValue());
  wxCommandEvent event(wxEVT_CHECKBOX, box.GetId());
  event.SetEventObject(&box);
  event.SetInt(box.GetValue() ? 1 : 0);
  box.ProcessWindowEvent(event);
}

inline void ClickButton(wxButton& button) {
  wxCommandEvent event(wxEVT_BUTTON, button.GetId());
  event.SetEventObject(&button);
  button.ProcessWindowEvent(event);
}

}  // namespace qvtest
