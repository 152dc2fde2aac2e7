// Test models for the device core: a device class that records what the core asks of it, makers for the
// factory's rows, and a fixture with its own router, variable store, name table and device collection.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/commandnametable.h"
#include "core/commandrouter.h"
#include "core/variablestore.h"
#include "devices/device.h"
#include "devices/devicemodels.h"
#include "devices/devices.h"
#include "tests/devices/support/busrecorder.h"

namespace qvtest {

// Hears what a fluorometer hears and logs the model operations that the core calls.
class TestDevice : public cDevice {
 public:
  TestDevice(const cModelArguments& a, int category)
      : cDevice(a.modelNumber, a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, a.spare,
                a.cwOmitted),
        arguments(a),
        category(category) {
    Subscribe({ch_Status, ch_Setting, ch_Devices, ch_OtherVars, ch_CCRequest, ch_CCProcess, ch_CCFinish}, cc_None,
              false);
  }

  int DeviceCategory() const override { return category; }
  wxString ModelName() const override { return "Test" + wxString::Format("%d", modelNumber); }
  void SetNumericSetting(const wxString& name, int value) override {
    calls.push_back("SetNumericSetting " + Assignment(name, value));
  }
  void ApplyStatusValue(const wxString& name, int value) override {
    calls.push_back("ApplyStatusValue " + Assignment(name, value));
  }
  void ScheduleCommentUpload() override { calls.push_back("ScheduleCommentUpload"); }
  void BuildSettingsList() override {
    cDevice::BuildSettingsList();
    calls.push_back("BuildSettingsList");
  }
  void Virtualize() override {
    cDevice::Virtualize();
    calls.push_back("Virtualize");
  }

  void AttachSensors(const std::vector<int>& codes) override {
    std::string call = "AttachSensors";
    for (int code : codes) call += " " + std::to_string(code);
    calls.push_back(call);
  }

  void AddChartResolution(int ms) { chartResolutions.push_back(ms); }
  void SetCwOmitted(bool omitted) { cwOmitted = omitted; }

  cModelArguments arguments;  // as the factory passed them
  std::vector<std::string> calls;

 private:
  static std::string Assignment(const wxString& name, int value) {
    return name.utf8_string() + "=" + (value == NO_VALUE ? std::string("-") : std::to_string(value));
  }
  int category;
};

template <int Category>
cDevice* MakeTestDevice(const cModelArguments& a) {
  return new TestDevice(a, Category);
}

// Like the weather station and the logger, whose constructors take no virtual flag: always built connected.
template <int Category>
cDevice* MakeConnectedTestDevice(const cModelArguments& a) {
  cModelArguments connected = a;
  connected.isVirtual = false;
  return new TestDevice(connected, Category);
}

// Lets a test give the collection common settings.
class TestCollection : public cDevices {
 public:
  void AddCommonSetting(const cVariableDefinition& definition) { commonSettings.Add(definition); }
};

// What must hold after every change of the collection: the number index maps exactly the devices of the
// array to their positions, one status value per status name, one flag per probe port.
inline void ExpectCollectionInvariants(const cDevices& devices) {
  EXPECT_EQ(devices.NumberIndex().size(), size_t(devices.Count())) << "number index against the array";
  for (int i = 0; i < devices.Count(); ++i) {
    int number = devices.At(i)->DeviceNumber();
    EXPECT_EQ(devices.DeviceIndex(number), i) << "device #" << number;
    EXPECT_EQ(devices.FindDevice(number), devices.At(i)) << "device #" << number;
  }
  EXPECT_EQ(devices.StatusNames().size(), devices.StatusValues().size()) << "status names against values";
  EXPECT_EQ(devices.ProbePorts().size(), devices.ProbePortFlags().size()) << "probe ports against flags";
  EXPECT_GE(devices.CurrentIndex(), -1);
  EXPECT_LT(devices.CurrentIndex(), devices.Count());
}

// Every case starts with an empty bus, store and name table, a collection, test models for a few rows and a
// recorder on every channel.
class DeviceFixture : public ::testing::Test {
 protected:
  DeviceFixture() {
    SetVariableStoreOverride(&store);
    SetCommandRouterOverride(&router);
    table = std::make_unique<cCommandNameTable>();
    SetCommandNameTableOverride(table.get());
    SetModelMakerOverride(1, &MakeTestDevice<0>);            // standard arguments, CW omitted after a first logger
    SetModelMakerOverride(3, &MakeTestDevice<0>);            // clears the clock flag
    SetModelMakerOverride(9, &MakeConnectedTestDevice<2>);   // the logger, only at number 0
    SetModelMakerOverride(12, &MakeTestDevice<1>);           // a sensor module
    SetModelMakerOverride(14, &MakeConnectedTestDevice<3>);  // the weather station
    SetModelMakerOverride(19, &MakeTestDevice<0>);           // classic
    SetModelMakerOverride(26, &MakeTestDevice<0>);           // firmware 0x87 and up
    SetModelMakerOverride(28, &MakeTestDevice<0>);           // firmware 0x88 and up
    SetModelMakerOverride(30, &MakeTestDevice<0>);           // a based row that stores 29
    SetModelMakerOverride(32, &MakeTestDevice<5>);           // the user device
    collection = std::make_unique<TestCollection>();
    collection->SetUserNotifier([this](const wxString& caption, const wxString& text) {
      notices.push_back((caption + ": " + text).utf8_string());
    });
    recorder = std::make_unique<BusRecorder>();
  }
  ~DeviceFixture() override {
    recorder.reset();
    collection.reset();
    ClearModelMakerOverrides();
    SetCommandNameTableOverride(nullptr);
    SetCommandRouterOverride(nullptr);
    SetVariableStoreOverride(nullptr);
  }

  // Creates through the factory, inside a dispatch, and checks the collection afterwards.
  TestDevice* Create(int number, int type, bool isVirtual, int port = 4, int firmware = 0x90,
                     const wxString& comment = "") {
    cDevice* device = nullptr;
    recorder->Run([&] { device = collection->CreateDevice(port, number, type, firmware, isVirtual, comment, 0); });
    ExpectCollectionInvariants(*collection);
    // Models of other test files share the factory: only a TestDevice comes back as one.
    return dynamic_cast<TestDevice*>(device);
  }
  // Runs a change of the collection inside a dispatch and checks the collection afterwards.
  void Change(const std::function<void()>& action) {
    recorder->Run(action);
    ExpectCollectionInvariants(*collection);
  }
  // The instrument of the device stops answering: the device posts the loss about itself.
  void Lose(cDevice* device) {
    recorder->Post(std::make_unique<cDeviceCommand>("VirtualizeChannel", device));
    ExpectCollectionInvariants(*collection);
  }
  // A connected device of type 3 that is not the current channel.
  TestDevice& Connected(int number) {
    TestDevice* device = Create(number, 3, true, -1);
    device->BuildSettingsList();
    device->calls.clear();
    return *device;
  }
  void MakeCurrent(int number) { router.SetCurrentChannel(number, nullptr); }

  cVariableStore store;
  cCommandRouter router;
  std::unique_ptr<cCommandNameTable> table;
  std::unique_ptr<TestCollection> collection;
  std::unique_ptr<BusRecorder> recorder;
  std::vector<std::string> notices;
};

}  // namespace qvtest
