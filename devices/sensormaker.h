// Where a fluorometer gets the sensor object of a kind it attaches. The sensor classes of each kind are the
// sensor subsystem's; until it installs its maker, a device attaches a plain sensor that knows only its kind.
#pragma once
#include <string>

class cDevice;
class cSensor;

using cSensorMaker = cSensor* (*)(int kind, cDevice* device);

// The installed maker's sensor, or a plain one; never null.
cSensor* MakeSensor(int kind, cDevice* device);
// Null restores the plain sensors.
void SetSensorMaker(cSensorMaker maker);
