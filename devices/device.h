// The base of every instrument object: its switch settings, status variables, numeric settings, identity
// texts and attached sensors, its part on the command bus and its switch to the virtual (disconnected) state.
// Objects are made only by the device collection's factory, which owns and deletes them.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "comm/comeventreceiver.h"
#include "core/commandprocessor.h"
#include "core/devicecollection.h"
#include "core/variabledefinition.h"
#include "devices/sensorlist.h"

class cCurrentChannelCommand;
class cMeasure;
class cVarCommand;

// The request id of the jobs that pass a batch program's bus command through a device.
enum : int { deviceIdPassThrough = 100 };

// The device number, model number, virtual flag, firmware version, comment and serial number live in the
// cDeviceBase part, where the bus's device commands read them.
class cDevice : public cComEventReceiver, public cCommandProcessor, public cDeviceBase {
 public:
  // The spare value is kept and read by nothing.
  cDevice(int modelNumber, int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber,
          const wxString& comment, int spare, bool cwOmitted);
  ~cDevice() override;

  // --- Operations that the models override ---------------------------------------------------------------
  // 0 fluorometer, 1 light meter or sensor module, 2 logger, 3 weather station, 4 Dov device, 5 user device.
  int DeviceCategory() const override = 0;
  // The device is lost: switches to 0 (announced), settings and status gone; names, texts and sensors stay.
  virtual void Virtualize();
  // Clears the virtual flag and lets every sensor register its variables again; models define theirs.
  virtual void BuildSettingsList();
  virtual std::vector<int> GetValueIds() const;
  // What the online values panel shows; the value ids unless a model says otherwise.
  virtual std::vector<int> GetOnlineValueIds() const;
  virtual void SetSwitchSetting(const wxString& name, int value);
  // True while the device's pulse switch stands for a pulse that already took its measure number before the
  // device was lost: its coming back gives it no new number.
  virtual bool ContinuesNumberedPulse() const { return false; }
  virtual bool CanDriveClock() const;
  // A status variable was set from the bus; a model sends the change to its instrument.
  virtual void ApplyStatusValue(const wxString& name, int value);
  // A numeric setting changed; a model sends it to its instrument.
  virtual void SetNumericSetting(const wxString& name, int value);
  // Names of program-side variables that only this device has.
  virtual bool HasDeviceVariable(const wxString& name) const;
  void OnPlainCommand(cCommand* command) override;
  void OnCurrentChannelCommand(cCurrentChannelCommand* command) override;
  void OnVariableCommand(cVarCommand* command) override;
  // Posts settings, status and identity texts in their global form, as the panels of the current device need.
  virtual void AnnounceIdentity();
  // Written by the data file after the device line when not empty.
  wxString ValueTypeHeaderText() const override;
  virtual void AddValueTypesByName(const wxArrayString& names);
  virtual void AttachSensors(const std::vector<int>& sensorCodes);
  wxString ModelName() const override;
  virtual void RequestSettingsAgain();
  cCommandList GetStateCommands() override;
  virtual void SetClockMaster(bool master);
  bool HasMemory() const override;
  int MemoryKind() const override;
  virtual bool IsMonitoringLogger() const;
  // "cDevice" for every device: the processor name never tells the model, ModelName does.
  virtual wxString ClassName() const;
  wxString GetProcessorName() const override;
  // The instrument's clock keeps local wall-clock time (false: UTC).
  virtual bool ClockUsesLocalTime() const;
  bool HasAlgaeSettings() const override;
  virtual void SendBusCommand(const wxString& command);
  virtual bool UsesFileDownload() const;
  // The device's own light-curve records carry the "Recovery start" marker.
  virtual bool RecordsRecoveryStart() const;
  // Lets a model write the comment into its instrument after a countdown.
  virtual void ScheduleCommentUpload();
  wxString FormatDeviceRecord() const override;
  bool HasSensorModules() const override;

  // --- Value types ---------------------------------------------------------------------------------------
  // Duplicates are kept; registers the value type's names for this device.
  void AddValueType(int id);
  bool AddValueTypeOnce(int id);
  bool HasValueType(int id) const;

  // --- Switch settings -----------------------------------------------------------------------------------
  void AddSwitchSetting(const wxString& name);
  // The first switch whose name matches exactly, case included; -1 when none.
  int IndexOfSetting(const wxString& name) const;
  // -1 for an unknown name.
  int SettingValue(const wxString& name) const;
  // True when no echo is pending; a pending echo is cleared and answered false. True for unknown names.
  bool IsSwitchEchoFree(const wxString& name);
  // The first differing report after a switch command may still show the old state: it is dropped once.
  void MarkSwitchEchoPending(const wxString& name);
  // A switch as the instrument reports it: stored and announced unless an echo was pending.
  void SetSwitchValue(const wxString& name, int on);

  // --- Status variables ----------------------------------------------------------------------------------
  // The value is -1 until one arrives; known marks definitions the instrument confirmed.
  void AddStatusVariable(const wxString& name, bool known);
  bool HasStatusVariable(const wxString& name) const;
  // -1 while no value came, NO_VALUE for an unknown name.
  int StatusValue(const wxString& name) const;
  // fromDevice: a report of the instrument (posted for the device, and globally when current); otherwise a
  // bus request, mirrored into the form it did not have. False only for an unknown name.
  bool SetStatusValue(const wxString& name, int value, bool fromDevice, bool notify, int commandDevice);

  // --- Numeric settings ----------------------------------------------------------------------------------
  // False, changing nothing, for a name the device has already.
  bool AddVariable(const cVariableDefinition& definition);
  int VariableValue(const wxString& name) const;
  int VariableValueUnlessVirtual(const wxString& name) const;
  // True only when the request was taken exactly; an adjusted value is posted back, deferred, so that the
  // requester learns what was taken. announce forces the post of a change; apply sends it to the instrument.
  bool SetVariableAt(int index, int value, bool announce, bool apply);
  bool SetVariable(const wxString& name, int value, bool announce, bool apply);
  // As SetVariable; the text is also refused (false, re-announced) when the stored value reads differently.
  bool SetVariableFromText(const wxString& name, const wxString& text, bool announce, bool apply);
  void AnnounceVariablesGlobal();
  void AnnounceStatusGlobal();
  // Only the phase-shift values of the oxygen and pyro-pH sensors (value types 206, 208) are posted.
  void PostDeviceValue(int valueType, int value);
  bool HasSensorOfKind(int kind) const;

  // --- Identity and bus helpers --------------------------------------------------------------------------
  void SetIdentity(const wxString& description, const wxString& modelNumberText, const wxString& serial, bool announce);
  void SetSerialNumber(const wxString& serial);
  void PostPlainCommand(const wxString& text, bool deferred);
  // Posts the record's values as value variables for the device (unless globalOnly) and, when current,
  // globally. Always true.
  bool SendMeasureCommands(const cMeasure& measure, bool globalOnly);

  // --- Plain state ---------------------------------------------------------------------------------------
  int PortIndex() const { return portIndex; }
  // The factory moves a virtual device to the port and firmware of the instrument found again.
  void SetPortIndex(int index) { portIndex = index; }
  void SetFirmwareVersion(int version) { firmwareVersion = version; }
  int DeviceNumber() const { return deviceNumber; }
  int ModelNumber() const { return modelNumber; }
  bool IsVirtual() const { return isVirtual; }
  int FirmwareVersion() const { return firmwareVersion; }
  bool IsCurrent() const { return current; }
  const wxString& Comment() const { return comment; }
  const wxString& ModelDescription() const { return modelDescription; }
  const wxString& ModelNumberText() const { return modelNumberText; }
  const wxString& SerialNumber() const { return serialNumber; }
  int MeasureNumber() const { return measureNumber; }
  bool IsClockMaster() const { return clockMaster; }
  void SetClockMasterFlag(bool master) { clockMaster = master; }
  bool IsCwOmitted() const { return cwOmitted; }
  int ChartResolution() const { return chartResolution; }
  const std::vector<int>& ChartResolutions() const { return chartResolutions; }
  bool RopFlag() const { return rop; }
  bool SequentialMeasurement() const { return sequentialMeasurement; }
  void SetSequentialMeasurement(bool on) { sequentialMeasurement = on; }
  int PulseDelayTicks() const { return pulseDelayTicks; }
  void SetPulseDelayTicks(int ticks) { pulseDelayTicks = ticks; }
  int Spare() const { return spare; }
  const std::vector<int>& ValueTypes() const { return valueTypes; }
  const wxArrayString& SwitchNames() const { return switchNames; }
  const std::vector<int>& SwitchValues() const { return switchValues; }
  const std::map<wxString, int>& StatusValues() const { return statusValues; }
  const cVariableDefinitionArray& Definitions() const { return definitions; }
  cSensorList& Sensors() { return sensors; }
  const cSensorList& Sensors() const { return sensors; }
  const std::deque<int>& BatchRequestIds() const { return batchRequestIds; }

 protected:
  // The definition's current value for the device and, when current, globally.
  void PostDefinition(int index, bool deferred);
  // For this device: its own number, or -1 while it is the current device.
  bool IsAddressedBy(int commandDevice) const;
  // Calls post with the device number and, when the device is current, again with -1, the number under which
  // the panels of the current device listen.
  template <class Post>
  void PostForDeviceAndCurrent(Post post) {
    post(deviceNumber);
    if (current) post(-1);
  }
  // The head of a model's answer handling. The answer to a pass-through job goes back to its batch program
  // whatever became of the exchange: its failure says nothing about this device's own instrument. Any other
  // failed exchange drops the port's queued jobs and has the collection virtualize this device; a virtual
  // device takes nothing more. True when the answer is left to the model.
  bool TakeAnswerHead(int status, int requestId, const wxString& answer, int portIndex);

  std::vector<int> valueTypes;
  int portIndex;
  bool current = false;
  wxArrayString switchNames;
  std::vector<int> switchValues;
  std::vector<unsigned char> echoPending;
  std::map<wxString, int> statusValues;
  std::map<wxString, int> statusMarks;  // 0 defined as known, -1 otherwise
  cVariableDefinitionArray definitions;
  int measureNumber = 0;
  int onlineValueCount = 0;
  bool clockMaster = true;
  bool cwOmitted;
  wxString modelDescription;
  wxString modelNumberText;
  std::vector<int> chartResolutions;  // selectable online chart resolutions in ms
  bool rop = false;
  int chartResolution = 100;  // ms; models choose their own
  cSensorList sensors;
  bool sequentialMeasurement = false;
  int pulseDelayTicks = 0;
  // The batch programs' request ids of the pass-through jobs still on the port, oldest first: the port sends
  // one job at a time, so their answers come in this order.
  std::deque<int> batchRequestIds;

 private:
  void OnSettingCommand(cVarCommand* command);
  void OnStatusCommand(cVarCommand* command);
  void OnOtherVarsCommand(cVarCommand* command);
  void PostText(const wxString& name, const wxString& text, int device, bool deferred);

  int spare;
};
