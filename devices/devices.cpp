/*
 * Keeps the owned device array and answers questions about it, either through numberIndex or by
 * walking the array in creation order. The rebuilds merge what the devices report into shared
 * lists and post the result on the command bus, so they belong after a change of the array.
 * Incoming variable commands end in plain fields here or go on to the clock, status and
 * common-setting handlers. GetStateCommands turns the same state into a list of commands instead
 * of posting it.
 */
#include "devices/devices.h"

#include <algorithm>

#include "comm/comproc.h"
#include "core/tools/codepage.h"
#include "core/tools/timestamps.h"
#include "core/valuetypes.h"
#include "core/varcommand.h"
#include "devices/device.h"
#include "devices/tov.h"

cDevices* cDevices::Instance = nullptr;

// Registers the object as Instance and as the device collection before it subscribes and starts
// the timer, so a callback finds the collection in place.
cDevices::cDevices() : cComEventReceiver(false) {
  Instance = this;
  clockStart = ClockNow();
  SetDeviceCollection(this);
  Subscribe({ch_DevSetting, ch_Status, ch_Devices, ch_ValList, ch_ChannelList, ch_SettingsAdmin, ch_CCRequest,
             ch_Setting, ch_OtherVars},
            cc_None, true);
  Start(0);
}

cDevices::~cDevices() {
  std::vector<cDevice*> doomed;
  // The array is emptied before the first delete. While the devices are destroyed, Count() is 0,
  // number look-ups give their defaults and CurrentDevice() is null, so nothing reaches a device
  // that is half gone.
  doomed.swap(devices);
  numberIndex.clear();
  currentIndex = -1;
  for (cDevice* device : doomed) delete device;
  // Both registrations are cleared only if they still point here, so destroying one collection
  // does not unhook another that registered later.
  if (Instance == this) Instance = nullptr;
  if (GetDeviceCollection() == this) SetDeviceCollection(nullptr);
}

const cDeviceBase* cDevices::DeviceAt(int index) const {
  return index >= 0 && index < Count() ? devices[size_t(index)] : nullptr;
}

int cDevices::DeviceIndex(int deviceNumber) const {
  auto found = numberIndex.find(deviceNumber);
  // A negative index stored in the map counts as no device, so callers need to test for -1 only.
  return found == numberIndex.end() || found->second < 0 ? -1 : found->second;
}

namespace {

// The device of a number through the index, null when there is none (or its device is not built yet).
template <typename Result, typename Answer>
Result AskDevice(const cDevices& collection, int deviceNumber, Result unknown, Answer answer) {
  int index = collection.DeviceIndex(deviceNumber);
  if (index < 0 || index >= collection.Count()) return unknown;
  return answer(*collection.At(index));
}

}  // namespace

bool cDevices::IsVirtualDevice(int deviceNumber) const {
  return AskDevice(*this, deviceNumber, true, [](const cDevice& d) { return d.IsVirtual(); });
}

bool cDevices::DeviceQuery(int deviceNumber, int sensorKind) const {
  return AskDevice(*this, deviceNumber, false, [&](const cDevice& d) { return d.HasSensorOfKind(sensorKind); });
}

bool cDevices::IsTovDevice(int deviceNumber) const {
  return AskDevice(*this, deviceNumber, false,
                   [](const cDevice& d) { return dynamic_cast<const cTov*>(&d) != nullptr; });
}

bool cDevices::IsFileDownloadModel(int deviceNumber) const {
  return AskDevice(*this, deviceNumber, false, [](const cDevice& d) { return d.UsesFileDownload(); });
}

int cDevices::MemoryKindOf(int deviceNumber) const {
  return AskDevice(*this, deviceNumber, 0, [](const cDevice& d) { return d.MemoryKind(); });
}

int cDevices::ModelNumberOf(int deviceNumber) const {
  return AskDevice(*this, deviceNumber, kNoModel, [](const cDevice& d) { return d.ModelNumber(); });
}

// The 7 for an unknown number equals kCategoryCount, one past the last slot of groupState, so
// check the result before using it as an index for GroupState.
int cDevices::DeviceCategoryOf(int deviceNumber) const {
  return AskDevice(*this, deviceNumber, 7, [](const cDevice& d) { return d.DeviceCategory(); });
}

// Walks the array instead of numberIndex, so the answer does not depend on the index being up to
// date.
cDevice* cDevices::FindDevice(int deviceNumber) const {
  for (cDevice* device : devices)
    if (device->DeviceNumber() == deviceNumber) return device;
  return nullptr;
}

std::vector<int> cDevices::DeviceNumbers() const {
  std::vector<int> numbers;
  for (cDevice* device : devices) numbers.push_back(device->DeviceNumber());
  return numbers;
}

bool cDevices::AnyDeviceWithMemoryKind(int kind) const {
  return std::any_of(devices.begin(), devices.end(), [kind](cDevice* d) { return d->MemoryKind() == kind; });
}

wxString cDevices::CurrentDevicePortName() const {
  cDevice* device = CurrentDevice();
  cComProc* proc = cComProc::Instance();
  if (!device || !proc) return wxString();
  return BytesToText(proc->PortName(device->PortIndex()));
}

// Numbers in the map that have no device are skipped.
void cDevices::AttachSensorsFromMap(const std::map<int, std::vector<int>>& sensorCodes) {
  for (const auto& [number, codes] : sensorCodes)
    if (cDevice* device = FindDevice(number)) device->AttachSensors(codes);
}

void cDevices::RebuildAll() {
  RebuildStatusNames();
  RebuildCommonSettings();
  RebuildValueList();
  CollectChartCapabilities(true);
}

// Marks each reported id in a table and reads the table back, which drops duplicates and gives
// ascending order: devices reporting {5, 2} and {2, 3} yield {2, 3, 5}. Ids outside 0 to
// kValueTypeCount - 1 are ignored.
void cDevices::RebuildValueList() {
  std::array<bool, kValueTypeCount> marked{};
  for (cDevice* device : devices)
    for (int id : device->ValueTypes())
      if (id >= 0 && id < kValueTypeCount) marked[id] = true;
  valueTypes.clear();
  for (int id = 0; id < kValueTypeCount; ++id)
    if (marked[id]) valueTypes.push_back(id);
  PostCommand(std::make_unique<cCommand>(ch_ValList, "ValueListRebuilt"));
}

std::vector<int> cDevices::CollectChartCapabilities(bool post) {
  std::vector<int> resolutions;
  for (cDevice* device : devices)
    for (int resolution : device->ChartResolutions()) AddUniqueInt(resolutions, resolution);
  if (post) {
    PostCommand(std::make_unique<cVarListCommand>(ch_OtherVars, "ChartCapabilities", resolutions, -1));
    PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "ChartResolution", chartResolution, -1));
  }
  return resolutions;
}

void cDevices::OnVariableCommand(cVarCommand* command) {
  if (command->channel == ch_OtherVars && command->name == "ChartResolution") {
    command->handled = true;
    chartResolution = command->value;
  } else if (command->channel == ch_Devices && command->name == "MN") {
    command->handled = true;
    measureCount = command->value;
  } else if (command->channel == ch_Status) {
    // Every status command counts as handled, whatever its name. "ROP" and "C" are picked out
    // first, so they do not reach the devices as switch names. A setting command below is marked
    // handled only if OnCommonSettingVariable knows its name.
    command->handled = true;
    if (command->name == "ROP")
      rop = command->value == 1;
    else if (command->name == "C")
      OnClockStatus(command);
    else
      OnStatusVariable(command);
  } else if (command->channel == ch_Setting) {
    OnCommonSettingVariable(command);
  }
}

// Lists the devices first, then the current channel (-1 when there is none), then the shared
// values. The chart capabilities are collected with post false, so building the list posts nothing
// on the bus.
cCommandList cDevices::GetStateCommands() {
  cCommandList list;
  for (cDevice* device : devices) list.push_back(std::make_unique<cDeviceCommand>("AddChannel", device));
  int current = CurrentDevice() ? CurrentDevice()->DeviceNumber() : -1;
  for (int channel : {ch_CCRequest, ch_CCProcess, ch_CCFinish})
    list.push_back(std::make_unique<cCurrentChannelCommand>(channel, current));
  list.push_back(
      std::make_unique<cVarListCommand>(ch_OtherVars, "ChartCapabilities", CollectChartCapabilities(false), -1));
  list.push_back(std::make_unique<cVarCommand>(ch_Status, "ROP", wxString(rop ? "1" : "0"), -1));
  list.push_back(std::make_unique<cVarCommand>(ch_OtherVars, "ChartResolution", chartResolution, -1));
  for (size_t i = 0; i < statusNames.size(); ++i)
    list.push_back(std::make_unique<cVarCommand>(ch_Status, statusNames[i], statusValues[i], -1));
  for (int i = 0; i < commonSettings.GetCount(); ++i)
    list.push_back(std::make_unique<cVarCommand>(commonSettings[i], -1));
  if (mode == 1) list.push_back(std::make_unique<cCommand>(ch_DevGroup, "Mode=Offline"));
  return list;
}

wxString cDevices::GetProcessorName() const { return "cDevices"; }

// While noticeOpen is set, NotifyOutdatedFirmware drops a probe find before entering it in
// outdatedShown, so the same find can still be shown on a later address cycle.
void cDevices::NotifyUser(const wxString& caption, const wxString& text) {
  // The box is modal, and its loop keeps the timer and the probe answers running.
  noticeOpen = true;
  if (userNotifier)
    userNotifier(caption, text);
  else
    SendWarning(text, 3, false);
  noticeOpen = false;
}
