// What a variable name is to the collection: one of its status names, a common setting, a device's setting,
// status or own variable, or nobody's; and the current values of the main measurement settings, which the
// settings file keeps and the data takes as comment records.
#include <iterator>

#include "core/commandnametable.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/timestamps.h"
#include "core/tools/varnames.h"
#include "data/sync.h"
#include "devices/device.h"
#include "devices/devices.h"

namespace {

// The settings that the map takes, compared exactly.
const char* const kMappedSettings[] = {
    "MEA",
    "MI",
    "DI",
    "GA",
    "EF",
    "FZ",
    "CW",
    "SI",
    "SW",
    "AI",
    "AF",
    "FRI",
    "FRW",
    "AW",
    "ICD",
    "ICW",
    "ICL",
    "LCW",
    "LCI",
    "LCL",
    "LO",
    "LG",
    "LO2",
    "LG2",
    "TO",
    "TG",
    "ILO",
    "ILG",
    "PARGAIN_RED",
    "PARGAIN_GREEN",
    "PARGAIN_BLUE",
    "PARGAIN_WHITE",
    "PARGAIN_CUSTOM",
    "ITO",
    "ITG",
    "MLC",
    "MLC2",
    "TRM",
    "TRA",
    "TRSA",
    "TRFR",
};
constexpr int kCommentKind = 11;

bool IsMappedSetting(const wxString& name) {
  // The records go into data files that are passed on: no password reaches them, whatever the list holds.
  if (cCommandNameTable::IsSecret(name)) return false;
  for (const char* mapped : kMappedSettings)
    if (name == mapped) return true;
  return false;
}

// Makes the key of a device's value, such as "MI(#3)" for device 3, so that equal names on several
// devices do not overwrite each other. KeyGroup reads the number back and depends on this form.
wxString Qualified(const wxString& name, int deviceNumber) {
  return name + "(#" + wxString::Format("%d", deviceNumber) + ")";
}

// The device number of a qualified key, -1 for a plain one.
int KeyGroup(const wxString& key) {
  // "MI(#3)" gives 3: the text after the "(#" is cut at the closing bracket and converted. A key
  // without that mark belongs to the plain group.
  int open = key.Find("(#");
  if (open == wxNOT_FOUND) return -1;
  long number = -1;
  key.Mid(open + 2).BeforeFirst(')').ToLong(&number);
  return static_cast<int>(number);
}

}  // namespace

bool cDevices::IsReservedName(const wxString& name) const { return statusNames.Index(name, true) != wxNOT_FOUND; }

// Returns 3 for a status name of the collection, 1 for a setting of this device that is also
// common, 2 for one that is not, 4 for its status value, 5 for its own variable and 0 otherwise.
// The first match wins. An unknown or virtual device gives 0 unless the name is reserved.
int cDevices::ClassifyVariableName(const wxString& name, int deviceNumber) const {
  if (IsReservedName(name)) return 3;
  int index = DeviceIndex(deviceNumber);
  if (index < 0 || index >= Count() || devices[index]->IsVirtual()) return 0;
  const cDevice& device = *devices[index];
  if (device.Definitions().IndexOf(name) >= 0) return commonSettings.IndexOf(name) >= 0 ? 1 : 2;
  if (device.StatusValues().count(name)) return 4;
  if (device.HasDeviceVariable(name)) return 5;
  return 0;
}

// Uses the same codes, but a common setting gives 1 even if no device defines it. Otherwise the
// first real device that knows the name decides: a status value there gives 4, even if a later
// device has a setting of that name.
int cDevices::ClassifyVariableNameAnyDevice(const wxString& name) const {
  if (IsReservedName(name)) return 3;
  if (commonSettings.IndexOf(name) >= 0) return 1;
  for (const cDevice* device : devices) {
    if (device->IsVirtual()) continue;
    if (device->Definitions().IndexOf(name) >= 0) return 2;
    if (device->StatusValues().count(name)) return 4;
    if (device->HasDeviceVariable(name)) return 5;
  }
  return 0;
}

// Looks at status values only, and unlike the classification it includes virtual devices.
bool cDevices::AnyDeviceHasVariable(const wxString& name) const {
  for (const cDevice* device : devices)
    if (device->StatusValues().count(name)) return true;
  return false;
}

// Collects plain keys for common values and qualified keys for those of real devices. Later passes
// overwrite equal keys, so a status value wins over a setting of the same name.
std::map<wxString, wxString> cDevices::BuildVariableNameMap() const {
  std::map<wxString, wxString> map;
  for (int i = 0; i < commonSettings.GetCount(); ++i)
    if (commonSettings[i].hasValue && IsMappedSetting(commonSettings[i].name))
      map[commonSettings[i].name] = commonSettings[i].FormatValue();
  for (size_t i = 0; i < statusNames.size(); ++i)
    if (IsMappedSetting(statusNames[i])) map[statusNames[i]] = FormatFixedPoint(statusValues[i], 0, false);
  // Only settings classified as 2 are taken, so a common one is not repeated for each device.
  // Settings without a value are left out.
  for (const cDevice* device : devices) {
    if (device->IsVirtual()) continue;
    const cVariableDefinitionArray& definitions = device->Definitions();
    for (int i = 0; i < definitions.GetCount(); ++i) {
      const cVariableDefinition& d = definitions[i];
      if (d.hasValue && IsMappedSetting(d.name) && ClassifyVariableNameAnyDevice(d.name) == 2)
        map[Qualified(d.name, device->DeviceNumber())] = d.FormatValue();
    }
  }
  for (const cDevice* device : devices) {
    if (device->IsVirtual()) continue;
    for (const auto& [name, value] : device->StatusValues())
      if (IsMappedSetting(name)) map[Qualified(name, device->DeviceNumber())] = FormatFixedPoint(value, 0, false);
  }
  return map;
}

// Posts the map as one text record per group: "CW=10; MI=5; " for the plain keys, then "MI(#3)=7;
// " for device 3. This needs the sorted names to keep each group together, since every change of
// group closes a record.
void cDevices::DeliverVariableNames() {
  std::map<wxString, wxString> map = BuildVariableNameMap();
  auto post = [this](const wxString& text) {
    PostCommand(std::make_unique<cDataDeliveryCommand>(std::make_unique<cSync>(NowMs(), kCommentKind, "", text)));
  };
  // Starts as the plain group, so leading plain keys go into the first record without an empty one
  // before them.
  int group = -1;
  wxString text;
  for (const wxString& key : SortedVariableNames(map)) {
    int keyGroup = KeyGroup(key);
    if (keyGroup != group) {
      post(text);
      text.clear();
      group = keyGroup;
    }
    text += key + "=" + map[key] + "; ";
  }
  // The loop posts a group only when the next one begins, so the last is sent here. An empty map
  // still yields one record with empty text.
  post(text);
}
