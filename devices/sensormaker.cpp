/*
 * Picks between an installed maker function and a built-in sensor without variables, which also
 * steps in when the maker returns null for a kind.
 */
#include "devices/sensormaker.h"

#include "devices/sensor.h"

namespace {

class cPlainSensor : public cSensor {
 public:
  cPlainSensor(int kind, cDevice* device) : cSensor(kind, std::string(), device, wxString()) {}
  void SetFlag(int) override {}
};

cSensorMaker theMaker = nullptr;

}  // namespace

cSensor* MakeSensor(int kind, cDevice* device) {
  if (theMaker)
    if (cSensor* sensor = theMaker(kind, device)) return sensor;
  return new cPlainSensor(kind, device);
}

void SetSensorMaker(cSensorMaker maker) { theMaker = maker; }
