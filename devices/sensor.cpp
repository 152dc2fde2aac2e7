#include "devices/sensor.h"

#include "devices/device.h"

cSensor::cSensor(int kind, const std::string& idText, cDevice* device, const wxString& calibrationVariable)
    : kind(kind), idText(idText), device(device), calibrationVariable(calibrationVariable) {}

void cSensor::CheckErrorFlags(unsigned char) {}

void cSensor::ParseCalibrationReply(const std::string&) {}

void cSensor::RegisterVariables() {
  for (int i = 0; i < definitions.GetCount(); ++i) device->AddVariable(definitions[i]);
  for (const wxString& name : statusNames) device->AddStatusVariable(name, false);
}
