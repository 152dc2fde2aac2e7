/*
 * Gives the data-file readers their view of the device collection. The queries pass straight
 * through to cDevices, CreateVirtualDevice adds a device under a number the caller supplies, and
 * the two AddSensor calls work on a device that is already in the collection.
 */
#include "app/devicesforload.h"

#include "devices/device.h"
#include "devices/devices.h"
#include "devices/tov.h"

bool cDevicesForLoad::Exists(int deviceNumber) const { return devices.DeviceIndex(deviceNumber) >= 0; }

bool cDevicesForLoad::IsVirtual(int deviceNumber) const { return devices.IsVirtualDevice(deviceNumber); }

int cDevicesForLoad::ModelNumberOf(int deviceNumber) const { return devices.ModelNumberOf(deviceNumber); }

bool cDevicesForLoad::IsTovDevice(int deviceNumber) const { return devices.IsTovDevice(deviceNumber); }

bool cDevicesForLoad::IsFileDownloadModel(int deviceNumber) const { return devices.IsFileDownloadModel(deviceNumber); }

std::vector<int> cDevicesForLoad::DeviceNumbers() const { return devices.DeviceNumbers(); }

bool cDevicesForLoad::CreateVirtualDevice(int deviceNumber, int deviceType, int variant, const wxString& comment,
                                          const wxString& serial, wxString& modelName) {
  cDevice* device = devices.CreateDevice(-1, deviceNumber, deviceType, variant, true, comment, 0);
  if (!device) return false;
  // An empty serial leaves the new device with the number it was created with.
  if (!serial.empty()) device->SetSerialNumber(serial);
  modelName = device->ModelName();
  return true;
}

void cDevicesForLoad::AttachSensorsFromMap(const std::map<int, std::vector<int>>& valueTypes) {
  devices.AttachSensorsFromMap(valueTypes);
}

void cDevicesForLoad::AddSensor(int deviceNumber, int kind) {
  // The cast gives null both for an unknown number and for a device that is not a cTov, so either
  // is passed over silently.
  if (auto* tov = dynamic_cast<cTov*>(devices.FindDevice(deviceNumber))) tov->AddSensor(kind);
}

void cDevicesForLoad::AddSensorForCode(int deviceNumber, int valueTypeId) {
  if (auto* tov = dynamic_cast<cTov*>(devices.FindDevice(deviceNumber))) tov->AddSensorForCode(valueTypeId);
}
