// The sensors of a device: the look-ups keep the first sensor per key, the id list is ordered, registering
// brings the sensor's variables to its device once, and the list owns its sensors.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/varcommand.h"
#include "devices/sensor.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {
namespace sensorlist_test {

// Counts its living instances so that the tests can see who deletes a sensor. Each one carries a
// definition and a status name formed from its kind, such as SENS4 and SERR4. The counter is
// shared by all tests, so a sensor left over from one would upset the next.
class TestSensor : public cSensor {
 public:
  TestSensor(int kind, const std::string& id, cDevice* device, const wxString& calibration)
      : cSensor(kind, id, device, calibration) {
    ++alive;
    cVariableDefinition definition;
    definition.name = "SENS" + wxString::Format("%d", kind);
    definition.max = 100;
    definitions.Add(definition);
    statusNames.Add("SERR" + wxString::Format("%d", kind));
  }
  ~TestSensor() override { --alive; }
  // Keeps every value besides setting the flag, so a call too many shows up in the list.
  void SetFlag(int value) override {
    requestFlag = value != 0;
    flags.push_back(value);
  }

  std::vector<int> flags;
  static inline int alive = 0;
};

class SensorListTest : public DeviceFixture {};

TEST_F(SensorListTest, LookUpsKeepTheFirstSensorPerKey) {
  TestDevice& device = Connected(5);
  cSensorList list;
  auto* oxygen = new TestSensor(0, "01", &device, "OXYSCALIB");
  auto* ph = new TestSensor(1, "02", &device, "PHSCALIB");
  auto* second = new TestSensor(0, "03", &device, "OXYSCALIB");
  auto* pyro = new TestSensor(2, "", &device, "");
  // Added out of id order, and with two clashes: second repeats the kind and calibration variable
  // of oxygen, and its key "02" is already taken by ph.
  list.Add(ph, "02");
  list.Add(oxygen, "01");
  list.Add(second, "02");
  list.Add(pyro, "31");
  // The clashing sensor still counts, although no look-up by key returns it.
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.FindByKind(0), oxygen);
  EXPECT_EQ(list.FindByKind(7), nullptr);
  EXPECT_EQ(list.FindById("02"), ph);
  EXPECT_EQ(list.FindById("03"), nullptr) << "the key is the id given to Add";
  EXPECT_EQ(list.FindById("31"), pyro);
  EXPECT_EQ(list.FindByCalibrationVariable("OXYSCALIB"), oxygen);
  // pyro has an empty calibration variable, yet an empty name must not find it.
  EXPECT_EQ(list.FindByCalibrationVariable(""), nullptr);
  std::vector<std::string> ids;
  for (const auto& [id, sensor] : list.ListById()) ids.push_back(id);
  // Sorted by key, not by order of adding, with one entry for the doubled "02".
  EXPECT_EQ(ids, (std::vector<std::string>{"01", "02", "31"}));

  EXPECT_EQ(TestSensor::alive, 4);
  // Clear has to delete all four, including the one that the look-ups hide.
  list.Clear();
  EXPECT_EQ(TestSensor::alive, 0);
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(list.FindByKind(0), nullptr);
}

TEST_F(SensorListTest, RegisteringBringsTheVariablesOnce) {
  TestDevice& device = Connected(5);
  device.Sensors().Add(new TestSensor(4, "02", &device, "LCCALIB"), "02");
  EXPECT_TRUE(device.HasSensorModules());
  EXPECT_TRUE(device.HasSensorOfKind(4));
  EXPECT_TRUE(collection->DeviceQuery(5, 4));
  EXPECT_FALSE(collection->DeviceQuery(5, 0));
  device.BuildSettingsList();
  // Gives the status a value other than -1, so that the second build's reset can be seen; the
  // definition count below shows that it adds no duplicate.
  device.SetStatusValue("SERR4", 1, true, false, 5);
  device.BuildSettingsList();
  EXPECT_EQ(device.Definitions().GetCount(), 1);
  EXPECT_EQ(device.Definitions()[0].name, "SENS4");
  EXPECT_EQ(device.StatusValue("SERR4"), -1) << "registering again resets the status value";
}

TEST_F(SensorListTest, CalibrationVariableReachesItsSensor) {
  TestDevice& device = Connected(5);
  auto* sensor = new TestSensor(0, "01", &device, "OXYSCALIB");
  device.Sensors().Add(sensor, "01");
  // With the collection off the bus, a handled flag cannot come from it.
  collection->Unsubscribe();
  // Needed before the posts, and after the device exists: the watcher has to sit behind the device
  // to see the flag it leaves. Without a watcher Post returns false.
  recorder->WatchHandled();
  EXPECT_TRUE(recorder->Post(std::make_unique<cVarCommand>(ch_Status, "OXYSCALIB", 1, 5)));
  EXPECT_TRUE(sensor->RequestFlag());
  // Addressed to device 6 while the sensor belongs to 5: it stays unhandled, and its 0 must not
  // appear among the flags.
  EXPECT_FALSE(recorder->Post(std::make_unique<cVarCommand>(ch_Status, "OXYSCALIB", 0, 6)));
  EXPECT_EQ(sensor->flags, std::vector<int>{1});
}

TEST_F(SensorListTest, DeviceDeletesItsSensors) {
  {
    // Built on the stack, outside the collection, so the closing brace runs the destructor that
    // has to delete both sensors, including the one added with an empty key.
    cModelArguments arguments{3, 0, true, -1, 9, "", 0, false};
    TestDevice device(arguments, 0);
    device.Sensors().Add(new TestSensor(0, "01", &device, ""), "01");
    device.Sensors().Add(new TestSensor(6, "", &device, "PHCALIBRATE"), "");
    EXPECT_EQ(TestSensor::alive, 2);
  }
  EXPECT_EQ(TestSensor::alive, 0);
}

}  // namespace sensorlist_test
}  // namespace qvtest
