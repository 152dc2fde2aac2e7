// The device collection: the one owner of every device object. It keeps the devices in creation order,
// finds them by number, tracks the current channel, groups them by category, turns lost devices into
// virtual channels and back, and creates devices through its factory.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <tuple>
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
// Milliseconds of a monotonic clock; the measurement clock reads it, tests replace it.
using cClockSource = std::function<int64_t()>;

class cDevices : public cCommandProcessor, public cGlobalTimer, public cComEventReceiver, public cDeviceCollection {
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
  // The group value of every status name from the switches of the real devices, with the curve records,
  // the pulse count and the recovery start that its changes bring.
  void AggregateStatus();
  // Whether every real device whose pulse switch is on continues a pulse numbered before its loss.
  bool OnlyContinuedPulses() const;

  // --- Channels, groups and virtual channels ---------------------------------------------------------------
  void SelectAdjacentDevice(bool forward) override;
  void CountRealChannel(bool added);
  void UpdateGroupOnAdd(cDevice* device);
  void UpdateGroupOnVirtualize(cDevice* device);
  // A virtual channel whose instrument answered again; it already carries its new port and firmware.
  void DevirtualizeChannel(int index);
  // Removes and deletes every virtual channel.
  void RemoveVirtualChannels() override;
  void GoOffline();

  // --- Factory --------------------------------------------------------------------------------------------
  // The one place where devices come into being; null when nothing was made (number taken, type 41, unknown
  // type or a model not built, outdated firmware).
  cDevice* CreateDevice(int portIndex, int deviceNumber, int modelType, int firmwareVersion, bool isVirtual,
                        const wxString& comment, int spare);
  // The end of the device search: a connected device at the found address; false when none was made.
  bool CreateDeviceFromId(int portIndex, const cFoundDevice& device) override;
  // A device of a data file; the serial number is set without announcing it.
  cDevice* CreateVirtualDevice(int portIndex, int deviceNumber, int modelType, int firmwareVersion,
                               const wxString& comment, const wxString& serial, int spare);
  void SetUserNotifier(cUserNotifier notifier) { userNotifier = std::move(notifier); }

  // --- Measurement clock and hot-plug probe ---------------------------------------------------------------
  // Sets the status switch that "CI" selects for all devices.
  void FireClockAction();
  void OnSlowTick() override;
  // The answers to the probe jobs.
  void OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer, std::int64_t answerTime,
                   int portIndex) override;
  void SetClockSource(cClockSource source);
  bool ClockRunning() const { return clockRunning; }
  int ClockInterval() const { return clockInterval; }
  int ProbeCountdown() const { return probeCountdown; }
  int LastProbedAddress() const { return lastProbedAddress; }

  // --- Variable names ---------------------------------------------------------------------------------------
  // Name classes: 0 free, 1 common setting, 2 device setting, 3 a collection status name, 4 device status,
  // 5 device-specific variable.
  int ClassifyVariableName(const wxString& name, int deviceNumber) const;
  int ClassifyVariableNameAnyDevice(const wxString& name) const;
  bool IsReservedName(const wxString& name) const;
  bool AnyDeviceHasVariable(const wxString& name) const;
  // The current values of the main measurement settings: plain and device-qualified names to value texts.
  std::map<wxString, wxString> BuildVariableNameMap() const;
  // The map as comment records, one for the plain names and one per device.
  void DeliverVariableNames();

  // --- Bus ------------------------------------------------------------------------------------------------
  void OnPlainCommand(cCommand* command) override;
  void OnCurrentChannelCommand(cCurrentChannelCommand* command) override;
  void OnVariableCommand(cVarCommand* command) override;
  void OnDeviceCommand(cDeviceCommand* command) override;
  cCommandList GetStateCommands() override;
  wxString GetProcessorName() const override;

  // --- State, read by panels and by the collection's own steps ---------------------------------------------
  int Count() const { return static_cast<int>(devices.size()); }
  cDevice* At(int index) const { return devices[index]; }
  // The same, as the data-file writers see them; null for an index outside the array.
  int DeviceCount() const override { return Count(); }
  const cDeviceBase* DeviceAt(int index) const override;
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
  // The outdated-firmware box of a probe find: once per port, address, model and firmware, never nested.
  void NotifyOutdatedFirmware(int portIndex, int deviceNumber, int modelType, int firmwareVersion,
                              const wxString& text);
  void OnStatusVariable(cVarCommand* command);
  void OnClockStatus(cVarCommand* command);
  void OnCommonSettingVariable(cVarCommand* command);
  // Every device takes the common value; a device that refuses is told the common value, deferred.
  void ApplyCommonToAll(const cVariableDefinition& common);
  void StepCommonSetting(const wxString& name, bool up, bool coarse);
  void PostCurveRecord(int kind, const char* description);
  void PostCountdown(int seconds);
  int64_t ClockNow() const;
  void ProbeNextAddress();

  std::vector<cDevice*> devices;  // owned, in creation order
  bool clockByCollection = false;
  bool loggerFirst = false;
  bool clockRunning = false;
  int64_t clockStart = 0;
  cClockSource clockSource;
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
  std::vector<int> probePortFlags;                         // one per probe port; only ports with 0 are probed
  bool probeFinding = false;                               // the factory runs for a probe answer
  bool noticeOpen = false;                                 // a box of the user notifier is showing
  std::set<std::tuple<int, int, int, int>> outdatedShown;  // port, address, model, firmware of probe finds
  cUserNotifier userNotifier;
};
