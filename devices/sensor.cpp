/*
 * Hands a probe's variables to its owning device and turns an error-flag byte into status values
 * and warnings. The caller keeps the last known state of each bit in stored, so the warnings
 * follow changes rather than levels.
 */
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

void cSensor::ReportErrorFlags(unsigned char flags, const wxString& presenceName, int presenceValue,
                               const cErrorBit* bits, bool* stored, int count) {
  device->SetStatusValue(presenceName, presenceValue, true, false, device->DeviceNumber());
  for (int i = 0; i < count; ++i) {
    // Flags 0x05 with bit 2 shift to 1 and give true; a second 0x05 then matches stored and is
    // skipped.
    bool set = (flags >> bits[i].bit) & 1;
    if (set == stored[i]) continue;
    stored[i] = set;
    device->SetStatusValue(bits[i].statusName, set ? 1 : 0, true, false, device->DeviceNumber());
    SendWarning(device->ModelName() + (set ? bits[i].setText : bits[i].clearText), set ? 2 : 0, false);
  }
}
