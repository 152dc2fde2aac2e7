// The device collection as the data-file readers see it.
#pragma once
#include "data/loaddevices.h"

class cDevices;

// Keeps no device data of its own, so an answer reflects the collection at the moment of the call.
class cDevicesForLoad : public cLoadDevices {
 public:
  explicit cDevicesForLoad(cDevices& devices) : devices(devices) {}

  bool Exists(int deviceNumber) const override;
  bool IsVirtual(int deviceNumber) const override;
  int ModelNumberOf(int deviceNumber) const override;
  bool IsTovDevice(int deviceNumber) const override;
  bool IsFileDownloadModel(int deviceNumber) const override;
  std::vector<int> DeviceNumbers() const override;
  // Gives false when no device could be created; modelName is written only on success.
  bool CreateVirtualDevice(int deviceNumber, int deviceType, int variant, const wxString& comment,
                           const wxString& serial, wxString& modelName) override;
  void AttachSensorsFromMap(const std::map<int, std::vector<int>>& valueTypes) override;
  void AddSensor(int deviceNumber, int kind) override;
  void AddSensorForCode(int deviceNumber, int valueTypeId) override;

 private:
  // Not owned; the collection must outlive this object.
  cDevices& devices;
};
