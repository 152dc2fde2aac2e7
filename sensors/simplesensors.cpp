/*
 * Builds the sensor modules that differ mainly in what they hand to cSensor: a kind number, the
 * owning device and, for kinds 5 and 6, a calibration variable. Three of them then append rows
 * from the tables here to their definitions.
 */
#include "sensors/simplesensors.h"

#include <iterator>

#include "devices/device.h"
#include "sensors/sensorfields.h"

namespace {

// clang-format off
const cSensorSettingRow kODSettings[] = {
  // name           min    max   step dec kind
  {"ODUNIT",         0,      1,   1,  0,  1},  // 0 transmission in percent, 1 logarithmic optical density
};
const cSensorSettingRow kPMSettings[] = {
  {"PMG",            1,     30,   1,  0,  1},
};
const cSensorSettingRow kParSettings[] = {
  {"FTPARCALIB",    50,  20000,   1,  1,  1},
  {"FTPAR2CALIB",   50,  20000,   1,  1,  1},
  {"FTPAR3CALIB",   50,  20000,   1,  1,  1},
  {"FTPAR4CALIB",   50,  20000,   1,  1,  1},
};
// clang-format on

}  // namespace

cODSensor::cODSensor(cDevice* device) : cSensor(5, std::string(), device, "ODCALIBRATE") {
  // std::size takes the count from the array, so a row added to the table reaches the definitions
  // without a change here.
  AddSensorSettings(definitions, kODSettings, std::size(kODSettings));
}

void cODSensor::SetFlag(int) { Device()->SendBusCommand("B88"); }

cPhSensor::cPhSensor(cDevice* device) : cSensor(6, std::string(), device, "PHCALIBRATE") {}

cSpectrometerSensor::cSpectrometerSensor(cDevice* device) : cSensor(7, std::string(), device, wxString()) {}

cPM::cPM(cDevice* device) : cSensor(8, std::string(), device, wxString()) {
  AddSensorSettings(definitions, kPMSettings, std::size(kPMSettings));
}

cFenroTovParSensor::cFenroTovParSensor(cDevice* device) : cSensor(9, std::string(), device, wxString()) {
  AddSensorSettings(definitions, kParSettings, std::size(kParSettings));
}

cIAuxSensor::cIAuxSensor(cDevice* device) : cSensor(10, std::string(), device, wxString()) {}

// 12 rather than 11, because MakeAttachedSensor gives kind 11 to cPorometer.
cIAuxBSensor::cIAuxBSensor(cDevice* device) : cSensor(12, std::string(), device, wxString()) {}
