// The program's event filter: Ctrl+S and Ctrl+B typed through the window system post their variable from the
// top window, other keys and other top windows post nothing; the wheel reaches only the current receiver.
#include "app/eventfilter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "core/commandprocessor.h"
#include "core/wheelreceiver.h"
#include "tests/devices/support/busrecorder.h"
#include "tests/devices/support/testdevices.h"
#include "tests/support/testsupport.h"

namespace eventfilter_guitest {

class cSenderFrame : public wxFrame, public cCommandProcessor {
 public:
  cSenderFrame() : wxFrame(nullptr, wxID_ANY, "top") {
    field = new wxTextCtrl(this, wxID_ANY);
    field->Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent&) { ++ownWheels; });
  }
  wxString GetProcessorName() const override { return "TopWindow"; }
  wxTextCtrl* field;
  int ownWheels = 0;
};

class cWheelTaker : public cMouseWheelEventReceiver {
 public:
  void OnMouseWheel(wxMouseEvent& event) override { rotations.push_back(event.GetWheelRotation()); }
  std::vector<int> rotations;
};

class EventFilterTest : public qvtest::DeviceFixture {
 protected:
  EventFilterTest() : frame(new cSenderFrame) {
    wxEvtHandler::AddFilter(&filter);
    frame->Show();
    wxTheApp->SetTopWindow(frame);
    frame->Raise();
    frame->field->SetFocus();
    Settle();
  }
  ~EventFilterTest() override {
    wxEvtHandler::RemoveFilter(&filter);
    frame->Destroy();
    Settle();
  }
  static void Settle() {
    for (const qvtest::Deadline settled(100); !settled.Passed();) {
      wxTheApp->Yield(true);
      wxMilliSleep(5);
    }
  }
  void Type(int key, int modifiers) {
    wxUIActionSimulator sim;
    sim.Char(key, modifiers);
    Settle();
  }
  cShellEventFilter filter;
  cSenderFrame* frame;
};

// Typed keys go to whichever window has the focus on the display, so this test runs on a display of its own
// (ctest app.event_filter_keys) and is skipped on the one the window tests share.
TEST_F(EventFilterTest, ShortcutsPostFromTheTopWindow) {
  if (!std::getenv("QV_OWN_DISPLAY")) GTEST_SKIP() << "runs on its own display as app.event_filter_keys";
  Type('s', wxMOD_CONTROL);
  Type('b', wxMOD_CONTROL);
  Type('x', wxMOD_CONTROL);
  Type('s', wxMOD_NONE);
  EXPECT_EQ(recorder->Lines({10}), (std::vector<std::string>{"10 S=1 @-1", "10 BatchRunning=1 @-1"}));
  EXPECT_EQ(frame->field->GetValue(), "s") << "a plain key reaches the window";
}

TEST_F(EventFilterTest, NoShortcutWhenTheTopWindowIsNoSender) {
  auto* plain = new wxFrame(nullptr, wxID_ANY, "plain");
  plain->Show();
  wxTheApp->SetTopWindow(plain);
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = 'S';
  key.m_controlDown = true;
  EXPECT_EQ(FilterShellEvent(key), wxEventFilter::Event_Skip);
  EXPECT_TRUE(recorder->Lines({10}).empty());
  wxTheApp->SetTopWindow(frame);
  plain->Destroy();
}

TEST_F(EventFilterTest, WheelGoesOnlyToTheCurrentReceiver) {
  cWheelTaker taker;
  auto turn = [this](int rotation) {
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = rotation;
    wheel.SetEventObject(frame->field);
    frame->field->GetEventHandler()->ProcessEvent(wheel);
  };
  turn(120);
  EXPECT_TRUE(taker.rotations.empty());
  EXPECT_EQ(frame->ownWheels, 0) << "without a receiver the wheel is dropped";
  taker.SetWheelReceiver();
  turn(-120);
  EXPECT_EQ(taker.rotations, std::vector<int>{-120});
  EXPECT_EQ(frame->ownWheels, 0);
  taker.ReleaseWheelReceiver();
}

}  // namespace eventfilter_guitest
