// The probes attached to one device, with look-ups by kind, by id text and by calibration variable.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <wx/string.h>

class cSensor;

class cSensorList {
 public:
  cSensorList() = default;
  cSensorList(const cSensorList&) = delete;
  cSensorList& operator=(const cSensorList&) = delete;
  ~cSensorList();

  // Takes ownership. Each look-up keeps the first sensor added under a key; the id key is idText, which may
  // differ from the sensor's own id.
  void Add(cSensor* sensor, const std::string& idText);
  cSensor* FindByKind(int kind) const;
  cSensor* FindById(const std::string& idText) const;
  cSensor* FindByCalibrationVariable(const wxString& name) const;
  // (id text, sensor) pairs in ascending id order; the sensors stay the list's.
  std::vector<std::pair<std::string, cSensor*>> ListById() const;
  void RegisterAllVariables();
  // Deletes every sensor in attach order and empties the look-ups.
  void Clear();

  bool Empty() const { return sensors.empty(); }
  int Count() const { return static_cast<int>(sensors.size()); }

 private:
  std::vector<cSensor*> sensors;
  std::map<int, cSensor*> byKind;
  std::map<std::string, cSensor*> byId;
  std::map<wxString, cSensor*> byCalibration;
};
