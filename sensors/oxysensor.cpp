/*
 * Describes the optode in three tables and hands them to shared helpers. The setting rows fill the
 * definitions at construction, the field rows place a calibration reply's numbers in the owning
 * device, and the bit rows turn a flag byte into status values and warnings. The measuring
 * interval OXYMI is a setting without a field in the calibration reply.
 */
#include "sensors/oxysensor.h"

#include <iterator>

#include "core/valuetypeids.h"
#include "devices/device.h"
#include "sensors/sensorfields.h"

namespace {

// clang-format off
const cSensorSettingRow kOxySettings[] = {
  // name      min   max    step dec kind
  {"OXYMI",     1,    60,    1,  0,  4},
  {"OXYCT",  -100,   500,    1,  1, 10},
  {"OXYCP",     0,  2000,    1,  0, 10},
  {"OXYCS",     0, 10000,    1,  2, 10},
  {"OXYCH",     0,   100,    1,  0,  5},
  {"OXYTS",     1,     4,    1,  0,  1},
  {"OXYPS",     1,     2,    1,  0,  1},
  {"OXYHS",     1,     2,    1,  0,  1},
  {"OXYOUT",    2,    12,    1,  0,  1},
};

// The offsets count hex digits, so nine fields of four digits take up 36. The phase shift names no
// variable because it goes out under a value type instead of a setting.
const cCalibrationField kOxyFields[] = {
  // at  variable   value type      tenths
  { 0,  nullptr,   vt_cPhaseshift, false},
  { 4,  "OXYCT",   0,              true},
  { 8,  "OXYCP",   0,              false},
  {12,  "OXYCS",   0,              false},
  {16,  "OXYCH",   0,              false},
  {20,  "OXYTS",   0,              false},
  {24,  "OXYPS",   0,              false},
  {28,  "OXYHS",   0,              false},
  {32,  "OXYOUT",  0,              false},
};

// A further row needs a longer errorBits in the header, since the count handed on is the size of
// this table.
const cSensor::cErrorBit kOxyErrorBits[] = {
  {0, "OXYLS",  " - Oxygen Sensor Error: Signal low",          " - Oxygen Sensor: Signal ok"},
  {1, "OXYBGR", " - Oxygen Sensor Error: Background too high", " - Oxygen Sensor: Background ok"},
  {2, "OXYLR",  " - Oxygen Sensor Error: Low Reference",       " - Oxygen Sensor: Reference no longer low"},
  {3, "OXYHR",  " - Oxygen Sensor Error: High Reference",      " - Oxygen Sensor: Reference no longer high"},
};
// clang-format on

}  // namespace

cOxySensor::cOxySensor(const std::string& idText, cDevice* device) : cSensor(0, idText, device, "OXYSCALIB") {
  AddSensorSettings(definitions, kOxySettings, std::size(kOxySettings));
  // "LOM" is the instrument's LED-off mode; the owning model's status answer sets it.
  for (const char* name : {"LOM", "NOOXY", "OXYLS", "OXYBGR", "OXYLR", "OXYHR"}) statusNames.Add(name);
}

void cOxySensor::CheckErrorFlags(unsigned char flags) {
  // 0x05 gives "NOOXY" 1 with signal low and low reference set; 0x80 gives 0 and no error bit.
  ReportErrorFlags(flags, "NOOXY", (flags & 0x80) ? 0 : 1, kOxyErrorBits, errorBits,
                   static_cast<int>(std::size(kOxyErrorBits)));
}

void cOxySensor::ParseCalibrationReply(const std::string& data) {
  ApplyCalibrationFields(*Device(), data, kOxyFields, std::size(kOxyFields));
}
