#include "sensors/sensorfields.h"

#include "core/tools/codepage.h"
#include "core/variabledefinition.h"
#include "devices/device.h"
#include "devices/replyfields.h"
#include "devices/tovvariables.h"

void AddSensorSettings(cVariableDefinitionArray& definitions, const cSensorSettingRow* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const cSensorSettingRow& r = rows[i];
    definitions.Add(MakeDefinition({r.name, r.min, r.max, r.step, r.decimals, r.kind, false, false}));
  }
}

void ApplyCalibrationFields(cDevice& device, const std::string& data, const cCalibrationField* fields, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const cCalibrationField& field = fields[i];
    if (field.at >= data.size()) continue;
    int value = HexWordValue(BytesToText(data.substr(field.at, 4)), field.tenths ? hexDivide : hexPlain, 10);
    if (field.variable)
      device.SetVariable(field.variable, value, true, false);
    else
      device.PostDeviceValue(field.valueType, value);
  }
}
