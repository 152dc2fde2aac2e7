// The device collection: the one owner of every device object. It keeps the devices in creation order,
// finds them by number, tracks the current channel, groups them by category, turns lost devices into
// virtual channels and back, and creates devices through its factory.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "comm/comeventreceiver.h"
#include "comm/founddevice.h"
#include "core/commandprocessor.h"
#include "core/devicecollection.h"
#include "core/globaltimer.h"
#include "core/variabledefinition.h"

class cDevice;

// How the collection tells the user something that needs a confirmation (caption, text). Without one it
// posts the text as a warning of level 3, which the main window shows in a message box.
using cUserNotifier = std::function<void(const wxString& caption, const wxString& text)>;

class cDevices : public cCommandProcessor,
                 public cGlobalTimer,
                 public cComEventReceiver,
                 public cDeviceCollection {
 public:
  static constexpr int kCategoryCount = 7;
  // The model number that no device type uses.
  static constexpr int kNoModel = 41;

  // Set by the constructor, cleared by the destructor.
  static cDevices* Instance;

  cDevices();
  // Deletes every device in array order.
  ~cDevices() override;

  // --- Look-ups by device number; an unknown number gives the default named -------------------------------
  int DeviceIndex(int deviceNumber) const override;          // -1
  bool IsVirtualDevice(int deviceNumber) const override;     // true
  bool DeviceQuery(int deviceNumber, int sensorKind) const;  // false
  bool IsTovDevice(int deviceNumber) const;                  // false
  bool IsFileDownloadModel(int deviceNumber) const;          // false
  int MemoryKindOf(int deviceNumber) const;                  // 0
  int ModelNumberOf(int deviceNumber) const;                 // 41
  int DeviceCategoryOf(int deviceNumber) const;              // 7

  // A linear search of the array; null when no device has the number.
  cDevice* FindDevice(int deviceNumber) const;
  std::vector<int> DeviceNumbers() const;
  bool AnyDeviceWithMemoryKind(int kind) const;
  // "" without a current device.
  wxString CurrentDevicePortName() const;
  void AttachSensorsFromMap(const std::map<int, std::vector<int>>& sensorCodes);
  // The common setting of that name, null when none.
  const cVariableDefinition* GetCommonSetting(const wxString& name) const;

  // --- Rebuilds after a change of the device list ---------------------------------------------------------
  void RebuildAll();
  void RebuildValueList();
  // The chart resolutions of all devices, each once, in order of first appearance; with post it announces
  // them and the collection's chart resolution.
  std::vector<int> CollectChartCapabilities(bool post);
  void RebuildStatusNames();
  void RebuildCommonSettings();
  void AssignClockControl();

  // --- Channels, groups and virtual channels ---------------------------------------------------------------
  void SelectAdjacentDevice(bool forward) override;
  void CountRealChannel(bool added);
  void UpdateGroupOnAdd(cDevice* device);
  void UpdateGroupOnVirtualize(cDevice* device);
  // A virtual channel whose instrument answered again; it already carries its new port and firmware.
  void DevirtualizeChannel(int index);
  // Removes and deletes every virtual channel.
  void RemoveVirtualChannels();
  void GoOffline();

  // --- Factory --------------------------------------------------------------------------------------------
  // The one place where devices come into being; null when nothing was made (number taken, type 41, unknown
  // type or a model not built, outdated firmware).
  cDevice* CreateDevice(int portIndex, int deviceNumber, int modelType, int firmwareVersion, bool isVirtual,
                        const wxString& comment, int spare);
  // The end of the device search: a connected device at the found address; false when none was made.
  bool CreateDeviceFromId(int portIndex, const cFoundDevice& device) override;
  void SetUserNotifier(cUserNotifier notifier) { userNotifier = std::move(notifier); }

  // --- Bus ------------------------------------------------------------------------------------------------
  void OnCurrentChannelCommand(cCurrentChannelCommand* command) override;
  void OnVariableCommand(cVarCommand* command) override;
  void OnDeviceCommand(cDeviceCommand* command) override;
  cCommandList GetStateCommands() override;
  wxString GetProcessorName() const override;

  // --- State, read by panels and by the collection's own steps ---------------------------------------------
  int Count() const { return static_cast<int>(devices.size()); }
  cDevice* At(int index) const { return devices[index]; }
  const std::vector<cDevice*>& Devices() const { return devices; }
  int CurrentIndex() const { return currentIndex; }
  cDevice* CurrentDevice() const { return currentIndex >= 0 ? devices[currentIndex] : nullptr; }
  const std::vector<int>& ValueTypes() const { return valueTypes; }
  int Mode() const { return mode; }
  int GroupState(int category) const { return groupState[category]; }
  int RealChannelCount() const { return realChannelCount; }
  int ChartResolution() const { return chartResolution; }
  bool RopFlag() const { return rop; }
  int MeasureCount() const { return measureCount; }
  bool ClockByCollection() const { return clockByCollection; }
  void SetClockByCollection(bool on) { clockByCollection = on; }
  bool LoggerFirst() const { return loggerFirst; }
  const std::unordered_map<int, int>& NumberIndex() const { return numberIndex; }
  const wxArrayString& StatusNames() const { return statusNames; }
  const std::vector<int>& StatusValues() const { return statusValues; }
  const cVariableDefinitionArray& CommonSettings() const { return commonSettings; }
  const std::vector<int>& ProbePorts() const { return probePorts; }
  const std::vector<int>& ProbePortFlags() const { return probePortFlags; }

 protected:
  cVariableDefinitionArray commonSettings;

 private:
  void PostDeviceCommand(const wxString& action, cDevice* device);
  void PostGroupCommand(const wxString& text);
  void MakeCurrent(int index);
  void VirtualizeChannel(cDevice* device);
  void RemapNumbersFrom(int index);
  void NotifyUser(const wxString& caption, const wxString& text);

  std::vector<cDevice*> devices;  // owned, in creation order
  bool clockByCollection = false;
  bool loggerFirst = false;
  bool clockRunning = false;
  int64_t clockStart;
  int clockInterval = 60;
  int lastCountdown = -1;
  int measureCount = 0;
  int currentIndex = -1;
  wxArrayString statusNames;
  std::vector<int> statusValues;  // one per status name, -1 while unknown
  int chartResolution = 100;
  bool rop = false;
  std::unordered_map<int, int> numberIndex;      // device number to array index
  std::vector<int> valueTypes;                   // ascending
  std::array<int, kCategoryCount> groupState{};  // 0 no group, 1 virtual channels only, 2 a real device
  int realChannelCount = 0;
  int mode = 0;  // 1 offline
  int probeCountdown = 0;
  int lastProbedAddress = 1;
  std::vector<int> probePorts;
  std::vector<int> probePortFlags;  // one per probe port; only ports with 0 are probed
  cUserNotifier userNotifier;
};
