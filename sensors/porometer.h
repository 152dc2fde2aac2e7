// The porometer head (kind 11): its settings and the pump and flush switches. Its measurements come in the
// owning device's own answers; "POROCALIBRATE" finds it and ends there.
#pragma once
#include "devices/sensor.h"

class cPorometer : public cSensor {
 public:
  explicit cPorometer(cDevice* device);
  void SetFlag(int) override {}
};
