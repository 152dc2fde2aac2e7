// The second-generation bus fluorometers: cBasicVell2Tov and the two thin models on it. Over cBusTov2 the
// family adds flag registers, the settings dumps "S" and "SE", the device clock "AR", text messages "KT",
// three instrument calibrations followed in a progress window, porometer and spectrometer commands, two
// built-in sensor modules (oxygen "01", leaf clip "02") and a coloured light list.
// Its files: vell2tov.cpp (construction, settings list, value ids, the thin models and their makers),
// answers.cpp (the replies), settingcommands.cpp (changed settings to register commands) and commands.cpp
// (plain commands, calibration windows, clock poll, light list, online values).
#pragma once
#include <cstdint>
#include <vector>

#include "devices/bustov/bustov.h"

struct cModelArguments;

// Request ids of this family's polls besides the decoded ones of cBusTov.
enum : int {
  vell2IdSpectrometer = 2,  // "B86", "B87"
  vell2IdClock = 5,         // "AR"
};

// The three calibrations that the instrument runs by itself and reports in its status reply.
struct cVell2Calibration {
  const char* statusVariable;
  const char* program;      // the program code in the status reply while it runs
  const char* openCommand;  // the progress window's open command
  const char* action;       // the command that starts it
  bool requestsLightList;   // its end changes the light list
};
extern const cVell2Calibration kVell2Calibrations[3];

class cBasicVell2Tov : public cBusTov2 {
 public:
  cBasicVell2Tov(int modelNumber, int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber,
                 const wxString& comment, int spare, bool cwOmitted, bool subscribe);

  // --- Device and fluorometer operations -----------------------------------------------------------------
  void OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer, std::int64_t answerTime,
                   int portIndex) override;
  void BuildSettingsList() override;
  std::vector<int> GetValueIds() const override;
  virtual std::vector<int> GetValueIdsReduced() const;
  // Only for a live device, a switch it has and a known value (0 or on).
  void SetSwitchSetting(const wxString& name, int value) override;
  bool CanDriveClock() const override { return true; }
  wxString ModelName() const override { return "unknown Vell-TOV"; }
  bool UsesFileDownload() const override { return true; }
  bool RecordsRecoveryStart() const override { return true; }
  void ScheduleCommentUpload() override { commentWriteCountdown = 60; }
  bool AllowsLongCw() const override { return true; }
  // "SW" in steps of 0.1 s, read unscaled from the settings reply.
  void AddSwVariable() override;
  int ReadSwSetting(const wxString& twoCharacters) const override;
  // New firmware tells its settings changes through the revision nibbles of "O", so "S" is read only then.
  bool SuppressesSettingsPoll() const override { return firmwareAbove99; }
  virtual bool HasMlcolSettings() const { return false; }

  // --- Setting commands (settingcommands.cpp) ------------------------------------------------------------
  void ApplyStatusValue(const wxString& name, int value) override;
  void SetNumericSetting(const wxString& name, int value) override;
  // "B42" (system) or "B41", then "S" is read again.
  void SendResetSettings(bool system) override;
  void SendSwitchBEEP(bool on) override;
  void SendSwitchSPEC_SATHOOK(bool on) override;
  void SendSpecAutoRange(bool on);
  void StartupQueries() override;

  // --- Plain commands, clock, light list and online values (commands.cpp) -------------------------------
  void OnPlainCommand(cCommand* command) override;
  void AnnounceIdentity() override;
  cCommandList GetStateCommands() override;
  void OnSlowTick() override;
  void AddModelCurveVariables() override;
  void AddLightListVariables() override;
  void ParseLightList(const wxString& answer) override;
  // The oxygen, air-humidity and two auxiliary words of the status reply, NO_VALUE where it ends early.
  void AddModelOnlineValues(const wxString& statusItem) override;

  // --- State read by the tests ---------------------------------------------------------------------------
  bool ExtendedHardware() const { return extendedHardware; }
  void SetExtendedHardware(bool on) { extendedHardware = on; }
  bool FirmwareAbove99() const { return firmwareAbove99; }
  int ClockPollCounter() const { return clockPollCounter; }
  bool HasDeviceClock() const { return deviceClockValid; }
  int64_t DeviceClockMs() const { return deviceClockMs; }
  const std::vector<int>& LightListColours() const { return lightListColours; }
  unsigned CalibrationProgress() const { return calibrationProgress; }
  int FofsValue() const { return fofsValue; }

 protected:
  // --- Replies (answers.cpp) -----------------------------------------------------------------------------
  void DecodeClock(const wxString& answer);
  void DecodeExtendedSwitches(const wxString& answer);
  void DecodeStatusReply(const wxString& answer);
  void FollowCalibrations(const wxString& answer);
  void TakeResultValues(const wxString& answer);
  void DecodeSettingsDump(const wxString& answer);
  void DecodeTextMessage(const wxString& answer);

  // --- Calibration windows (commands.cpp) ----------------------------------------------------------------
  void OpenCalibrationWindow(const cVell2Calibration& calibration);
  void CloseCalibrationWindow(const cVell2Calibration& calibration);
  // An echoed command tagged with its text, whose answer comes back to OnComAnswer.
  void QueueTagged(const std::string& command);
  void PostPlainCommandOn(int channel, const wxString& text);
  // "DeviceDate" and "DeviceTime" of the last clock reply, in UTC, as text variables for the device given.
  cCommandList DeviceClockCommands(int device, bool dateFirst) const;

  int lastSRevision = -1;   // low nibble of the change byte of "O": a new one re-reads "S"
  int lastSERevision = -1;  // its high nibble: a new one re-reads "SE"
  bool extendedHardware = false;  // the device has "EPARSEL", "LG2" and "LO2"
  int clockPollCounter = 48;      // slow ticks since the last clock reply, -1 while a poll is outstanding
  bool deviceClockValid = false;
  int64_t deviceClockMs = 0;      // the last device time read by "AR", ms since 1970 in UTC
  std::vector<int> lightListColours;  // one colour code per light-list step
  unsigned calibrationProgress = 0;   // the last count passed to the calibration window
  int fofsValue = 0;                  // value type 207 from "O"
  bool lpReportPending = false;       // the next "LP" of "O" may still show the state before "LP" was sent
  // The start-up clear of the message flag waits for the first status reply: sent before it, it would take
  // a message that waits already, unread; a waiting one is read first and its own clear does the rest.
  bool startupMessageClearOwed = false;
  bool firmwareAbove99;
};

class cBramel3Tov : public cBasicVell2Tov {
 public:
  cBramel3Tov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber, const wxString& comment, int spare,
              bool cwOmitted);
  std::vector<int> GetValueIds() const override;
  bool CanDriveClock() const override { return false; }
  // The main window gives it the control and sensor pages, hidden until chosen from the View menu.
  bool HasAlgaeSettings() const override { return true; }
  wxString ModelName() const override { return "BRAMEL-TOV-III"; }
};

// Built by the factory as the base class with model number 36 and the extended hardware.
class cGorveTov : public cBasicVell2Tov {
 public:
  using cBasicVell2Tov::cBasicVell2Tov;
  bool CanDriveClock() const override { return false; }
  wxString ModelName() const override { return "GORVE-TOV"; }
};

cDevice* MakeBramel3Tov(const cModelArguments& arguments);
cDevice* MakeGorveTov(const cModelArguments& arguments);
// The factory's EPARSEL step of the family.
void SetVell2ExtendedHardware(cDevice* device);
