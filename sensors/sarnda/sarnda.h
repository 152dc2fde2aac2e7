// The monitoring data logger on the addressed bus, always at address 0. It keeps its own clock (UTC) and a
// memory-card file, reports supply and climate, runs either its timed clock or an uploaded logger program,
// and holds the GPRS access the PC gives it. While present it holds the clock role: its clock state and
// countdown are the global "C" and "CC".
// Its files: requests.cpp (construction, settings list, start-up reads, the polls and the comment write on
// the slow tick), answers.cpp (the replies and what they publish, the state replay) and commands.cpp (the
// writes: CW, TIMEOFF, SCOS, C, the GPRS access, "SyncTime" and the program upload).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include <wx/string.h>

#include "core/globaltimer.h"
#include "devices/device.h"
#include "devices/devicemodels.h"
#include "devices/otherletters.h"
#include "devices/replyshapes.h"

inline constexpr int kSarnDAModel = 9;

// Request ids of the logger's jobs.
enum : int {
  sarnIdPlain = -1,    // a write whose acknowledgement is not read
  sarnIdDecoded = 1,   // a poll whose reply is decoded
  sarnIdUpload = 100,  // one command of a program upload; its acknowledgement sends the next
};

// Slow ticks and polls of the logger's cycle.
inline constexpr int kSarnStatusPollTicks = 20;    // from a status reply to the next "O"
inline constexpr int kSarnFilePollEvery = 10;      // status polls from a file reply to the next "AR"
inline constexpr int kSarnCommentWriteTicks = 150;  // from a comment change to its "Z" write

class cSarnDA : public cDevice, public cGlobalTimer {
 public:
  cSarnDA(int firmwareVersion, bool isVirtual, int portIndex, const wxString& comment, bool cwOmitted);
  ~cSarnDA() override;

  // --- Device operations (requests.cpp) -------------------------------------------------------------------
  int DeviceCategory() const override { return 2; }
  wxString ModelName() const override { return "Sarn-DA"; }
  // Lost: the polls stop, and an upload under way ends with its window.
  void Virtualize() override;
  // Live again (or first built live): SCOS, CW and TIMEOFF, the start-up reads, both polls armed.
  void BuildSettingsList() override;
  std::vector<int> GetValueIds() const override;
  // The logger has no switch settings: nothing is sent.
  void SetSwitchSetting(const wxString&, int) override {}
  bool CanDriveClock() const override { return true; }
  bool IsMonitoringLogger() const override { return true; }
  // Its clock is set to UTC.
  bool ClockUsesLocalTime() const override { return false; }
  void ScheduleCommentUpload() override { commentWriteCountdown = kSarnCommentWriteTicks; }
  // The status poll, every tenth time with the file poll, and the delayed comment write.
  void OnSlowTick() override;

  // --- Replies and what they publish (answers.cpp) --------------------------------------------------------
  // A failed job loses the logger; an upload acknowledgement sends the next command; otherwise the reply's
  // kind: "SY00"-"SY02", "SR", "O", "AR", "T". Others ("X00", "SY03", acknowledgements) are not read. A poll
  // answered with other letters goes out again (AskAgain), the status poll at its usual time.
  void OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer, std::int64_t answerTime,
                   int portIndex) override;
  // The clock reading, date and the six internal values, for the device and, while current, globally.
  void PostLoggerValues();
  // The device's state, then the file name and size and the three GPRS texts.
  cCommandList GetStateCommands() override;

  // --- Writes (commands.cpp) ------------------------------------------------------------------------------
  // CW as "SC", TIMEOFF as "SW07".
  void SetNumericSetting(const wxString& name, int value) override;
  // SCOS as "SW02".
  void ApplyStatusValue(const wxString& name, int value) override;
  // "C" switches the logger clock; GPRSLogin, GPRSPassword and GPRSAccessPoint rewrite its access.
  void OnVariableCommand(cVarCommand* command) override;
  // "SyncTime" and "SarnDABatchUpload:"; every other plain command is ignored.
  void OnPlainCommand(cCommand* command) override;

  // --- State read by tests and pages ----------------------------------------------------------------------
  int PollCountdown() const { return pollCountdown; }
  int FilePollCountdown() const { return filePollCountdown; }
  int CommentWriteCountdown() const { return commentWriteCountdown; }
  bool ClockOn() const { return clockOn; }
  bool HasDeviceTime() const { return deviceTimeValid; }
  int64_t DeviceTime() const { return deviceTime; }
  const wxString& FileName() const { return fileName; }
  int32_t FileSize() const { return fileSize; }
  const wxString& GprsLogin() const { return gprsLogin; }
  const wxString& GprsAccessPoint() const { return gprsAccessPoint; }
  const std::vector<wxString>& UploadCommands() const { return uploadCommands; }
  size_t UploadIndex() const { return uploadIndex; }
  bool Uploading() const { return uploadIndex < uploadCommands.size(); }

 private:
  // requests.cpp
  void DefineVariables();
  void QueuePoll(const std::string& command, const std::string& tag, int requestId, bool secret = false);
  // A poll of the decoded kind once more, secret as at the start-up.
  void AskAgain(const std::string& command);
  void QueueWrite(const std::string& command, const std::string& tag = "", bool secret = false);
  void WriteComment();
  // answers.cpp
  void TakeUploadAcknowledgement();
  // A failed upload, or one cut off by the logger's loss: the window closes with a warning.
  void AbandonUpload();
  void DecodeGprsText(const wxString& body, int which);
  void DecodeSettings(const wxString& body);
  void DecodeStatus(const wxString& body);
  void DecodeFile(const wxString& body);
  void DecodeIdentity(const wxString& body);
  // commands.cpp
  void StartUpload(const cCommand& command);
  void SendUploadCommand();

  int commentWriteCountdown = 0;
  int pollCountdown = 1;      // slow ticks to the next "O"; 0 while none is due
  cOtherLettersRetry otherLetters;
  // The lengths of the replies this logger sends, which its decoded polls' jobs check each reply against
  // (requests.cpp); the jobs share it, so that a job still queued when the logger goes keeps it alive.
  std::shared_ptr<cReplyShapes> replyShapes;
  int filePollCountdown = 1;  // status polls to the next "AR"; stays at 0 or below until a file reply
  bool clockOn = false;       // the logger clock as last reported or switched
  bool deviceTimeValid = false;
  int64_t deviceTime = 0;  // ms since 1970 of the logger's clock reading, which it keeps in UTC
  wxString fileName;       // the memory-card file, 12 characters
  int32_t fileSize = 0;    // NO_VALUE when the logger reports none
  // Raw values of the last status reply (value types 197, 202, 203, 204, 198, 205).
  int32_t battery = 0;
  int32_t satVoltage = 0;
  int32_t chargeCurrent = 0;
  int32_t dischargeCurrent = 0;
  int32_t internalTemperature = 0;
  int32_t internalHumidity = 0;
  // The GPRS access as last read back; the password is secret and never traced.
  wxString gprsLogin;
  wxString gprsPassword;
  wxString gprsAccessPoint;
  std::vector<wxString> uploadCommands;  // the program upload under way
  size_t uploadIndex = 0;                // the command last sent
  bool restartPending = false;           // a replaced upload's command is still on its way
};

cDevice* MakeSarnDA(const cModelArguments& arguments);
