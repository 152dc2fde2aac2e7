// The sensor modules of the light-meter family on the addressed bus, in three layers:
//   cPex       what every module has: the measuring switch "S", the identity and settings reads, CW, TG and
//              TO, the two resets, the poll cycle on the slow tick, the comment upload, and the answers
//              "R" (measurement), "TR" (identity and comment) and "KX" (chart samples of the PAR inputs)
//   cPex485    the RS-485 modules: two PAR inputs marked attached or removed, their calibrations ("XR",
//              "XW"), the temperature registers TCO, TO, TCG and TG ("SW")
//   cPex485pH  the pH module (model 12): four electrodes with their temperatures, their calibration
//              registers ("SW", read back by "SR"), the status answer "O" and its stored measurement "R"
// Every request is a com job on the device's port, framed with the device number as address.
// Its files: module.cpp (cPex: construction, settings list, switch, resets, value types, slow tick),
// moduleanswers.cpp (cPex: "R", "TR", "KX"), rs485.cpp (cPex485), phmodule.cpp (cPex485pH) and
// replylengths.cpp (the shapes of the modules' reply items).
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>
#include <wx/string.h>

#include "core/globaltimer.h"
#include "data/dynmeasure.h"
#include "devices/device.h"
#include "devices/devicemodels.h"
#include "devices/otherletters.h"
#include "devices/replyshapes.h"

// Request ids of the modules' bus jobs.
enum : int {
  pexModuleIdDecoded = 1,  // a poll whose answer is decoded
  pexModuleIdPlain = -1,   // a command whose answer is not decoded
};

inline constexpr int kPex485pHModel = 12;
inline constexpr long kPexChartSampleDigits = 12;  // a "KX" sample: the two PAR inputs, six digits each

// The items of the modules' replies: a reply that lost or gained characters on the line is asked again.
std::span<const cItemRule> PexModuleItemRules();

// An answer without its checksum and CR, so that a field cut short by the end reads as nothing (0) instead
// of the checksum digits.
wxString PexAnswerBody(const wxString& answer);

class cPex : public cDevice, public cGlobalTimer {
 public:
  static constexpr int kStatusPollTicks = 18;  // slow ticks from one status answer to the next poll

  ~cPex() override;

  // --- Device operations ----------------------------------------------------------------------------------
  // "R", "TR" and "KX"; a poll answered with other letters goes out again (the status poll at its usual
  // time). The module classes test the job's status before they call it.
  void OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer, std::int64_t answerTime,
                   int portIndex) override;
  int DeviceCategory() const override { return 1; }
  void Virtualize() override;
  // "Ffd00", "SR", "TR"; CW (unless the no-clock flag is set), TG and TO.
  void BuildSettingsList() override;
  std::vector<int> GetValueIds() const override;
  // Only "S" switched on acts: it starts a measurement with "B01".
  void SetSwitchSetting(const wxString& name, int value) override;
  // "ResetSettingsSystem" for the current module: factory settings, then the registers read anew.
  void OnPlainCommand(cCommand* command) override;
  void AnnounceIdentity() override;
  void AddValueTypesByName(const wxArrayString& names) override;
  void RequestSettingsAgain() override;
  void ScheduleCommentUpload() override;
  void OnSlowTick() override;

  // --- Operations of the module classes ------------------------------------------------------------------
  // The record of an "R" answer's payload (from character 7); fills lastValues.
  virtual std::unique_ptr<cMeasure> BuildMeasure(int measureNumber, const wxString& payload) = 0;
  // A record of lastMeasureTime and lastValues, kept as lastMeasure.
  virtual std::unique_ptr<cMeasure> CopyLastMeasure() const = 0;
  virtual void PollParCalibration() = 0;
  // The age of the measurement an "R" answer carries.
  virtual int64_t MeasureAgeMs(const wxString& answer) const = 0;

  // The value types of one PAR input (0 or 1) once it is attached, and their ratio once both are; true when
  // any was added ("NewValueTypes" posted).
  bool AddInputValueTypes(int input);

  // --- State read by tests and pages ----------------------------------------------------------------------
  int Par1Sensor() const { return par1Sensor; }
  int Par2Sensor() const { return par2Sensor; }
  int AuxSensor() const { return auxSensor; }
  int PollCountdown() const { return pollCountdown; }
  int64_t LastMeasureTime() const { return lastMeasureTime; }
  const cMeasure* LastMeasure() const { return lastMeasure.get(); }
  const cMeasure* LastOnlineMeasure() const { return lastOnlineMeasure.get(); }
  const std::vector<int32_t>& LastValues() const { return lastValues; }
  bool PcTriggeredMeasure() const { return pcTriggeredMeasure; }

 protected:
  cPex(int modelNumber, int portIndex, bool isVirtual, const wxString& comment, int deviceNumber, bool cwOmitted);

  // A decoded poll's reply is judged by its shape and asked again when damaged; "B01" is not.
  void QueuePoll(const std::string& command, int requestId = pexModuleIdDecoded);
  // An echoed write that expects the reply letters (empty: the bare acknowledgement).
  void QueueEchoed(const std::string& command, const std::string& expected, const std::string& tag = "",
                   bool notify = true);
  // Cancels the module's jobs and tells the collection it is lost.
  void ReportLost(int port);
  void NotifyNewValueTypes();

  int pollCountdown = 1;
  cOtherLettersRetry otherLetters;
  // What the module has shown of its replies' lengths, shared with its polls' jobs.
  std::shared_ptr<cReplyShapes> replyShapes =
      std::make_shared<cReplyShapes>(std::vector{PexModuleItemRules()}, eReplyItems::whole);
  std::unique_ptr<cMeasure> lastMeasure;
  std::unique_ptr<cMeasure> lastOnlineMeasure;
  int par1Sensor = 0;
  int par2Sensor = 0;
  int auxSensor = 0;
  int64_t lastMeasureTime = 0;
  std::vector<int32_t> extraValueIds;
  std::vector<int32_t> lastValues;
  int commentWriteCountdown = 0;
  bool pcTriggeredMeasure = false;

 private:
  // moduleanswers.cpp
  void DecodeMeasurement(const wxString& answer, int64_t answerTime);
  void DecodeIdentity(const wxString& answer);
  void DecodeChartSamples(const wxString& answer, int64_t answerTime);
};

class cPex485 : public cPex {
 public:
  void OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer, std::int64_t answerTime,
                   int portIndex) override;
  // cPex's list, the calibration polls "XR00" and "XR01", PAR1CAL, PAR2CAL, TCG, TCO; starts the poll cycle.
  void BuildSettingsList() override;
  // TCO, TO, TCG, TG as their registers; PAR1CAL and PAR2CAL as "XW".
  void SetNumericSetting(const wxString& name, int value) override;
  // PAR1SENSOR and PAR2SENSOR: an input attached or removed, with a comment in the data set.
  void OnVariableCommand(cVarCommand* command) override;
  void PollParCalibration() override;

 protected:
  cPex485(int modelNumber, int portIndex, bool isVirtual, const wxString& comment, int deviceNumber, bool cwOmitted);
  // "SW", the register and the value's low byte; nothing for a cleared value.
  void WriteRegister(int reg, int value);

 private:
  void SetInput(int input, int value);
};

class cPex485pH : public cPex485 {
 public:
  cPex485pH(int portIndex, bool isVirtual, const wxString& comment, int deviceNumber, bool cwOmitted);

  // A failed job loses the module; otherwise the chain, then "O" and "SR".
  void OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer, std::int64_t answerTime,
                   int portIndex) override;
  void BuildSettingsList() override;
  void SetNumericSetting(const wxString& name, int value) override;
  void OnVariableCommand(cVarCommand* command) override;
  wxString ModelName() const override { return "PEX-485pH"; }
  std::unique_ptr<cMeasure> BuildMeasure(int measureNumber, const wxString& payload) override;
  std::unique_ptr<cMeasure> CopyLastMeasure() const override;
  int64_t MeasureAgeMs(const wxString&) const override { return 0; }

  // The polls that the status flags of an "O" answer ask for: "SR", "R", the PAR calibrations.
  void PollFlaggedData(int flags);

 private:
  void DecodeStatus(const wxString& answer, int64_t answerTime);
  void DecodeRegisters(const wxString& answer);

  // The online interval is unknown until the first "ChartResolution": no chart record before it.
  bool chartResolutionKnown = false;
};

cDevice* MakePex485pH(const cModelArguments& arguments);
