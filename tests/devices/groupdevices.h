// Test models for the collection's group work: devices with the curve switches, common-flagged settings of
// their own, a clock capability to choose, and a log of the switch, clock and settings requests they get;
// a listener that notes the records of channel 2.
#pragma once
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/sync.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {

class GroupDevice : public TestDevice {
 public:
  // What the next device made by the factory can do about the clock.
  static inline bool nextCanDriveClock = false;

  GroupDevice(const cModelArguments& a) : TestDevice(a, 0), canDriveClock(nextCanDriveClock) {
    for (const char* name : {"S", "LC", "LCR", "IC", "ICR", "MAINCURVERUNN"}) AddSwitchSetting(name);
  }
  void SetSwitchSetting(const wxString& name, int value) override {
    calls.push_back("SetSwitchSetting " + name.utf8_string() + "=" + std::to_string(value));
  }
  void SetClockMaster(bool master) override { calls.push_back(std::string("SetClockMaster ") + (master ? "1" : "0")); }
  bool CanDriveClock() const override { return canDriveClock; }
  void RequestSettingsAgain() override { calls.push_back("RequestSettingsAgain"); }

  // A setting with the common flag (or without), defined as a model would.
  void Define(const char* name, int min, int max, int step, int value = NO_VALUE, bool common = true, int coarse = 1) {
    cVariableDefinition d;
    d.name = name;
    d.min = min;
    d.max = max;
    d.step = step;
    d.coarseFactor = coarse;
    d.internal = common;
    d.value = value;
    d.hasValue = value != NO_VALUE;
    AddVariable(d);
  }

  bool canDriveClock;
};

inline cDevice* MakeGroupDevice(const cModelArguments& a) { return new GroupDevice(a); }

// The records delivered on channel 2: "kind description|text".
class RecordListener : public cCommandProcessor {
 public:
  RecordListener() { Subscribe({ch_DataDelivery}, cc_None, false); }
  void OnDataDeliveryCommand(cDataDeliveryCommand* command) override {
    if (auto* sync = dynamic_cast<const cSync*>(command->Entry()))
      records.push_back(std::to_string(sync->GetTypeCode()) + " " + sync->GetDescription().utf8_string() + "|" +
                        sync->GetText().utf8_string());
  }
  std::vector<std::string> records;
};

// Type 1 builds group devices (clock flags kept), type 9 the logger of the shared fixture.
class GroupFixture : public DeviceFixture {
 protected:
  GroupFixture() {
    SetModelMakerOverride(1, &MakeGroupDevice);
    listener = std::make_unique<RecordListener>();
  }
  ~GroupFixture() override { GroupDevice::nextCanDriveClock = false; }

  GroupDevice& Real(int number, int port = 4) {
    auto* device = static_cast<GroupDevice*>(static_cast<cDevice*>(Create(number, 1, false, port)));
    EXPECT_NE(device, nullptr) << "device #" << number;
    device->calls.clear();
    return *device;
  }
  // Rebuilds the collection's group view after the test changed what its devices define.
  void Rebuild() {
    Change([&] { collection->RebuildAll(); });
  }
  // A switch as the instrument reports it.
  void Report(GroupDevice& device, const char* name, int value) {
    Change([&] { device.SetSwitchValue(name, value); });
  }
  std::vector<std::string> StatusLines() const { return recorder->Lines({ch_Status, ch_Devices}); }

  std::unique_ptr<RecordListener> listener;
};

// Collects what the code under test writes to the standard output while it lives, or until Lines() is asked.
class StdoutCapture {
 public:
  StdoutCapture() { testing::internal::CaptureStdout(); }
  ~StdoutCapture() { Text(); }
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    std::istringstream in(Text());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  const std::string& Text() {
    if (capturing) text = testing::internal::GetCapturedStdout();
    capturing = false;
    return text;
  }

  bool capturing = true;
  std::string text;
};

}  // namespace qvtest
