// The abstract fluorometer: the switches and value types every fluorometer has, the state of its saturation
// pulses, curves and online values, its light list, and its 50 ms work on the global timer. Classic ASCII
// devices and bus devices both derive from it; the operations through which pulses and curves reach an
// instrument are theirs.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <wx/string.h>

#include "core/globaltimer.h"
#include "core/valuetypeids.h"
#include "devices/device.h"

class cMeasure;
class cOnlineMeasure;
class cSatMeasure;

class cTov : public cDevice, public cGlobalTimer {
 public:
  // spare goes to the device base and is read by nothing; subscribe puts the device on its eight channels.
  cTov(int modelNumber, int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber, const wxString& comment,
       int spare, bool subscribe, bool cwOmitted, bool farRed);
  ~cTov() override;

  // --- Device operations ---------------------------------------------------------------------------------
  int DeviceCategory() const override { return 0; }
  // Also stops the 50 ms work.
  void Virtualize() override;
  void BuildSettingsList() override;
  std::vector<int> GetValueIds() const override { return {vt_cFt, vt_cPar, vt_cTemp, vt_cUbat}; }
  void AnnounceIdentity() override;
  void AttachSensors(const std::vector<int>& sensorCodes) override;
  wxString ModelName() const override { return "Unknown TOV"; }
  // Marks every setting as without value and asks the instrument for them again.
  void RequestSettingsAgain() override;
  void SetClockMaster(bool master) override;
  void ScheduleCommentUpload() override { commentWriteCountdown = 150; }
  void OnSlowTick() override;
  // Beyond the device's: the settings reset with the system settings, the clock sync and "FZS".
  void OnPlainCommand(cCommand* command) override;
  // Beyond the device's: the measurement clock "C" and the light-list change.
  void OnVariableCommand(cVarCommand* command) override;

  // --- Operations through which pulses, curves and settings reach the instrument ------------------------
  virtual void StartSaturationPulse() = 0;
  virtual void SendSaturationPulse() = 0;
  virtual void SendResetSettings(bool system) = 0;
  virtual void SendTimeSync() = 0;
  virtual void SendClockSwitch(bool on);
  // A new light list for the current device; the models that write one to their instrument replace it.
  virtual void OnLightListChange(const std::vector<int>& values);
  virtual void OnSatMeasureBuilt();
  virtual bool HasFZRegister() const { return true; }
  virtual bool AllowsLongCw() const { return false; }
  // Light-curve steps: LCL + 1; 9 without LCL or without a value in it.
  virtual int LightCurveStepCount() const;
  // Induction-curve steps: ICL + 1; 14 without ICL or without a value in it.
  virtual int InductionCurveStepCount() const;
  virtual int RecoveryStepCount() const { return 7; }
  virtual void PollStatus();
  virtual void StartupQueries() = 0;
  // The values a model adds to the online record of a status item.
  virtual void AddModelOnlineValues(const wxString& statusItem);
  virtual void AddModelCurveVariables();
  virtual void AddSwVariable();

  // --- Switch settings to the instrument ----------------------------------------------------------------
  // The one road by which a requested switch change reaches the instrument: sent, stored, announced and,
  // for most switches, the next differing status report dropped as a stale echo.
  void SetSwitchSetting(const wxString& name, int value) override;
  // The senders of the switches: empty here; the bus and classic devices and the models replace them.
  virtual void SendSwitchM(bool on);
  virtual void SendSwitchMLF(bool on);
  virtual void SendSwitchA(bool on);
  virtual void SendSwitchFR(bool on);
  virtual void SendSwitchMLB(bool on);
  virtual void SendSwitchD(bool on);
  virtual void SendSwitchEPAR(bool on);
  virtual void SendSwitchPM(bool on);
  virtual void SendSwitchMPA(bool on);
  virtual void SendSwitchAY(bool on);
  virtual void StartLightCurve();
  virtual void StartLightCurveWithRecovery();
  virtual void StartInductionCurve();
  virtual void StartInductionCurveWithRecovery();
  virtual void SendSwitchBEEP(bool on);
  virtual void SendSwitchSPEC_SATHOOK(bool on);
  virtual void SendSwitchFOM(bool on);
  virtual void SendSwitchACTHAL(bool on);
  virtual void SendSwitchSATACTLED(bool on);
  virtual void StopCurve();
  virtual void StartFoFm();
  virtual void SendSwitchAutoFrequency(bool on);
  // A register bit that goes out on every request, changed or not ("DAY", "SLO", "PUMP", ...).
  virtual void SendDirectSwitch(const wxString& name, bool on);

  // --- Attached sensors, value lists and online records -------------------------------------------------
  void AddSensorForCode(int code);
  // Kinds 2 and 5-12; any other kind only leaves a trace line.
  void AddSensor(int kind);
  // The sensor item "KR" of a pulse result.
  void DecodeSensorValuesItem(const wxString& text);
  // An answer to a sensor poll: the sensor's two-character id, then its data.
  void DispatchSensorAnswer(const wxString& text);
  // Null while the online values are not valid; the caller owns the record.
  std::unique_ptr<cMeasure> CreateOnlineMeasure(const wxString& statusItem);
  // The fast chart stream "KC"; only with ROP on and chart resolution 500.
  void DecodeChartItem(const wxString& text, int64_t answerTime);
  std::unique_ptr<cMeasure> ParsePorometerMeasure(const wxString& text, int64_t time);

  // --- Variables and curve state -------------------------------------------------------------------------
  // The common tail of every settings list: definitions, start-up queries, then the 50 ms work starts.
  void SetupTovVariables();
  void PostOnlineValues();
  void PostLastSatGraph();
  // Switches the pending curve off and clears the progress display.
  void EndCurveRun();
  // The trace of one pulse, 4 hex digits per sample: attached to the pending record, which is delivered.
  void OnSatGraph(const wxString& text);
  // The record's values as value variables: for the device and, when current, globally; globalOnly posts
  // only the global copies, and only for the current device.
  void SendMeasureCommands(const cMeasure& record, bool globalOnly);
  // The value of one value type in the sensor-value table.
  void SetSensorValue(int valueType, int value);
  int SensorValue(int valueType) const;
  void AddSensorValueId(int valueType);
  bool HasSensorValueId(int valueType) const;

  // --- State read by the decoders and by tests -----------------------------------------------------------
  int PollCountdown() const { return pollCountdown; }
  void SetPollCountdown(int ticks) { pollCountdown = ticks; }
  int64_t PulseTime() const { return pulseTime; }
  void SetPulseTime(int64_t ms) { pulseTime = ms; }
  int WatchdogCount() const { return watchdogCount; }
  void SetWatchdogCount(int count) { watchdogCount = count; }
  const cSatMeasure* PendingSatMeasure() const { return pendingSat.get(); }
  const cSatMeasure* LastSatMeasure() const { return lastSat.get(); }
  const wxString& SatGraphText() const { return satGraphText; }
  const std::vector<int>& LightList() const { return lightList; }
  bool FarRed() const { return farRed; }
  bool OnlineValid() const { return onlineValid; }
  bool RecordNow() const { return recordNow; }
  const wxString& RunningCurve() const { return runningCurve; }
  int CommentWriteCountdown() const { return commentWriteCountdown; }
  std::vector<int>& ExtraOnlineIds() { return extraOnlineIds; }
  std::vector<int>& ExtraOnlineValues() { return extraOnlineValues; }
  std::vector<int>& ExtraSatIds() { return extraSatIds; }
  std::vector<int>& ExtraSatValues() { return extraSatValues; }

 protected:
  // Every 50 ms tick: the chart sampling counter, the status poll countdown and the comment write.
  void OnTovTick();
  // The comment write: the first 20 characters through the code page, "?" where it has no byte.
  virtual void WriteComment();
  // Asks a sensor whose poll flag is set for its data, with every status poll.
  virtual void SendSensorPoll(const std::string& idText);
  // Announces a switch change on the Status channel for the device number.
  void PostSwitch(const wxString& name, int value);
  // Sets a switch directly and announces it; nothing for an unknown name or an unchanged value.
  void StoreSwitch(const wxString& name, int value);
  // Sets a switch without announcing it; nothing for an unknown name.
  void StoreSwitchQuietly(const wxString& name, int value);
  // A curve switch that changed: starts the curve run with its progress count, or stops it.
  void SwitchCurve(const wxString& name, bool on, void (cTov::*start)(), bool light, bool recovery);
  // A value-type variable for the device number and, when current, for device -1.
  void PostValue(int valueType, int value, bool globalFirst = false);

  std::vector<int> extraOnlineIds;
  std::vector<int> extraOnlineValues;
  int pollCountdown = 0;
  bool recordNow = false;
  int commentWriteCountdown = 0;
  int pcValue = 0;
  int progressStep = 0;
  bool onlineValid = false;
  int onlineFt = NO_VALUE;
  int onlinePar = NO_VALUE;
  int onlineBattery = NO_VALUE;
  int onlineTemperature = NO_VALUE;
  std::unique_ptr<cSatMeasure> lastSat;
  std::unique_ptr<cSatMeasure> pendingSat;
  wxString satGraphText;
  std::vector<int> extraSatIds;  // the extra values of the pending pulse
  std::vector<int> extraSatValues;
  std::vector<int> lightList;
  int64_t pulseTime = 0;
  wxString runningCurve;
  int chartSamplingCounter = 0;
  int watchdogCount = 0;
  bool referenceValid = false;
  int referenceFo = 0;
  int referenceFm = 0;
  int referenceFvFm = 0;
  bool farRed;
  std::vector<int> currentValueIds;  // the sensor-value table
  std::vector<int> currentValues;
  bool clockState = false;
  bool skipClock = false;
  int chartSampleInterval = 200;  // ms between the samples of the chart item
};
