// The fluorometer on the addressed bus: every request is a com job on the device's port, framed with the
// device number as address. It polls the instrument on the slow tick, sends the start-up queries, follows a
// pulse through the status bits, and decodes the replies:
//   "O"  status item (DecodeStatusItem), chart item "KC", sensor-data item "KO" (DecodeSensorDataItem)
//   "R"  pulse result "R" (ParseSatResult), sensor values "KR", pulse trace "KP"
//   "S"  settings item "S" (DecodeSettingsItem), sensor configuration "KS" (ParseSensorConfiguration)
//   "T"  identity; "G" gain of old instruments; "KP", "KC", "L", "XS", "XC", "XP" whole replies; "AK" sensors
// Its files: requests.cpp (construction, settings list, polls, start-up queries and the small commands),
// answers.cpp (failed answers and the dispatch by reply code, identity), one decoder file per item named for
// it (status, settings, sensordata, configuration, results, lightlist, algae), switches.cpp and
// numericsettings.cpp (the senders, with their commands built in settingcommands.cpp), plain.cpp (plain
// commands and pass-through jobs) and bustov2.cpp (the second generation).
#pragma once
#include <deque>
#include <memory>
#include <string>

#include "devices/bustov/replylengths.h"
#include "devices/otherletters.h"
#include "devices/tov.h"
#include "devices/tovfirmware.h"

class cDataEntry;

// The spectrometer record (from its kind field on) as a spectrum at the time given; it never fails. The live
// reply "XS" and the stored files' spectrum records both carry it (spectrumrecord.cpp).
std::unique_ptr<cDataEntry> ParseSpectrometerRecord(int64_t time, const wxString& record);

// Request ids of bus jobs.
enum : int {
  busIdDecoded = 1,    // a poll whose answer is decoded
  busIdPulse = 2,      // the pulse trigger "B01"
  busIdReference = 6,  // reference polls of some models
  busIdBatch = deviceIdPassThrough,  // a job sent for a batch program
  busIdEchoed = -1,    // an echoed command whose answer is not decoded
};

class cBusTov : public cTov {
 public:
  // Slow ticks from a status reply to the next status poll.
  static constexpr int kStatusPollTicks = 18;

  cBusTov(int modelNumber, int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber,
          const wxString& comment, int spare, bool subscribe, bool gCapable, bool cwOmitted, bool farRed);
  ~cBusTov() override;

  // --- Device and fluorometer operations -----------------------------------------------------------------
  void OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer, std::int64_t answerTime,
                   int portIndex) override;
  void BuildSettingsList() override;
  cCommandList GetStateCommands() override;
  void SendBusCommand(const wxString& command) override;
  void OnSlowTick() override;
  void StartSaturationPulse() override;
  // Also notes whether a pulse still owed has its measure number already, which it keeps.
  void Virtualize() override;
  bool ContinuesNumberedPulse() const override { return pulseResultOwed && owedPulseNumbered; }
  void SendSaturationPulse() override;
  // "B0a" (system) or "B09", then the settings are read again.
  void SendResetSettings(bool system) override;
  void SendTimeSync() override;
  void SendClockSwitch(bool on) override;
  // "O", and "KC" unless the chart item comes inside the status reply.
  void PollStatus() override;
  void StartupQueries() override;
  void SendSwitchFOM(bool on) override;
  void RequestLightList();

  // --- Switches, numeric settings and plain commands to the instrument ----------------------------------
  void SendSwitchM(bool on) override;
  void SendSwitchMLF(bool on) override;
  void SendSwitchA(bool on) override;
  void SendSwitchFR(bool on) override;
  void SendSwitchEPAR(bool on) override;
  void SendSwitchAY(bool on) override;
  void SendDirectSwitch(const wxString& name, bool on) override;
  void StartLightCurve() override;
  void StartLightCurveWithRecovery() override;
  void StartInductionCurve() override;
  void StartInductionCurveWithRecovery() override;
  void StopCurve() override;
  void StartFoFm() override;
  void SetNumericSetting(const wxString& name, int value) override;
  void OnPlainCommand(cCommand* command) override;

  // --- Operations that bus models replace ----------------------------------------------------------------
  virtual int ReadLgSetting(const wxString& settingsItem) const;
  virtual int ReadTgSetting(const wxString& settingsItem) const;
  virtual int ReadSwSetting(const wxString& twoCharacters) const;
  virtual bool SuppressesSettingsPoll() const { return false; }
  virtual bool SupportsCIEightAndNine() const { return false; }
  virtual bool ReportsMeasureNumber() const { return false; }
  // The light-list reply "L" from its address on, without the checksum: 13 entries of 4 hex digits from
  // position 3 into the light list, posted when the device is current.
  virtual void ParseLightList(const wxString& answer);
  virtual void AddLightListVariables();
  virtual bool ReportsSIIntPar() const { return true; }
  // The spectrometer record of "XS" at the time given, posted as it is.
  virtual std::unique_ptr<cDataEntry> ParseSpectrumRecord(int64_t time, const wxString& hex);
  // The algae-analysis text of "XC" (after address and "XC", without the checksum) as a record; the 22
  // result values go into the list when one is given. Reference mode stores the 18 reference settings and
  // returns no record.
  virtual std::unique_ptr<cMeasure> AlgaeAnalysisResult(const wxString& text, int64_t time, bool reference,
                                                        std::vector<int>* list);

  // --- Decoders of the reply items -----------------------------------------------------------------------
  void DecodeStatusItem(const wxString& item);
  void DecodeSettingsItem(const wxString& item);
  void DecodeSensorDataItem(const wxString& item);
  void ParseSensorConfiguration(const wxString& item);
  void ParseSatResult(const wxString& item, int64_t answerTime);
  void DecodeIdentity(const wxString& answer);

  bool GCapable() const { return gCapable; }
  bool HasFeature(eTovFirmwareFeature feature) const { return FirmwareHas(firmwareVersion, feature); }
  bool StatusItemChart() const { return statusItemChart; }
  void SetStatusItemChart(bool on) { statusItemChart = on; }
  void SetBatchRequestId(int id) { batchRequestIds.assign(1, id); }

 protected:
  // "Z" and the first 20 characters of the comment as 40 hex digits, missing ones as 0.
  void WriteComment() override;
  // "AK" and the sensor's id.
  void SendSensorPoll(const std::string& idText) override;
  // A poll whose answer comes back to OnComAnswer; every "S" poll goes as a secret job, since its reply
  // carries the network and upload passwords.
  void QueuePoll(const std::string& command, const std::string& tag, int requestId, int timeout = 0);
  // An echoed command, not notified, whose answer is not decoded.
  void QueueEchoed(const std::string& command, const std::string& tag);
  // "S", and "G" on old instruments with the gain setting.
  void QueueSettingsPolls(const std::string& tag);

  bool gCapable;
  bool statusItemChart = false;
  // A pulse of this session whose result has not been decoded: it outlives the loss of the device, so that a
  // device found again hands over the result of a pulse it took before it fell silent.
  bool pulseResultOwed = false;
  // The lengths of the items this device sends, which its polls' jobs check each reply against
  // (replyshapes.h); the jobs share it, so that a job still queued when the device goes keeps it alive.
  std::shared_ptr<cReplyShapes> replyShapes = std::make_shared<cReplyShapes>(std::vector{BusTovItemRules()});
  // The result-ready flag was answered with "Fff00fb00" and "R", whose result has not been decoded yet: a
  // status reply asked before the flag was cleared does not fetch it again, and a device found again asks
  // "R" itself, since its flag is cleared.
  bool resultFetchAsked = false;
  bool fetchOwedResult = false;  // a device found again fetches that result with its first status reply
  // The owed pulse had its measure number when the device was lost, and that number.
  bool owedPulseNumbered = false;
  int owedMeasureNumber = 0;
  bool owedOverLoss = false;  // the owed result outlived a loss of the device
  std::string networkName;
  std::string networkPassword;
  std::string uploadAccount;
  std::string uploadPassword;

 private:
  void DispatchAnswer(const wxString& code, const wxString& answer, int requestId, int64_t answerTime);
  // A poll answered by a reply of other letters (a late reply to an earlier request, say) is unanswered: it
  // goes out again, as after an attempt that met silence, and the status poll comes at its usual time. A
  // device that answers so again and again is not lost over it: after as many tries in a row as a silent one
  // gets, such replies are only ignored.
  void AskAgainIfAnsweredOtherwise(int requestId, const wxString& command, const wxString& answer);
  cOtherLettersRetry otherLetters;
  // Clears the result-ready flag and asks for the result.
  void FetchResult();
  // The steps of DecodeStatusItem.
  void FollowStatusClock(const wxString& item);
  void StartReportedCurves(int mode, bool programRunning);
  bool EndReportedCurves(bool programRunning);
  void PostStatusProgress(const wxString& item, bool ended);
  void TakeOnlineValues(const wxString& item);
  // The blocks of DecodeSensorDataItem: a plain value block (false for any other type), the porometer block;
  // a flagged result is fetched, true when its flag was set; readings go out as one online record.
  bool DecodeValueBlock(int type, const wxString& data);
  void DecodePorometerBlock(const wxString& data);
  bool FetchFlaggedResult(int type, const wxString& data);
  void DeliverSensorValues(std::vector<int32_t> ids, std::vector<int32_t> values);
};

// The second bus generation: "GA" from the settings reply, "LG" and "TG" as words, no FZ register.
class cBusTov2 : public cBusTov {
 public:
  cBusTov2(int modelNumber, int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber,
           const wxString& comment, int spare, bool subscribe, bool cwOmitted);

  void OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer, std::int64_t answerTime,
                   int portIndex) override;
  void BuildSettingsList() override;
  bool HasFZRegister() const override { return false; }
  void AddModelCurveVariables() override;
  int ReadLgSetting(const wxString& settingsItem) const override;
  int ReadTgSetting(const wxString& settingsItem) const override;
  // "LG" and "TG" as words to registers of their own, and "GA"; every other name as on the first generation.
  void SetNumericSetting(const wxString& name, int value) override;
};
