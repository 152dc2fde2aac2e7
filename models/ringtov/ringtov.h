// The bus fluorometers with a ring memory of pulse records and a clock of their own: cWoldeTov, cOldTarvikTov
// (air-humidity and air-temperature sensor, curve marks in its records) and cNembTov with its two colour
// variants (depth sensor, pump, "PM" and "D" switches). Over the bus fluorometer they add:
//   "ML"  memory limits: end, start, dataset count, complete flag (polled after every pulse result)
//   "MR"  four records of the ring from a ring index, each a run of hex digits of the model's width
//   "AR"  the instrument clock, a second count least significant byte first (polled every 50 slow ticks)
//   "MS" start and complete flag, "MC" clear; the memory variables of channel 17
// Its files: ringtov.cpp (the models as rows, construction, answers, makers), memory.cpp (memory variables,
// limits, the download hooks, curve marks), clock.cpp (clock poll and reply), records.cpp (records and their
// descriptions), oldtarvik.cpp and nemb.cpp (each model's settings, switches and reply fields).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "devices/bustov/bustov.h"
#include "devices/memorydevicehelper.h"

class cSatMeasure;
struct cModelArguments;

// Request ids of the family's polls.
enum : int {
  ringIdMemory = 1,  // "ML" and "MR", decoded like every other poll
  ringIdClock = 5,   // "AR"
};

// What a model of the family differs in besides its own code.
struct cRingModel {
  const char* name;
  int recordChars;           // the characters of a memory record that the model reads
  bool alwaysPostsComplete;  // "CompleteDownload" 0 after every "ML"; else 1 only when the flag is set
  bool gCapable;             // the first-generation "G" setting
  int ringSizeFromFirmware;  // the full ring from this firmware on, a quarter of it below; 0 for always
};

extern const cRingModel kWoldeTovModel;
extern const cRingModel kOldTarvikTovModel;
extern const cRingModel kNembTovModel;
extern const cRingModel kNembTovRedModel;
extern const cRingModel kNembTovBlueModel;

// A record's time field as a record time: the instrument clock shows local wall-clock time; 0 (no time) for
// "ffffffff" and for readings outside 1970 .. 2038-01-19 03:14:06 UTC.
int64_t RingRecordTime(uint32_t deviceSeconds);
// The status byte of a cOldTarvikTov record: bits 0-4 curve kind, 5 Fo measure, 6 recovery, 7 curve start.
int RingRecordStatus(const wxString& text);

class cRingTov : public cBusTov, public cMemoryDeviceHelper {
 public:
  cRingTov(const cRingModel& model, int modelNumber, int firmwareVersion, bool isVirtual, int portIndex,
           int deviceNumber, const wxString& comment, int spare, bool cwOmitted);

  // --- Device operations (ringtov.cpp) -------------------------------------------------------------------
  void OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer, std::int64_t answerTime,
                   int portIndex) override;
  // Also forgets the memory state.
  void Virtualize() override;
  // The bus fluorometer's list, then the memory limits are read.
  void BuildSettingsList() override;
  cCommandList GetStateCommands() override;
  wxString ModelName() const override { return model.name; }
  // Every model of the family keeps its records in the ring and runs the measurement clock itself.
  bool HasMemory() const override { return true; }
  bool CanDriveClock() const override { return true; }
  int MemoryKind() const override { return 1; }
  // The last construction step: a live device builds its settings list (and may read the limits once more),
  // a virtual one does not poll; then the family's channels.
  void Complete(bool pollLimitsAgain = false);

  // --- Memory variables and the abort (memory.cpp) -------------------------------------------------------
  void OnPlainCommand(cCommand* command) override;
  void OnVariableCommand(cVarCommand* command) override;

  // --- Clock (clock.cpp) ---------------------------------------------------------------------------------
  void OnSlowTick() override;

  // --- Records (records.cpp) -----------------------------------------------------------------------------
  // The record of one memory record text, measure number = its ring index.
  virtual std::unique_ptr<cSatMeasure> MakeMemoryRecord(int index, const wxString& text);
  // The one-line description of the memory list.
  virtual wxString FormatMemoryRecord(const wxString& text) const;

  // --- State read by the tests ---------------------------------------------------------------------------
  int MemStart() const { return layoutSecond; }
  int MemEnd() const { return layoutFirst; }
  int MemDatasets() const { return layoutThird; }
  int ClockPollCounter() const { return clockPollCounter; }
  bool HasDeviceClock() const { return deviceClockValid; }
  uint32_t DeviceClockSeconds() const { return deviceClock; }
  const cRingModel& Model() const { return model; }

 protected:
  // --- Memory hooks (memory.cpp) -------------------------------------------------------------------------
  void RequestMemoryBlock(int index) override;
  void ShowMemoryBlock(int index, const wxString& text) override;
  // The record, then one progress step.
  void ParseMemoryBlock(int index, const wxString& text) override;
  void OnMemoryDownloadFinished() override;
  void WarnIncompleteDownload(const wxString& text) override;
  // The curve marks that precede a record (cOldTarvikTov), and the close of an open curve at the end.
  virtual void MarkRecord(const wxString&, int64_t) {}
  virtual void CloseOpenCurve() {}

  // --- Replies ---------------------------------------------------------------------------------------------
  // A model's own reading of a reply before the family's; true when the family's rules are to be skipped.
  virtual bool DecodeModelReply(const wxString&, const wxString&) { return false; }
  // "R": the memory limits are read again; the models take their result fields.
  virtual void TakeResultFields(const wxString&) {}
  void DecodeMemoryLimits(const wxString& answer);
  void DecodeMemoryData(const wxString& answer);
  void DecodeClock(const wxString& answer);
  void PostMemoryVariable(const wxString& name, int value);
  void PostMemoryText(const wxString& name, const wxString& text, int device);
  void StartRangeDownload(const std::vector<int>& list);
  void PostDownloadEnd();
  // One record of the download or a mark, delivered on channel 2.
  void Deliver(std::unique_ptr<cDataEntry> entry);
  // The record's shared fields into a short or extended pulse record.
  std::unique_ptr<cSatMeasure> MakePulse(int index, const wxString& text, int etrFactor, int foPrime, bool foFm, int fo,
                                         int fm) const;

  const cRingModel& model;
  int clockPollCounter = 48;  // slow ticks since the last clock reply, -1 while a poll is outstanding
  bool deviceClockValid = false;
  uint32_t deviceClock = 0;  // the last clock reply's second count
};

class cWoldeTov : public cRingTov {
 public:
  cWoldeTov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber, const wxString& comment, int spare,
            bool cwOmitted);
};

class cOldTarvikTov : public cRingTov {
 public:
  cOldTarvikTov(int modelNumber, int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber,
                const wxString& comment, int spare, bool cwOmitted);
  // The bus fluorometer's list, the four air-sensor calibrations, then the memory limits.
  void BuildSettingsList() override;
  std::vector<int> GetValueIds() const override;
  // The air-sensor calibrations; every other name as on the bus fluorometer.
  void SetNumericSetting(const wxString& name, int value) override;
  // Air humidity (42-45), then air temperature (38-41) of the status item.
  void AddModelOnlineValues(const wxString& statusItem) override;
  // The status byte's kind, Fo-measure flag, Fo' from firmware 71 and the reference pair of the download.
  std::unique_ptr<cSatMeasure> MakeMemoryRecord(int index, const wxString& text) override;
  wxString FormatMemoryRecord(const wxString& text) const override;
  // The previous record time goes back to 0 with every download.
  void StartMemoryDownload(int first, int last) override;
  int PreviousRecordKind() const { return parser.flag; }
  // The reference pair of the download's last Fo-measure record, none before it.
  int ReferenceFo() const { return parser.value1; }
  int ReferenceFm() const { return parser.value2; }

 protected:
  bool DecodeModelReply(const wxString& code, const wxString& answer) override;
  void TakeResultFields(const wxString& answer) override;
  // Curve end, curve start and recovery marks before the record, from its status byte.
  void MarkRecord(const wxString& text, int64_t time) override;
  void CloseOpenCurve() override;

 private:
  void DecodeCalibrations(const wxString& answer);
  void PostMark(int64_t time, int kind, const char* description);

  // The helper's parser context carries the previous record's curve kind (flag) and the reference pair.
  int64_t previousTime = 0;  // the last downloaded record's time, 0 at each download's start
};

class cNembTov : public cRingTov {
 public:
  cNembTov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber, const wxString& comment, int spare,
           bool cwOmitted, const cRingModel& model = kNembTovModel);
  // The bus fluorometer's list, "PMG", "TRS", "PUMPDELAY", "DEPTHO", "DEPTHG", then the memory limits.
  void BuildSettingsList() override;
  std::vector<int> GetValueIds() const override;
  void SetNumericSetting(const wxString& name, int value) override;
  void SendSwitchPM(bool on) override;
  void SendSwitchD(bool on) override;
  // The depth word of the status item (32-35).
  void AddModelOnlineValues(const wxString& statusItem) override;
  // Depth, battery and PM gain as extra values.
  std::unique_ptr<cSatMeasure> MakeMemoryRecord(int index, const wxString& text) override;
  wxString FormatMemoryRecord(const wxString& text) const override;

 protected:
  bool DecodeModelReply(const wxString& code, const wxString& answer) override;
  void TakeResultFields(const wxString& answer) override;

 private:
  // "PM", "cPMI", "D" and "PUMP" of the status reply.
  void DecodeStatusFields(const wxString& answer);
  void DecodeSettingsFields(const wxString& answer);
};

// The factory's makers, by model type: 5, 6, 7, 8 and 18.
cDevice* MakeWoldeTov(const cModelArguments& arguments);
cDevice* MakeNembTov(const cModelArguments& arguments);
cDevice* MakeNembTovBlue(const cModelArguments& arguments);
cDevice* MakeNembTovRed(const cModelArguments& arguments);
cDevice* MakeOldTarvikTov(const cModelArguments& arguments);
// Gives the family's makers to the device factory; the program calls it once at start-up.
void RegisterRingModels();
