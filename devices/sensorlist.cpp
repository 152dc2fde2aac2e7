/*
 * Owns the sensors in one vector and indexes them through three maps that hold plain pointers to
 * the same objects.
 */
#include "devices/sensorlist.h"

#include "devices/sensor.h"

cSensorList::~cSensorList() { Clear(); }

void cSensorList::Add(cSensor* sensor, const std::string& idText) {
  sensors.push_back(sensor);
  // A second sensor of the same kind still enters the vector, so it registers its variables and is
  // deleted with the rest, but the look-up keeps giving the first.
  byKind.try_emplace(sensor->Kind(), sensor);
  if (!sensor->CalibrationVariable().empty()) byCalibration.try_emplace(sensor->CalibrationVariable(), sensor);
  if (!idText.empty()) byId.try_emplace(idText, sensor);
}

namespace {

template <typename Map, typename Key>
cSensor* FindIn(const Map& map, const Key& key) {
  auto found = map.find(key);
  return found == map.end() ? nullptr : found->second;
}

}  // namespace

cSensor* cSensorList::FindByKind(int kind) const { return FindIn(byKind, kind); }

cSensor* cSensorList::FindById(const std::string& idText) const { return FindIn(byId, idText); }

cSensor* cSensorList::FindByCalibrationVariable(const wxString& name) const {
  if (name.empty()) return nullptr;
  return FindIn(byCalibration, name);
}

std::vector<std::pair<std::string, cSensor*>> cSensorList::ListById() const { return {byId.begin(), byId.end()}; }

void cSensorList::RegisterAllVariables() {
  for (cSensor* sensor : sensors) sensor->RegisterVariables();
}

void cSensorList::Clear() {
  // The vector and the maps are emptied before the first delete, so a look-up made while a sensor
  // is being destroyed finds nothing.
  std::vector<cSensor*> doomed;
  doomed.swap(sensors);
  byKind.clear();
  byId.clear();
  byCalibration.clear();
  for (cSensor* sensor : doomed) delete sensor;
}
