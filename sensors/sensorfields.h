// What the attached sensor classes and the sensor modules share: their settings as table rows, and the
// calibration data of an "AK" answer as a run of 4-digit hex fields, each applied to a variable of the owning
// device or posted as a value.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <wx/string.h>

class cDevice;
class cVariableDefinition;
class cVariableDefinitionArray;

// A sensor setting: name, minimum, maximum, step, decimals and definition kind (the coarse factor that the
// settings panels read); none has a time format or is common.
struct cSensorSettingRow {
  const char* name;
  int min;
  int max;
  int step;
  int decimals;
  int kind;
};

cVariableDefinition SensorSettingDefinition(const cSensorSettingRow& row);
void AddSensorSettings(cVariableDefinitionArray& definitions, const cSensorSettingRow* rows, size_t count);
// The same rows as settings of a device: names that it has already keep their definitions and values.
void AddSensorSettings(cDevice& device, const cSensorSettingRow* rows, size_t count);
// Lets setting commands of that name, plain and in the device's own form, reach the device.
void RegisterDeviceSetting(const wxString& name, int device);
// "CW" of the light meter and the sensor modules: their measuring interval, 10 s to 40 min in steps of 10 s.
cVariableDefinition CycleIntervalDefinition();

// One field of calibration data: its first character, and either the variable it sets (announced, not sent
// back) or the value type it is posted as.
struct cCalibrationField {
  size_t at;
  const char* variable;  // null: posted as valueType
  int valueType;
  bool tenths;  // divided by 10, toward zero
};

// Fields in order. "8000" and a field cut short by the end of the data give no value; a field that starts
// at or after the end leaves its variable as it was.
void ApplyCalibrationFields(cDevice& device, const std::string& data, const cCalibrationField* fields, size_t count);

// The measurement that a status answer announces: one the program started only clears its mark; one the
// instrument started itself is a new measurement and raises the number. True when it did.
bool CountAnnouncedMeasurement(bool& programStarted, int& measureNumber);

// The smaller of two light readings in thousandths of the larger: 1000 for equal readings, less the larger
// the gap; NO_VALUE when either has none, the larger is 0 or the result does not fit 32 bits.
int32_t AttenuationPerMille(int64_t a, int64_t b);
