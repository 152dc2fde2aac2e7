/*
 * Gives the device core two function pointers, one that builds the device of model 32 and one that
 * turns a sensor kind into a new sensor object.
 */
#include "sensors/sensormodels.h"

#include "devices/devicemodels.h"
#include "devices/sensormaker.h"
#include "sensors/calibrationsensors.h"
#include "sensors/leafclip.h"
#include "sensors/oxysensor.h"
#include "sensors/porometer.h"
#include "sensors/simplesensors.h"
#include "sensors/userdevice.h"

void RegisterSensorModels() {
  // 32 repeats kUserModel of userdevice.cpp, which is local to that file, so both must change
  // together.
  RegisterModelMaker(32, &MakeUserDevice);
  SetSensorMaker(&MakeAttachedSensor);
}

cSensor* MakeAttachedSensor(int kind, cDevice* device) {
  // Kinds 5 to 10 and 12 must match the number that the class's own constructor passes to cSensor.
  switch (kind) {
    case 0: return new cOxySensor("01", device);
    case 1: return new cPHSensor("02", device);
    case 2: return new cPyroPHSensor(device);
    case 3: return new cAuxSensor("03", device);
    case 4: return new cLeafclip("02", device);
    case 5: return new cODSensor(device);
    case 6: return new cPhSensor(device);
    case 7: return new cSpectrometerSensor(device);
    case 8: return new cPM(device);
    case 9: return new cFenroTovParSensor(device);
    case 10: return new cIAuxSensor(device);
    case 11: return new cPorometer(device);
    case 12: return new cIAuxBSensor(device);
    default: return nullptr;
  }
}
