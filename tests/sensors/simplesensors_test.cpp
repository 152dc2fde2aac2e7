// The porometer and the simple sensor modules on their owning device: their settings cut to the step and
// clamped, the calibration variables that end at the sensor, the OD sensor's 100 % calibration command, and
// the kinds the device refuses to attach twice.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/sensor.h"
#include "tests/sensors/support/sensorowner.h"

namespace qvtest {
namespace simplesensors_test {

struct SettingCase {
  int kind;
  const char* name;
  int requested;
  int stored;
};

// clang-format off
const SettingCase kSettingCases[] = {
  {11, "PORO_FLOW_SP",            130, 120},
  {11, "PORO_FLOW_SP",             30,  40},
  {11, "PORO_STABILITY_TIMEOUT",  305, 300},
  {11, "PORO_LEAFAREA",            80,  79},
  {9,  "FTPARCALIB",              200, 200},
  {9,  "FTPARCALIB",               40,  50},
  {9,  "FTPAR4CALIB",           20001, 20000},
  {8,  "PMG",                      31,  30},
  {8,  "PMG",                       0,   1},
  {5,  "ODUNIT",                    2,   1},
};
// clang-format on

class SimpleSensorTest : public SensorFixture {
 protected:
  SensorOwner& OwnerWith(int number, std::initializer_list<int> kinds) {
    SensorOwner& owner = Owner(number);
    for (int kind : kinds) {
      cSensor* sensor = MakeAttachedSensor(kind, &owner);
      owner.Sensors().Add(sensor, sensor->IdText());
      sensor->RegisterVariables();
    }
    owner.calls.clear();
    return owner;
  }
  // A status-channel variable addressed to the device; whether some handler took it.
  bool PostStatus(const wxString& name, int value, int device) {
    recorder->Clear();
    return recorder->Post(std::make_unique<cVarCommand>(ch_Status, name, value, device));
  }
};

TEST_F(SimpleSensorTest, SettingsAreCutToTheStepAndClamped) {
  int number = 10;
  for (const SettingCase& c : kSettingCases) {
    SensorOwner& owner = OwnerWith(number++, {c.kind});
    owner.SetVariable(c.name, c.requested, true, false);
    EXPECT_EQ(owner.VariableValue(c.name), c.stored) << c.name << " " << c.requested;
  }
}

TEST_F(SimpleSensorTest, OdCalibrationSendsItsCommandWhateverTheValue) {
  recorder->WatchHandled();
  SensorOwner& owner = OwnerWith(5, {5});
  EXPECT_TRUE(PostStatus("ODCALIBRATE", 1, 5));
  EXPECT_TRUE(PostStatus("ODCALIBRATE", 0, 5));
  EXPECT_EQ(owner.busCommands, (std::vector<std::string>{"B88", "B88"}));
  EXPECT_FALSE(owner.Sensors().FindByKind(5)->RequestFlag()) << "no request flag: nothing is polled";
  EXPECT_TRUE(recorder->Lines({ch_Status}).empty());

  SensorOwner& plain = OwnerWith(6, {});
  plain.AddStatusVariable("ODCALIBRATE", false);
  EXPECT_TRUE(PostStatus("ODCALIBRATE", 1, 6));
  EXPECT_TRUE(plain.busCommands.empty()) << "without an OD sensor nothing goes to the instrument";
  EXPECT_EQ(plain.StatusValue("ODCALIBRATE"), 1) << "an ordinary status value";
  EXPECT_EQ(plain.calls, (std::vector<std::string>{"ApplyStatusValue ODCALIBRATE=1"}));
}

TEST_F(SimpleSensorTest, CalibrationVariablesWithoutEffectEndAtTheSensor) {
  recorder->WatchHandled();
  SensorOwner& owner = OwnerWith(7, {6, 11});
  // Were they status values of the device, the model would hear of them.
  owner.AddStatusVariable("PHCALIBRATE", false);
  owner.AddStatusVariable("POROCALIBRATE", false);
  for (const char* name : {"PHCALIBRATE", "POROCALIBRATE"}) {
    EXPECT_TRUE(PostStatus(name, 1, 7)) << name;
    EXPECT_EQ(owner.StatusValue(name), -1) << name;
    EXPECT_TRUE(recorder->Lines({ch_Status}).empty()) << name << " reaches no other handler";
  }
  EXPECT_TRUE(owner.calls.empty());
  EXPECT_TRUE(owner.busCommands.empty());
  for (int kind : {6, 11}) EXPECT_FALSE(owner.Sensors().FindByKind(kind)->RequestFlag()) << kind;
}

TEST_F(SimpleSensorTest, KindsWithoutCalibrationVariableAreNotReachedByOne) {
  SensorOwner& owner = OwnerWith(8, {7, 8, 9, 10, 12});
  for (int kind : {7, 8, 9, 10, 12}) EXPECT_TRUE(owner.Sensors().FindByKind(kind)->CalibrationVariable().empty());
  EXPECT_EQ(owner.Sensors().FindByCalibrationVariable(""), nullptr);
}

}  // namespace simplesensors_test
}  // namespace qvtest
