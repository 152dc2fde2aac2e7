// The light meter on the addressed bus: two PAR inputs, a leaf clip, an air sensor, a display, an interval
// clock and a ring memory of 40000 record places. Every request is a com job on the device's port, framed
// with the device number as address. It polls "O" on the slow tick and decodes the answers:
//   "R" measurement, "O" status with flags, clock and online values, "KX" and "KC" chart samples
//   "TR" identity texts, "SR" settings, "XR" PAR profiles, "ML" memory limits, "MR" memory block
// Its files: requests.cpp (construction, settings list, polls, identity and state, the slow tick),
// answers.cpp (failed and batch answers, the dispatch, "R", "O", "KX", "KC" and the records), identity.cpp
// ("TR", "SR", "XR"), settings.cpp (the setting senders and their command table), commands.cpp (plain and
// variable commands, clock control), memory.cpp (memory limits, commands and the block download) and
// replylengths.cpp (the shapes of the meter's reply items).
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <wx/string.h>

#include "core/globaltimer.h"
#include "core/valuetypeids.h"
#include "data/dynmeasure.h"
#include "data/onlinemeasure.h"
#include "devices/device.h"
#include "devices/devicemodels.h"
#include "devices/memorydevicehelper.h"
#include "devices/otherletters.h"
#include "devices/replyshapes.h"

// Request ids of the light meter's bus jobs.
enum : int {
  pexIdDecoded = 1,    // a poll whose answer is decoded
  pexIdDownload = 30,  // the first block request of a download
  pexIdBatch = deviceIdPassThrough,  // a job sent for a batch program
  pexIdEchoed = -1,    // an echoed command whose answer is not decoded
};

inline constexpr int kPex500Model = 13;
inline constexpr int kPex500RingSize = 40000;
inline constexpr int kPex500Profiles = 10;
inline constexpr long kPex500RecordChars = 64;        // a record of the memory and of "R"
inline constexpr long kPex500ChartSampleDigits = 12;  // a "KX" sample: the two PAR inputs, six digits each

// The items of the meter's replies: a reply that lost or gained characters on the line is asked again.
std::span<const cItemRule> Pex500ItemRules();

// The local wall-clock reading of the instant ms as the meter's clock takes it: seconds since 1970 as 8 hex
// digits, most significant first; "ffffffff" when they do not fit.
std::string Pex500ClockHex(int64_t ms);
// The instant ms in the PC's local time, formatted by strftime ("%H:%M:%S", "%Y-%m-%d").
wxString Pex500LocalText(int64_t ms, const char* format);

class cPex500 : public cDevice, public cMemoryDeviceHelper, public cGlobalTimer {
 public:
  cPex500(int portIndex, bool isVirtual, int firmwareVersion, const wxString& comment, int deviceNumber,
          bool cwOmitted);
  ~cPex500() override;

  // --- Device operations ----------------------------------------------------------------------------------
  void OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer, std::int64_t answerTime,
                   int portIndex) override;
  int DeviceCategory() const override { return 1; }
  void Virtualize() override;
  void BuildSettingsList() override;
  std::vector<int> GetValueIds() const override;
  void SetSwitchSetting(const wxString& name, int value) override;
  bool CanDriveClock() const override { return true; }
  void ApplyStatusValue(const wxString& name, int value) override;
  void SetNumericSetting(const wxString& name, int value) override;
  void OnPlainCommand(cCommand* command) override;
  void OnVariableCommand(cVarCommand* command) override;
  void AnnounceIdentity() override;
  wxString ModelName() const override { return "PEX-500"; }
  void RequestSettingsAgain() override;
  cCommandList GetStateCommands() override;
  void SetClockMaster(bool master) override;
  bool HasMemory() const override { return true; }
  int MemoryKind() const override { return 1; }
  void ScheduleCommentUpload() override;
  void OnSlowTick() override;

  // The age of a measurement answer: the 4 hex digits at 71, in tens of milliseconds.
  virtual int64_t MeasureAgeMs(const wxString& answer) const;
  // "XR01" to "XR0b": the ten profiles and the leaf clip calibration.
  void RequestParProfiles();

  // --- Records --------------------------------------------------------------------------------------------
  // A record of the 64-character layout; stored records carry their own time (0 for none), live ones the
  // time of the latest measurement.
  std::unique_ptr<cPex500Measure> BuildPex500Measure(int measureNumber, const wxString& record, bool stored) const;
  // The memory list's line of a stored record: date;time;PAR 1;temperature.
  static wxString MemoryRecordText(const wxString& record);

  // --- State read by tests and pages ----------------------------------------------------------------------
  int Par1Sensor() const { return par1Sensor; }
  int Par2Sensor() const { return par2Sensor; }
  int LeafclipType() const { return leafclipType; }
  int PollCountdown() const { return pollCountdown; }
  const wxString& ParProfileDescr(int n) const { return parProfileDescr[size_t(n - 1)]; }
  int64_t LastMeasureTime() const { return lastMeasureTime; }
  const cPex500Measure* LastMeasure() const { return lastMeasure.get(); }
  const cUniversalOnlineMeasure* LastOnlineMeasure() const { return lastOnlineMeasure.get(); }
  bool ClockSwitchPending() const { return clockSwitchPending; }
  bool ClockSwitchOn() const { return clockSwitchOn; }
  int64_t DeviceClock() const { return deviceClock; }
  int DownloadPosition() const { return downloadPosition; }

 protected:
  // --- Memory helper hooks --------------------------------------------------------------------------------
  void RequestMemoryBlock(int address) override;
  void ShowMemoryBlock(int address, const wxString& record) override;
  void ParseMemoryBlock(int address, const wxString& record) override;
  void OnMemoryDownloadFinished() override;
  void WarnIncompleteDownload(const wxString& text) override;

 private:
  // A read's reply (a decoded poll or a download block) is judged by its shape and asked again when damaged;
  // "B01" and a batch program's jobs are not.
  void QueuePoll(const std::string& command, int requestId = pexIdDecoded);
  void QueueEchoed(const std::string& command, const std::string& expected, const std::string& tag = "",
                   bool notify = true);
  void PostComment(int64_t time, const wxString& text);
  // The three published selections and the ten descriptions, for no particular device.
  void AppendProfileCommands(cCommandList& list) const;

  // answers.cpp: the framed answer in, each decoder gets its data without the check digits and CR (the
  // status decoder the framed one, which the reply check knows it by)
  void DispatchAnswer(const wxString& framed, int64_t answerTime);
  void DecodeMeasurement(const wxString& answer, int64_t answerTime);
  void DecodeStatus(const wxString& framed, int64_t answerTime);
  void HandleStatusFlags(int flags);
  void FollowClockSwitch(int flags);
  void DecodeChartSamples(const wxString& answer, int64_t answerTime);
  void DecodeFastSamples(const wxString& answer, int64_t answerTime);
  // identity.cpp
  void DecodeIdentity(const wxString& answer);
  void DecodeSettings(const wxString& answer, int64_t answerTime);
  void DecodeProfile(const wxString& answer);
  // memory.cpp
  void DecodeMemoryLimits(const wxString& answer);
  void DecodeMemoryBlock(const wxString& answer);
  bool OnMemoryCommand(cVarCommand* command);
  void StartBlockDownload(const std::vector<int>& list);
  void PostMemoryVariable(const wxString& name, int value);
  void EndBlockDownload(bool complete);
  // commands.cpp
  void OnSettingVariable(cVarCommand* command);
  void SetInputProfile(int input, int value);
  void SetProfileDescription(int n, const wxString& text);

  int par1Sensor = 0;
  int par2Sensor = 0;
  int leafclipType = -1;
  int pollCountdown = 1;
  cOtherLettersRetry otherLetters;
  // What the meter has shown of its replies' lengths, shared with its polls' jobs.
  std::shared_ptr<cReplyShapes> replyShapes =
      std::make_shared<cReplyShapes>(std::vector{Pex500ItemRules()}, eReplyItems::whole);
  std::unique_ptr<cPex500Measure> lastMeasure;
  std::unique_ptr<cUniversalOnlineMeasure> lastOnlineMeasure;
  int64_t lastMeasureTime = 0;
  bool clockSwitchPending = false;
  bool clockSwitchOn = false;
  int commentWriteCountdown = 0;
  bool pcTriggeredMeasure = false;
  std::array<wxString, kPex500Profiles> parProfileDescr;
  int downloadStart = 0;
  int downloadEnd = 0;
  int downloadPosition = 0;
  int downloadCount = 0;     // places of the running download
  int downloadStored = 0;    // places stored so far
  int emptyBlockRetries = 0;  // asks again for a block that came without records
  bool downloadActive = false;
  int64_t deviceClock = 0;
  int memStartAddress = 0;
  int memEndAddress = -1;
  int memDatasetCount = 0;
};

cDevice* MakePex500(const cModelArguments& arguments);
