// The sensor modules that bring at most a few settings: their values come in the owning device's own answers
// under value types the device adds on attaching them. Only the OD sensor acts on its calibration variable.
#pragma once
#include "devices/sensor.h"

// Optical density (kind 5): "ODUNIT"; "ODCALIBRATE", whatever its value, starts the 100 % calibration.
class cODSensor : public cSensor {
 public:
  explicit cODSensor(cDevice* device);
  // Sends "B88" to the instrument.
  void SetFlag(int value) override;
};

// The pH module of the sensor bus (kind 6); "PHCALIBRATE" finds it and ends there. Not cPHSensor.
class cPhSensor : public cSensor {
 public:
  explicit cPhSensor(cDevice* device);
  void SetFlag(int) override {}
};

// Kind 7.
class cSpectrometerSensor : public cSensor {
 public:
  explicit cSpectrometerSensor(cDevice* device);
  void SetFlag(int) override {}
};

// The photomultiplier (kind 8): its gain "PMG".
class cPM : public cSensor {
 public:
  explicit cPM(cDevice* device);
  void SetFlag(int) override {}
};

// The external PAR sensors (kind 9): four calibration values.
class cFenroTovParSensor : public cSensor {
 public:
  explicit cFenroTovParSensor(cDevice* device);
  void SetFlag(int) override {}
};

// Four auxiliary inputs (kind 10).
class cIAuxSensor : public cSensor {
 public:
  explicit cIAuxSensor(cDevice* device);
  void SetFlag(int) override {}
};

// Twelve auxiliary inputs (kind 12).
class cIAuxBSensor : public cSensor {
 public:
  explicit cIAuxBSensor(cDevice* device);
  void SetFlag(int) override {}
};
