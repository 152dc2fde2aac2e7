// The device that owns the sensors under test: a connected test model of the device core that also notes the
// bus commands a sensor sends through it, in a fixture whose factory has this folder's classes registered.
#pragma once
#include <string>
#include <vector>

#include "devices/sensormaker.h"
#include "sensors/sensormodels.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {

class SensorOwner : public TestDevice {
 public:
  explicit SensorOwner(const cModelArguments& a) : TestDevice(a, 0) {}
  wxString ModelName() const override { return "Owner-TOV"; }
  void SendBusCommand(const wxString& command) override { busCommands.push_back(command.utf8_string()); }
  std::vector<std::string> busCommands;
};

inline cDevice* MakeSensorOwner(const cModelArguments& a) { return new SensorOwner(a); }

class SensorFixture : public DeviceFixture {
 protected:
  SensorFixture() {
    RegisterSensorModels();
    SetModelMakerOverride(3, &MakeSensorOwner);
    SetModelMakerOverride(32, nullptr);  // the user device of this folder, not the core's test model
  }
  ~SensorFixture() override { SetSensorMaker(nullptr); }

  // A connected owner that is not the current channel.
  SensorOwner& Owner(int number) { return static_cast<SensorOwner&>(Connected(number)); }
  // Attaches the sensor as the model constructors do, under its own id, and registers it.
  template <class Sensor>
  Sensor& Attach(SensorOwner& owner, Sensor* sensor) {
    owner.Sensors().Add(sensor, sensor->IdText());
    sensor->RegisterVariables();
    return *sensor;
  }
};

}  // namespace qvtest
