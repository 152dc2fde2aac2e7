// What the window tests of the settings panels share: devices of a real collection whose keys, category and
// attached sensors come from a profile table, a stand-in for the device side of the status traffic, a
// shown frame with its clock stopped, scripted confirmations and a close request of the window system.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include "comm/comproc.h"
#include "core/globaltimer.h"
#include "core/guitexts.h"
#include "core/varcommand.h"
#include "devices/sensor.h"
#include "tests/devices/support/testdevices.h"
#include "tests/support/testsupport.h"
#include "tests/ui/support/controltest.h"

namespace qvtest {

// What one test model knows.
struct DeviceProfile {
  int category = 0;
  std::vector<const char*> settings;  // its settings list
  std::vector<const char*> status;    // its status variables
  std::vector<const char*> pseudo;    // the names its own name test accepts
  std::vector<int> sensors;           // kinds of the attached sensors
};

// An attached sensor of a kind, with the calibration variable that kind has.
class ProfileSensor : public cSensor {
 public:
  ProfileSensor(int kind, cDevice* device) : cSensor(kind, std::to_string(kind), device, CalibrationOf(kind)) {}
  void SetFlag(int value) override { flags.push_back(value); }
  static wxString CalibrationOf(int kind) {
    switch (kind) {
      case 0: return "OXYSCALIB";
      case 1: return "PHSCALIB";
      case 2: return "PYPHCALIB";
      case 3: return "AUXSCALIB";
      case 5: return "ODCALIBRATE";
      default: return wxString();
    }
  }
  std::vector<int> flags;
};

class ProfileDevice : public cDevice {
 public:
  ProfileDevice(const cModelArguments& a, const DeviceProfile& profile)
      : cDevice(a.modelNumber, a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, a.spare,
                a.cwOmitted),
        profile(profile) {
    Subscribe({ch_Status, ch_Setting, ch_Devices, ch_OtherVars, ch_CCRequest, ch_CCProcess, ch_CCFinish}, cc_None,
              false);
    for (const char* name : profile.settings) {
      cVariableDefinition definition;
      definition.name = name;
      definition.max = 1000;
      AddVariable(definition);
    }
    for (const char* name : profile.status) AddStatusVariable(name, true);
    for (int kind : profile.sensors) Sensors().Add(new ProfileSensor(kind, this), std::to_string(kind));
  }
  int DeviceCategory() const override { return profile.category; }
  wxString ModelName() const override { return "Profile"; }
  bool HasDeviceVariable(const wxString& name) const override {
    for (const char* pseudo : profile.pseudo)
      if (name == pseudo) return true;
    return false;
  }
  void AttachLater(int kind) { Sensors().Add(new ProfileSensor(kind, this), std::to_string(kind)); }

 private:
  DeviceProfile profile;
};

inline const DeviceProfile*& PendingProfile() {
  static const DeviceProfile* pending = nullptr;
  return pending;
}

inline cDevice* MakeProfileDevice(const cModelArguments& a) {
  static const DeviceProfile empty;
  return new ProfileDevice(a, PendingProfile() ? *PendingProfile() : empty);
}

// The device side of the status traffic: reports for the current device, as an instrument would.
class FakeStatusDevice : public cCommandProcessor {
 public:
  void Report(const wxString& name, int value, int channel = ch_Status) {
    PostCommand(std::make_unique<cVarCommand>(channel, name, value, -1));
  }
  void ReportText(const wxString& name, const wxString& text, int device, int channel = ch_OtherVars) {
    PostCommand(std::make_unique<cVarCommand>(channel, name, text, device));
  }
  wxString GetProcessorName() const override { return "FakeStatusDevice"; }
};

class SettingsWindowTest : public DeviceFixture {
 protected:
  SettingsWindowTest() : frame(new wxFrame(nullptr, wxID_ANY, "settings", wxPoint(0, 0), wxSize(1200, 900))) {
    cGlobalTimerHelper::SetClock(&FrozenClock);
    InitGuiTexts();
    wxTheApp->SetTopWindow(frame);
    frame->Show();
    Yield();
  }
  ~SettingsWindowTest() override {
    for (wxWindow* window : wxTopLevelWindows)
      if (window != frame) window->Destroy();
    frame->DestroyChildren();
    frame->Destroy();
    wxTheApp->SetTopWindow(nullptr);
    Yield();
    cGlobalTimerHelper::SetClock(nullptr);
    // The slow ticks of a test reach the collection's probe, which makes the scheduler on first use.
    DestroyComProc();
  }

  // A connected device whose keys and sensors come from the profile.
  ProfileDevice& AddDevice(int number, const DeviceProfile& profile) {
    SetModelMakerOverride(3, &MakeProfileDevice);
    PendingProfile() = &profile;
    cDevice* device = nullptr;
    recorder->Run([&] { device = collection->CreateDevice(4, number, 3, 0x90, false, "", 0); });
    PendingProfile() = nullptr;
    auto* made = dynamic_cast<ProfileDevice*>(device);
    EXPECT_NE(made, nullptr) << "device #" << number;
    return *made;
  }
  // The top-level windows other than the test frame.
  static std::vector<wxTopLevelWindow*> OtherTopLevels(const wxWindow* besides) {
    std::vector<wxTopLevelWindow*> found;
    for (wxWindow* window : wxTopLevelWindows)
      if (window != besides && !window->IsBeingDeleted()) found.push_back(dynamic_cast<wxTopLevelWindow*>(window));
    return found;
  }
  static void Yield() {
    for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
  }
  // The window system's close request for the window with that title, as a window manager sends it.
  static void CloseThroughWindowSystem(const wxString& title) {
    wxTheApp->Yield(true);
    const std::string command = std::string("/usr/bin/python3 ") + QV_TEST_SOURCE_DIR + "/support/wm_close.py '" +
                                title.utf8_string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const qvtest::Deadline settled(500); !settled.Passed();) {
      wxMilliSleep(10);
      wxTheApp->Yield(true);
    }
  }
  static void SlowTicks(int n) {
    for (int i = 0; i < n; ++i) cGlobalTimerHelper::Instance()->TickClients(false);
  }

  cModalGuard guard;
  wxFrame* frame;
  FakeStatusDevice device;
};

}  // namespace qvtest
