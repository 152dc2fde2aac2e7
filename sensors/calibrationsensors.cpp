/*
 * Describes three calibration sensors by tables. Each constructor adds its setting rows to the
 * sensor's definitions, and each ParseCalibrationReply hands the reply and a field table to
 * ApplyCalibrationFields, together with the device. A variable is spelled alike in its setting row
 * and its field row.
 */
#include "sensors/calibrationsensors.h"

#include <iterator>

#include "core/valuetypeids.h"
#include "devices/device.h"
#include "sensors/sensorfields.h"

namespace {

// clang-format off
const cSensorSettingRow kPHSettings[] = {
  // name    min   max   step dec kind
  {"PHC1",    0,  1400,   1,  2, 10},
  {"PHC2",    0,  1400,   1,  2, 10},
};
// The first number is the field's character position in the reply: PHC1 starts at 0 and PHC2 at 4.
const cCalibrationField kPHFields[] = {
  {0, "PHC1", 0, false},
  {4, "PHC2", 0, false},
};

const cSensorSettingRow kAuxSettings[] = {
  {"AUXC1",   0, 10000,   1,  1, 50},
  {"AUXC2",   0, 10000,   1,  1, 50},
};
const cCalibrationField kAuxFields[] = {
  {0, "AUXC1", 0, false},
  {4, "AUXC2", 0, false},
};

// The columns are those headed in kPHSettings. PYPHCT is the one setting here whose range goes
// below zero.
const cSensorSettingRow kPyroSettings[] = {
  {"PYPHCT", -100,   500,   1,  1, 10},
  {"PYPHCP",    0,  2000,   1,  0, 10},
  {"PYPHCS",    0, 10000,   1,  2, 10},
  {"PYPHTS",    1,     4,   1,  0,  1},
  {"PYPHPS",    1,     2,   1,  0,  1},
};
// Characters 16-19 hold the optode's humidity field, which this probe does not have.
const cCalibrationField kPyroFields[] = {
  // at  variable  value type          tenths
  { 0,  nullptr,  vt_cPyPHPhaseshift, false},
  { 4,  "PYPHCT", 0,                  true},
  { 8,  "PYPHCP", 0,                  false},
  {12,  "PYPHCS", 0,                  false},
  {20,  "PYPHTS", 0,                  false},
  {24,  "PYPHPS", 0,                  false},
};
// clang-format on

}  // namespace

cPHSensor::cPHSensor(const std::string& idText, cDevice* device) : cSensor(1, idText, device, "PHSCALIB") {
  // std::size keeps the count in step with the table when a row is added or removed.
  AddSensorSettings(definitions, kPHSettings, std::size(kPHSettings));
}

void cPHSensor::ParseCalibrationReply(const std::string& data) {
  ApplyCalibrationFields(*Device(), data, kPHFields, std::size(kPHFields));
}

cPyroPHSensor::cPyroPHSensor(cDevice* device) : cSensor(2, std::string(), device, "PYPHCALIB") {
  AddSensorSettings(definitions, kPyroSettings, std::size(kPyroSettings));
}

// The field at 0 names a value type and no variable; the others name a variable and no value type.
// Device() is dereferenced, so the sensor needs its device when a reply arrives.
void cPyroPHSensor::ParseCalibrationReply(const std::string& data) {
  ApplyCalibrationFields(*Device(), data, kPyroFields, std::size(kPyroFields));
}

cAuxSensor::cAuxSensor(const std::string& idText, cDevice* device) : cSensor(3, idText, device, "AUXSCALIB") {
  AddSensorSettings(definitions, kAuxSettings, std::size(kAuxSettings));
}

void cAuxSensor::ParseCalibrationReply(const std::string& data) {
  ApplyCalibrationFields(*Device(), data, kAuxFields, std::size(kAuxFields));
}
