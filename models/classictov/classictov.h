// The fluorometers of the older generation, which speak the classic protocol: ASCII commands ended by CR and
// sent one character at a time, fixed-length binary replies for status, measurements and memory records, and
// text replies ended by LF for the device clock, the memory size and the light list. One class serves the
// seven models; each model class only names itself, every other difference is a row of the model table.
//   status record, "&" (id 1)            DecodeStatusRecord, with the pulse watch (id 16)      status.cpp
//   pulse record "oc" (ids 2, 3), trace "op" (4), online curve "/" (8), settings block "%" and "qs" (6, 5),
//   light list "lr" (7), clock "tim"/"dat" (9, 10), memory size "me" (14), ring check "ob4000" (15)
//                                                                                          replies.cpp
//   memory blocks "ob" (11, 12, 13), "MemDownload", "MemClear", the progress window             memory.cpp
// Construction, the model table, the setting changes and the dispatch by request id: classictov.cpp; the
// model classes and their makers: classicmodels.cpp.
#pragma once
#include <cstdint>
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
  // Nothing while a memory download runs, so that the blocks have the port to themselves.
  void OnSlowTick() override;

  // --- Pulses, curves and settings to the instrument -----------------------------------------------------
  // A pulse asked for by the user: a new watch with its re-sends counted from none.
  void StartSaturationPulse() override;
  // "s\r", then the watch of the pulse with "&" (id 16).
  void SendSaturationPulse() override;
  void SendResetSettings(bool system) override;
  void SendTimeSync() override;
  void StartupQueries() override;
  void SendSwitchSPEC_SATHOOK(bool) override {}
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
  // Every download starts with it.
  virtual void ResetMemoryDecoding();
  // Every end of a download: closes the progress window.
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

 protected:
  const cClassicModel& Model() const { return *model; }
  // The memory content line of one record ("-;-;-;-;-;-" for a settings record).
  std::string MemoryContentLine(const std::string& record) const;

  int importCounters[2] = {0, 0};
  int memoryStart = 0;
  int memoryLast = -1;
  int memoryCount = 0;
  int ringBufferSize = kRingSize;
  bool ringWrapped = false;
  bool downloadRunning = false;
  std::string importText;
  int importReference[2] = {NO_VALUE, NO_VALUE};
  int importSteps[3] = {0, 0, 0};
  int currentBlock = 0;
  int idlePollCount = 0;
  int pulsePollCount = -1;
  int clockPollTicks = 0;
  bool calibrationLightOn = false;

 private:
  // The dispatch steps.
  void WatchPulse(int requestId, const std::string& answer);
  void QueuePulsePoll();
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
