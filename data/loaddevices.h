// What the readers of data files need of the device collection. The application implements it over cDevices;
// the readers stay free of the device classes.
#pragma once
#include <map>
#include <vector>
#include <wx/string.h>

class cLoadDevices {
 public:
  virtual ~cLoadDevices() = default;

  virtual bool Exists(int deviceNumber) const = 0;
  virtual bool IsVirtual(int deviceNumber) const = 0;
  // 41 when no device has the number.
  virtual int ModelNumberOf(int deviceNumber) const = 0;
  virtual bool IsTovDevice(int deviceNumber) const = 0;
  // A model of the second-generation bus line.
  virtual bool IsFileDownloadModel(int deviceNumber) const = 0;
  // Every device number of the collection, in collection order.
  virtual std::vector<int> DeviceNumbers() const = 0;
  // Makes a virtual device (no port) and gives its model name; false when the type cannot be built. An empty
  // serial leaves the device's serial number unset.
  virtual bool CreateVirtualDevice(int deviceNumber, int deviceType, int variant, const wxString& comment,
                                   const wxString& serial, wxString& modelName) = 0;
  // Each named device attaches the sensor modules that its value types need; unknown numbers are ignored.
  virtual void AttachSensorsFromMap(const std::map<int, std::vector<int>>& valueTypes) = 0;
  // Fluorometers only: the sensor module of that kind (11 porometer), or the one that a value type needs.
  virtual void AddSensor(int deviceNumber, int kind) = 0;
  virtual void AddSensorForCode(int deviceNumber, int valueTypeId) = 0;
};
