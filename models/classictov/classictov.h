// The fluorometers of the older generation, which speak the classic protocol: ASCII commands ended by CR and
// sent one character at a time, fixed-length binary replies for status, measurements and memory records, and
// text replies ended by LF for the device clock, the memory size and the light list. One class serves the
// seven models; each model class only names itself, every other difference is a row of the model table.
//   status record, "&" (id 1)            DecodeStatusRecord, with the pulse watch (id 16)      status.cpp
//   pulse record "oc" (ids 2, 3), trace "op" (4), online curve "/" (8), settings block "%" and "qs" (6, 5),
//   light list "lr" (7), clock "tim"/"dat" (9, 10), memory size "me" (14), ring check "ob4000" (15)
//                                                                                          replies.cpp
//   memory blocks "ob" (11, 12, 13), "MemDownload", "MemClear", the progress window             memory.cpp
//   the records of a memory page and the settings block into data records and variables         records.cpp
// The commands: the settings list, switch, curve, pulse, light-list and flag senders           settings.cpp;
// the polls, the start-up queries, the clock query and the clock setting                        requests.cpp.
// Construction, the model table, the setting changes and the dispatch by request id: classictov.cpp; the
// model classes and their makers: classicmodels.cpp.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

#include "devices/downloadend.h"
#include "devices/tov.h"

// Request ids of the classic jobs.
enum : int {
  clIdNoReply = -1,     // fire and forget, or an echo that the job checks itself
  clIdStatus = 1,       // "&", 22-byte status record
  clIdSatRecord = 2,    // "oc\r", 32 or 64 bytes
  clIdFoFmRecord = 3,   // "oc\r" for an Fo/Fm record
  clIdSatGraph = 4,     // "op\r", 256 bytes (52 on model 35)
  clIdStartup = 5,      // "qs\r", 184 bytes with the settings block at byte 127
  clIdSettings = 6,     // "%", 35-byte settings block
  clIdLightList = 7,    // "lr\r", text
  clIdOnlineCurve = 8,  // "/", samples ended by "@@"
  clIdTime = 9,         // "tim\r", text
  clIdDate = 10,        // "dat\r", text
  clIdFirstBlock = 11,  // "ob" + n + "\r", 32 bytes and an XOR byte
  clIdNextBlock = 12,   // the following blocks
  clIdSpareBlock = 13,  // handled like 12; no classic job sends it
  clIdMemorySize = 14,  // "me\r", text
  clIdRingCheck = 15,   // "ob4000\r", 33 bytes
  clIdPulseWatch = 16,  // "&" while a pulse is watched
};

// What one model is: its class and names, and the capabilities the code asks of it.
struct cClassicModel {
  int number;
  const char* className;
  const char* modelName;
  const char* description;  // stored in the identity; null for none
  bool hasMemory;
};

// The row of a classic model number; null for any other number.
const cClassicModel* FindClassicModel(int modelNumber);

// A set of classic model numbers as bits; kAllClassicModels holds every one.
using cClassicModelSet = unsigned;
constexpr cClassicModelSet ClassicModels(std::initializer_list<int> numbers) {
  cClassicModelSet set = 0;
  for (int n : numbers) set |= 1u << (n - 16);
  return set;
}
inline constexpr cClassicModelSet kAllClassicModels = ~0u;
inline bool InClassicModels(cClassicModelSet set, int model) { return (set >> (model - 16)) & 1u; }

class cClassicTov : public cTov {
 public:
  static constexpr int kRingSize = 4000;          // records in the device memory
  static constexpr int kRecordBytes = 32;         // one memory or pulse record
  static constexpr int kStatusPollTicks = 18;     // slow ticks from a status reply to the next poll
  static constexpr int kPulseWatchReplies = 50;   // watched replies without the pulse before it is sent again
  static constexpr int kPulseResends = 2;         // re-sends before the watch gives up
  static constexpr int kBlockTimeoutTicks = 100;  // per attempt of a memory block
  static constexpr int kFailedBlocksInARow = 3;   // the download ends after so many lost blocks

  cClassicTov(int modelNumber, int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber);
  ~cClassicTov() override;

  // --- Device and fluorometer operations -----------------------------------------------------------------
  void OnRawComAnswer(int status, int requestId, const std::string& command, const std::string& answer,
                      std::int64_t answerTime, int portIndex) override;
  bool WantsRawAnswer() const override { return true; }
  std::vector<int> GetValueIds() const override;
  void SetSwitchSetting(const wxString& name, int value) override;
  // The model's variables, then the fluorometer's; the clock query starts 42 ticks later.
  void BuildSettingsList() override;
  bool CanDriveClock() const override { return true; }
  void SetNumericSetting(const wxString& name, int value) override;
  // The program-side settings "Pseudo_AW_Plain" and "Pseudo_LightListEdit".
  bool HasDeviceVariable(const wxString& name) const override;
  void OnPlainCommand(cCommand* command) override;
  void OnVariableCommand(cVarCommand* command) override;
  cCommandList GetStateCommands() override;
  bool HasMemory() const override;
  int MemoryKind() const override { return 1; }
  // A lost device ends its memory download itself: no plain command reaches a virtual device.
  void Virtualize() override;
  // Nothing while a memory download runs, so that the blocks have the port to themselves; on models with
  // memory the clock query every 90 ticks.
  void OnSlowTick() override;

  // --- Pulses, curves and settings to the instrument -----------------------------------------------------
  // A pulse asked for by the user: a new watch with its re-sends counted from none.
  void StartSaturationPulse() override;
  // "s\r", then the watch of the pulse with "&" (id 16).
  void SendSaturationPulse() override;
  // "pazsys" for the system settings of model 35, "paz" otherwise.
  void SendResetSettings(bool system) override;
  // "tim" + HHMM, then "dat" + DDMMYY, of the PC's local time.
  void SendTimeSync() override;
  void StartupQueries() override;
  // "&" (id 1), then "/" (id 8).
  void PollStatus() override;
  void SendSwitchSPEC_SATHOOK(bool) override {}
  void SendSwitchM(bool on) override;
  void SendSwitchMLF(bool on) override;
  void SendSwitchA(bool on) override;
  void SendSwitchFR(bool on) override;
  void SendSwitchMLB(bool on) override;
  void SendSwitchD(bool on) override;
  void SendSwitchEPAR(bool on) override;
  void SendSwitchPM(bool on) override;
  void SendSwitchMPA(bool on) override;
  void SendSwitchAY(bool on) override;
  void SendSwitchBEEP(bool on) override;
  void SendSwitchFOM(bool on) override;
  void SendSwitchACTHAL(bool on) override;
  void SendSwitchSATACTLED(bool on) override;
  void SendSwitchAutoFrequency(bool on) override;
  void StartLightCurve() override;
  void StartLightCurveWithRecovery() override;
  void StartInductionCurve() override;
  void StartInductionCurveWithRecovery() override;
  void StopCurve() override;
  // "fms", and "S" set and announced as for a pulse.
  void StartFoFm() override;
  // Each level that differs from the stored list as "ll" + step letter + level; at most 13 levels count.
  void OnLightListChange(const std::vector<int>& values) override;
  void SendClockSwitch(bool on) override;
  // Model 23: minus bytes 9-10 of the status record as the depth.
  void AddModelOnlineValues(const wxString& statusItem) override;

  // --- The classic's own requests and decoders -------------------------------------------------------------
  // code + value text + CR as an echoed job.
  virtual void SendEchoedSetting(const std::string& code, const std::string& valueText);
  // The text as a plain job without reply.
  virtual void SendTextCommand(const std::string& text);
  // Starts or stops the leaf-clip calibration on the instrument.
  virtual void SendLCalib(bool on);
  // "oc\r": one or two records, request id 3 for an Fo/Fm record.
  virtual void RequestOcBlock(bool twoRecords, bool foFm);
  // "op\r": the pulse trace.
  virtual void RequestOpBlock();
  // "%": the settings block.
  virtual void RequestParameters();
  // "lr\r": the light list.
  virtual void RequestLightList();
  virtual void ParseParameterBlock(const std::string& block);
  // One 32-byte memory record into data records.
  virtual void ParseMemoryRecord(int recordNumber, const std::string& record);
  // Every download starts with it: no curve open, no settings record waiting.
  virtual void ResetMemoryDecoding();
  // Every end of a download: the open curve closed, "DownloadFinished", the progress window closed.
  virtual void FinishDownload();
  // Posts "MemContent" for one record.
  void PostMemoryContent(int index, const std::string& record);

  // --- State read by the decoders and by tests -----------------------------------------------------------
  int MemoryStartIndex() const { return memoryStart; }
  int MemoryLastIndex() const { return memoryLast; }
  int MemoryRecordCount() const { return memoryCount; }
  bool RingWrapped() const { return ringWrapped; }
  bool DownloadRunning() const { return downloadRunning; }
  int PulsePollCount() const { return pulsePollCount; }
  int IdlePollCount() const { return idlePollCount; }
  // The memory window as an "me" reply leaves it; for tests and the start-up.
  void SetMemoryWindow(int start, int last, int count) {
    memoryStart = start;
    memoryLast = last;
    memoryCount = count;
  }
  void SetRingWrapped(bool wrapped) { ringWrapped = wrapped; }
  int ClockQueryTicks() const { return clockQueryTicks; }
  int64_t LastDownloadTime() const { return lastDownloadMs; }

 protected:
  const cClassicModel& Model() const { return *model; }
  // The PC's clock that sets the instrument's, in ms since 1970.
  virtual int64_t PcClockMs() const;
  // The memory content line of one record ("-;-;-;-;-;-" for a settings record).
  std::string MemoryContentLine(const std::string& record) const;

  // The settings text of a settings record of the memory.
  std::string SettingsText(const std::string& record) const;
  // Closes a curve opened by the downloaded records, 1 ms after the last measure.
  void MarkCurveEnd();

  int curveSteps[2] = {0, 0};  // records since a downloaded light [0] or induction [1] curve began; 0: none
  int memoryStart = 0;
  int memoryLast = -1;
  int memoryCount = 0;
  int ringBufferSize = kRingSize;
  bool ringWrapped = false;
  bool downloadRunning = false;
  std::string pendingSettings;  // the last settings record of the memory, written before the next measure
  int importReference[2] = {NO_VALUE, NO_VALUE};  // F and Fm' of the last Fo/Fm record of the memory
  int64_t lastDownloadMs = 0;                     // the time of the last measure of the memory; 0: none
  int currentBlock = 0;
  int idlePollCount = 0;
  int pulsePollCount = -1;
  int clockQueryTicks = 0;  // slow ticks since the last clock query; negative: none
  bool calibrationLightOn = false;

 private:
  // The dispatch steps.
  void WatchPulse(int requestId, const std::string& answer);
  void QueuePulsePoll();
  // The senders of settings.cpp and requests.cpp.
  void SendSwitchRow(const char* operation, bool on);
  // A text poll: command + CR, the reply ended by LF.
  void PollText(const std::string& command, int requestId);
  // A binary poll of a fixed length.
  void PollBinary(const std::string& command, int requestId, int length);
  void DecodeStatusRecord(const std::string& answer);
  void FollowCalibration(int byte3, int step);
  void FollowClock(int byte0, int clockSeconds);
  void EndIdleWork(bool pulseJustEnded);
  void TakeLiveValues(const std::string& answer);
  // The replies of replies.cpp.
  void DecodeSatRecord(int requestId, const std::string& answer, std::int64_t answerTime);
  void DecodeSatGraph(const std::string& answer);
  void DecodeOnlineCurve(const std::string& answer, std::int64_t answerTime);
  void DecodeLightList(const std::string& answer);
  void DecodeDeviceTime(const std::string& answer);
  void DecodeDeviceDate(const std::string& answer);
  void DecodeMemorySize(const std::string& answer);
  void PostMemoryWindow();
  int FzOffset() const;
  // The download of memory.cpp.
  void StartDownload();
  void ClearMemory(int value);
  void RequestBlock(int recordNumber, int requestId);
  void OnFirstBlock(int status, const std::string& answer);
  void OnNextBlock(int status, const std::string& answer);
  // Ends the download once: the warning for an incomplete end, then FinishDownload.
  void EndDownload(eDownloadEnd why);

  const cClassicModel* model;
  int pulseResends = 0;          // re-sends of the pulse in the current watch
  bool announcingClock = false;  // the own "C" announcement is under way
  int blocksDone = 0;            // blocks answered or skipped in this download
  int blocksReceived = 0;        // of them, the ones that arrived
  int failedInARow = 0;
  bool downloadWindowOpen = false;  // the progress window of a download is open
};

// The model classes: each only names itself; cTovHalv also lists PM-I.
class cVellTov : public cClassicTov {
 public:
  cVellTov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber)
      : cClassicTov(19, firmwareVersion, isVirtual, portIndex, deviceNumber) {}
  wxString ModelName() const override { return "VELL-TOV"; }
};
class cTovHalv : public cClassicTov {
 public:
  cTovHalv(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber)
      : cClassicTov(21, firmwareVersion, isVirtual, portIndex, deviceNumber) {}
  wxString ModelName() const override { return "TOV-HALV"; }
  std::vector<int> GetValueIds() const override;
};
class cKr470 : public cClassicTov {
 public:
  cKr470(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber)
      : cClassicTov(22, firmwareVersion, isVirtual, portIndex, deviceNumber) {}
  wxString ModelName() const override { return "TOV-100"; }
};
class cKarselTov : public cClassicTov {
 public:
  cKarselTov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber)
      : cClassicTov(23, firmwareVersion, isVirtual, portIndex, deviceNumber) {}
  wxString ModelName() const override { return "KARSEL-TOV"; }
};
class cQoTov : public cClassicTov {
 public:
  cQoTov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber)
      : cClassicTov(24, firmwareVersion, isVirtual, portIndex, deviceNumber) {}
  wxString ModelName() const override { return "QO-TOV"; }
};
class cBramelTovClassic : public cClassicTov {
 public:
  cBramelTovClassic(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber)
      : cClassicTov(25, firmwareVersion, isVirtual, portIndex, deviceNumber) {}
  wxString ModelName() const override { return "Bramel-TOV"; }
};
class cZekTov : public cClassicTov {
 public:
  cZekTov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber)
      : cClassicTov(35, firmwareVersion, isVirtual, portIndex, deviceNumber) {}
  wxString ModelName() const override { return "RX-7146"; }
};

// Makes the classic models known to the device factory; the program calls it once at start-up.
void RegisterClassicModels();
