// The probes whose calibration settings the owning fluorometer reads back and nothing else: the pH electrode
// (kind 1, id "02"), the pyro-pH sensor (kind 2, attached under "31") and the auxiliary analog input (kind 3,
// id "03"). Not to be confused with the pH module of the sensor bus, cPhSensor (simplesensors.h).
#pragma once
#include "devices/sensor.h"

// "PHC1", "PHC2": two calibration pH values, read back as two fields.
class cPHSensor : public cSensor {
 public:
  cPHSensor(const std::string& idText, cDevice* device);
  void SetFlag(int value) override { requestFlag = value != 0; }
  void ParseCalibrationReply(const std::string& data) override;
};

// The oxygen optode's layout without humidity: phase shift, temperature, pressure, salinity, two sources.
class cPyroPHSensor : public cSensor {
 public:
  explicit cPyroPHSensor(cDevice* device);
  void SetFlag(int value) override { requestFlag = value != 0; }
  void ParseCalibrationReply(const std::string& data) override;
};

// "AUXC1", "AUXC2": two calibration values, read back as two fields.
class cAuxSensor : public cSensor {
 public:
  cAuxSensor(const std::string& idText, cDevice* device);
  void SetFlag(int value) override { requestFlag = value != 0; }
  void ParseCalibrationReply(const std::string& data) override;
};
