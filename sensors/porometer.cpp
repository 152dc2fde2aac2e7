/*
 * Builds the settings list of a porometer head from one table and names its two switches. The
 * constructor does all of it, so the list is complete before the head is used. Limits and steps
 * count units of the last decimal: PORO_LEAFAREA, 10 to 79 with two decimals, spans 0.10 to 0.79.
 */
#include "sensors/porometer.h"

#include <iterator>

#include "sensors/sensorfields.h"

namespace {

// clang-format off
const cSensorSettingRow kPorometerSettings[] = {
  // name                          min    max   step dec kind
  {"PORO_FLOW_SP",                  40,    200,  20,  0,  1},
  {"PORO_EMISSIVITY",             1000,  10000,   1,  4,  1},
  {"PORO_LEAFAREA",                 10,     79,   1,  2,  1},
  {"PORO_CO2AMBIENT",                0,   1000,   1,  0,  1},
  {"PORO_PRESSUREREF",            3000,  11000,   1,  2,  1},
  {"PORO_STABILITY_INTERVAL",        1,     10,   1,  0,  1},
  {"PORO_STABILITY_DELTA",           2,    200,   1,  1,  1},
  {"PORO_STABILITY_TIMEOUT",        30,    300,  10,  0,  1},
  {"PORO_STABILITY_ACTIVE",          0,      1,   1,  0,  1},
  {"PORO_GPS_ACTIVE",                0,      1,   1,  0,  1},
  {"PORO_YIELDPLUSPORO_INTERVAL",    1,   1440,   1,  0,  1},
};
// clang-format on

}  // namespace

cPorometer::cPorometer(cDevice* device) : cSensor(11, std::string(), device, "POROCALIBRATE") {
  AddSensorSettings(definitions, kPorometerSettings, std::size(kPorometerSettings));
  // Switches go by name only, without a row of limits.
  for (const char* name : {"PORO_PUMP", "PORO_FLUSH"}) statusNames.Add(name);
}
