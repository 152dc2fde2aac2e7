// The four stores of a device: value types, switch settings, status variables and numeric settings, and the
// rules by which their changes are announced on the bus.
#include "devices/device.h"

#include "core/commandnametable.h"
#include "core/valuetypeids.h"
#include "core/varcommand.h"
#include "devices/devices.h"
#include "devices/sensor.h"
#include "devices/valuerule.h"

// Does not look for duplicates, so an id added twice is listed twice. AddValueTypeOnce is the
// variant that checks first.
void cDevice::AddValueType(int id) {
  valueTypes.push_back(id);
  GetCommandNameTable()->RegisterValueTypeNames(id, deviceNumber);
}

bool cDevice::AddValueTypeOnce(int id) {
  if (HasValueType(id)) return false;
  AddValueType(id);
  return true;
}

bool cDevice::HasValueType(int id) const {
  return std::find(valueTypes.begin(), valueTypes.end(), id) != valueTypes.end();
}

// The three arrays grow together and share one index, the one IndexOfSetting returns. An entry
// added to only one of them would shift the values and marks of later settings. A new switch
// starts at 0 with no echo pending.
void cDevice::AddSwitchSetting(const wxString& name) {
  switchNames.Add(name);
  switchValues.push_back(0);
  echoPending.push_back(0);
  GetCommandNameTable()->RegisterStatus(name);
}

// The first match wins, so a name added twice reaches only its first entry.
int cDevice::IndexOfSetting(const wxString& name) const {
  for (size_t i = 0; i < switchNames.size(); ++i)
    if (switchNames[i] == name) return static_cast<int>(i);
  return -1;
}

int cDevice::SettingValue(const wxString& name) const {
  int index = IndexOfSetting(name);
  return index < 0 ? -1 : switchValues[index];
}

// Asking uses up the mark: after MarkSwitchEchoPending the first call returns false and clears it,
// the next returns true. An unknown name counts as free.
bool cDevice::IsSwitchEchoFree(const wxString& name) {
  int index = IndexOfSetting(name);
  if (index < 0 || !echoPending[index]) return true;
  echoPending[index] = 0;
  return false;
}

void cDevice::MarkSwitchEchoPending(const wxString& name) {
  int index = IndexOfSetting(name);
  if (index >= 0) echoPending[index] = 1;
}

// With an echo pending, a differing value is taken for the echo and dropped: at value 0 with the
// mark set, a first call with 1 only clears the mark, and a second call with 1 stores and posts
// it. The comparison comes first, so a call with the value already held leaves the mark in place.
void cDevice::SetSwitchValue(const wxString& name, int on) {
  int index = IndexOfSetting(name);
  if (index < 0 || switchValues[index] == on) return;
  if (!IsSwitchEchoFree(name)) return;
  switchValues[index] = on;
  PostCommand(std::make_unique<cVarCommand>(ch_Status, name, on, deviceNumber));
}

// The value starts at -1 in either case; known only decides whether the mark starts at 0 or -1.
// Adding an existing name again resets both.
void cDevice::AddStatusVariable(const wxString& name, bool known) {
  statusValues[name] = -1;
  statusMarks[name] = known ? 0 : -1;
  cCommandNameTable* table = GetCommandNameTable();
  table->RegisterStatus(name);
  table->RegisterForDevice(name, deviceNumber);
}

bool cDevice::HasStatusVariable(const wxString& name) const { return statusValues.count(name) > 0; }

int cDevice::StatusValue(const wxString& name) const {
  auto found = statusValues.find(name);
  return found == statusValues.end() ? NO_VALUE : found->second;
}

// The result tells whether the variable exists, not whether it changed. An unchanged value returns
// true but posts nothing and skips ApplyStatusValue, even with notify set.
bool cDevice::SetStatusValue(const wxString& name, int value, bool fromDevice, bool notify, int commandDevice) {
  auto found = statusValues.find(name);
  if (found == statusValues.end()) return false;
  if (found->second == value) return true;
  found->second = value;
  if (fromDevice) {
    PostForDeviceAndCurrent(
        [&](int device) { PostCommand(std::make_unique<cVarCommand>(ch_Status, name, value, device)); });
  } else if (commandDevice == -1) {
    // A change not reported by the device goes out under its own number when commandDevice is -1.
    // With another commandDevice it goes out only under -1, and only while this device is current.
    PostCommand(std::make_unique<cVarCommand>(ch_Status, name, value, deviceNumber));
  } else if (current) {
    PostCommand(std::make_unique<cVarCommand>(ch_Status, name, value, -1));
  }
  if (notify) ApplyStatusValue(name, value);
  return true;
}

// The first definition of a name stays: a second one is refused before anything is registered.
bool cDevice::AddVariable(const cVariableDefinition& definition) {
  if (definitions.IndexOf(definition.name) >= 0) return false;
  definitions.Add(definition);
  cCommandNameTable* table = GetCommandNameTable();
  table->Register(definition.name, ch_Setting, true);
  table->RegisterForDevice(definition.name, deviceNumber);
  return true;
}

int cDevice::VariableValue(const wxString& name) const {
  int index = definitions.IndexOf(name);
  if (index < 0 || !definitions[index].hasValue) return NO_VALUE;
  return definitions[index].value;
}

int cDevice::VariableValueUnlessVirtual(const wxString& name) const {
  return isVirtual ? NO_VALUE : VariableValue(name);
}

void cDevice::PostDefinition(int index, bool deferred) {
  PostForDeviceAndCurrent(
      [&](int device) { PostCommand(std::make_unique<cVarCommand>(definitions[index], device), deferred); });
}

// True means that the value was taken exactly as given, false that the rule adjusted it. The index
// must be valid, as it is not checked here.
bool cDevice::SetVariableAt(int index, int value, bool announce, bool apply) {
  cVariableDefinition& definition = definitions[index];
  int outcome = ApplyValueRule(definition, value);
  switch (outcome) {
    case vrUnchanged: return true;
    case vrUnchangedAdjusted:
      if (!announce && !definition.internal) PostDefinition(index, true);
      return false;
    default: {
      // Copied because the reference into definitions may no longer hold after SetNumericSetting,
      // and the name is needed to find the entry again.
      wxString name = definition.name;
      if (apply) SetNumericSetting(name, definition.hasValue ? definition.value : NO_VALUE);
      // The model may have redefined its settings while it was told of the change.
      index = definitions.IndexOf(name);
      // A change taken as asked is posted only with announce. An adjusted one is posted without it
      // too, unless the setting is internal, so that listeners learn the value really in force.
      if (index >= 0 && (announce || (outcome != vrChanged && !definitions[index].internal)))
        PostDefinition(index, true);
      return outcome == vrChanged;
    }
  }
}

bool cDevice::SetVariable(const wxString& name, int value, bool announce, bool apply) {
  if (isVirtual) return false;
  int index = definitions.IndexOf(name);
  if (index < 0) return false;
  cVariableDefinition& definition = definitions[index];
  if (definition.internal && !apply) {
    const cVariableDefinition* common = cDevices::Instance ? cDevices::Instance->GetCommonSetting(name) : nullptr;
    if (common) {
      int w = AdjustToDefinition(*common, value);
      // Applies when the request had to be adjusted and the common setting already holds the
      // result. If 120 is adjusted to 100 and the common value is 100, the model is told 100
      // although apply is false, and the caller gets false.
      if (common->hasValue && common->value == w && value != w) {
        definition.value = AdjustToDefinition(definition, w);
        definition.hasValue = w != NO_VALUE;
        SetNumericSetting(name, common->hasValue ? common->value : NO_VALUE);
        return false;
      }
    }
  }
  return SetVariableAt(index, value, announce, apply);
}

bool cDevice::SetVariableFromText(const wxString& name, const wxString& text, bool announce, bool apply) {
  if (isVirtual) return false;
  int index = definitions.IndexOf(name);
  if (index < 0) return false;
  int value = definitions[index].ParseValue(text);
  if (!SetVariableAt(index, value, announce, apply)) return false;
  // Looked up again because SetVariableAt may have led the model to redefine its settings.
  index = definitions.IndexOf(name);
  // Text that parses to the right value but is written differently, such as "05" where the setting
  // formats as "5", still gives false.
  if (index < 0 || definitions[index].FormatValue() == text) return true;
  if (!announce) PostDefinition(index, true);
  return false;
}

void cDevice::AnnounceVariablesGlobal() {
  for (int i = 0; i < definitions.GetCount(); ++i)
    if (!definitions[i].internal) PostCommand(std::make_unique<cVarCommand>(definitions[i], -1));
}

void cDevice::AnnounceStatusGlobal() {
  for (const auto& [name, value] : statusValues) PostCommand(std::make_unique<cVarCommand>(ch_Status, name, value, -1));
}

void cDevice::PostDeviceValue(int valueType, int value) {
  // Other value types are dropped without a message.
  if (valueType != vt_cPhaseshift && valueType != vt_cPyPHPhaseshift) return;
  PostForDeviceAndCurrent(
      [&](int device) { PostCommand(std::make_unique<cVarCommand>(false, valueType, value, device)); });
}

bool cDevice::HasSensorOfKind(int kind) const { return sensors.FindByKind(kind) != nullptr; }
