/*
 * Helpers that turn setting rows into variable definitions, for a sensor's own list or a device,
 * and reply data into values. They keep no state here; counters and flags belong to the caller.
 */
#include "sensors/sensorfields.h"

#include <limits>

#include "core/commandnametable.h"
#include "core/tools/codepage.h"
#include "core/tools/novalue.h"
#include "core/variabledefinition.h"
#include "devices/device.h"
#include "devices/replyfields.h"
#include "devices/tovvariables.h"

cVariableDefinition SensorSettingDefinition(const cSensorSettingRow& r) {
  // Sensor rows lack the time and internal columns, so both are false.
  return MakeDefinition({r.name, r.min, r.max, r.step, r.decimals, r.kind, false, false});
}

void AddSensorSettings(cVariableDefinitionArray& definitions, const cSensorSettingRow* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) definitions.Add(SensorSettingDefinition(rows[i]));
}

void AddSensorSettings(cDevice& device, const cSensorSettingRow* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) device.AddVariable(SensorSettingDefinition(rows[i]));
}

void RegisterDeviceSetting(const wxString& name, int device) {
  cCommandNameTable* table = GetCommandNameTable();
  table->Register(name, ch_Setting, true);
  table->RegisterForDevice(name, device);
}

cVariableDefinition CycleIntervalDefinition() {
  // The row has no time format, so it is set afterwards.
  cVariableDefinition cw = SensorSettingDefinition({"CW", 10, 2400, 10, 0, 6});
  cw.timeFormat = 1;
  return cw;
}

void ApplyCalibrationFields(cDevice& device, const std::string& data, const cCalibrationField* fields, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const cCalibrationField& field = fields[i];
    // substr throws for a start past the end; a field the reply doesn't reach keeps its old value.
    if (field.at >= data.size()) continue;
    int value = HexWordValue(BytesToText(data.substr(field.at, 4)), field.tenths ? hexDivide : hexPlain, 10);
    if (field.variable)
      device.SetVariable(field.variable, value, true, false);
    else
      device.PostDeviceValue(field.valueType, value);
  }
}

bool CountAnnouncedMeasurement(bool& programStarted, int& measureNumber) {
  // The first announcement after a program start only clears the flag: from 4, the number stays 4,
  // then becomes 5.
  if (programStarted) {
    programStarted = false;
    return false;
  }
  ++measureNumber;
  return true;
}

int32_t AttenuationPerMille(int64_t a, int64_t b) {
  if (a == NO_VALUE || b == NO_VALUE) return NO_VALUE;
  const int64_t larger = a > b ? a : b;
  const int64_t smaller = a > b ? b : a;
  if (larger == 0) return NO_VALUE;
  // The order of a and b doesn't matter: 200 and 150 give 1000 - 50000 / 200 = 750.
  const int64_t result = 1000 - ((larger - smaller) * 1000) / larger;
  // A strongly negative smaller value can exceed 32 bits: 1 and -3000000 give -3000000000.
  if (result <= std::numeric_limits<int32_t>::min() || result > std::numeric_limits<int32_t>::max()) return NO_VALUE;
  return int32_t(result);
}
