// The logger's replies and what they publish: identity, settings, GPRS access, the status with clock, time
// and internal values, the memory-card file; the pacing of a program upload; the state replay.
#include <memory>
#include <string>

#include "comm/busjobs.h"
#include "core/commands.h"
#include "core/tools/codepage.h"
#include "core/tools/durations.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/hexparse.h"
#include "core/tools/novalue.h"
#include "core/tools/timestamps.h"
#include "core/valuetypeids.h"
#include "core/varcommand.h"
#include "sensors/sarnda/sarnda.h"

namespace {

// The GPRS texts by the digit of their "SY"/"SX" code.
const char* const kGprsNames[] = {"GPRSLogin", "GPRSPassword", "GPRSAccessPoint"};

// Status flag bits.
constexpr int32_t kSarnClockOn = 0x01;
constexpr int32_t kSarnPulseRequest = 0x08;

constexpr size_t kIdentityFieldDigits = 40;
constexpr size_t kFileNameCharacters = 12;

// A reply without its checksum and CR: a field the reply does not reach reads as nothing (0), never as the
// check digits.
wxString SarnReplyBody(const wxString& answer) { return answer.length() >= 5 ? answer.Left(answer.length() - 3) : answer; }

// One 20-character text of the identity reply: zero and 0xff bytes left out, trailing blanks trimmed.
wxString IdentityField(const wxString& body, size_t from) {
  wxString text;
  const wxString digits = body.Mid(from, kIdentityFieldDigits);
  for (size_t i = 0; i + 1 < digits.length(); i += 2) {
    const int32_t byte = ParseHexUnsigned(digits.Mid(i, 2));
    if (byte != 0x00 && byte != 0xff) text += CodePageChar(uint8_t(byte));
  }
  return text.Trim(true);
}

// Digit pairs as text, zero bytes dropped.
wxString GprsText(const wxString& digits) {
  std::string bytes;
  for (char byte : HexToBytesRaw(TextToBytes(digits)))
    if (byte != 0) bytes += byte;
  return BytesToText(bytes);
}

}  // namespace

void cSarnDA::OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer, std::int64_t,
                          int portIndex) {
  if (status != comStatusAccepted) {
    AbandonUpload();
    CancelJobs(portIndex);
    PostCommand(std::make_unique<cDeviceCommand>("VirtualizeChannel", this));
    return;
  }
  if (isVirtual) return;
  if (requestId == sarnIdUpload) {
    TakeUploadAcknowledgement();
    return;
  }
  // The writes and "X00" are never sent twice.
  if (requestId == sarnIdDecoded)
    otherLetters.Follow(command, answer, pollCountdown, kSarnStatusPollTicks,
                        [&](const std::string& request) { AskAgain(request); });
  const wxString body = SarnReplyBody(answer);
  const wxString code = body.Mid(2, 4);
  if (code == "SY00" || code == "SY01" || code == "SY02")
    DecodeGprsText(body, code[3] - '0');
  else if (code.StartsWith("SR"))
    DecodeSettings(body);
  else if (code.StartsWith("O"))
    DecodeStatus(body);
  else if (code.StartsWith("AR"))
    DecodeFile(body);
  else if (code.StartsWith("T"))
    DecodeIdentity(body);
}

void cSarnDA::TakeUploadAcknowledgement() {
  // The acknowledgement of a command sent before the upload was replaced or abandoned.
  if (restartPending) {
    restartPending = false;
    if (Uploading()) SendUploadCommand();
    return;
  }
  if (!Uploading()) return;
  ++uploadIndex;
  if (uploadIndex < uploadCommands.size()) {
    SendUploadCommand();
    PostCommand(std::make_unique<cCommand>(ch_Progress, "ProgressWindowProgress=1"));
    return;
  }
  // A program in the logger starts by itself only with "Batch autostart".
  SetStatusValue("SCOS", 0, true, true, deviceNumber);
  PostCommand(std::make_unique<cCommand>(ch_Progress, "ProgressWindowClose"));
}

void cSarnDA::AbandonUpload() {
  if (!Uploading()) return;
  // The window has no abort button: left open, it would stay for good.
  PostCommand(std::make_unique<cCommand>(ch_Progress, "ProgressWindowClose"));
  SendWarning(wxString::Format("Logger program upload failed: %zu of %zu commands sent", uploadIndex,
                               uploadCommands.size()),
              2);
  uploadCommands.clear();
  uploadIndex = 0;
  restartPending = false;
}

void cSarnDA::DecodeGprsText(const wxString& body, int which) {
  wxString& stored = which == 0 ? gprsLogin : which == 1 ? gprsPassword : gprsAccessPoint;
  stored = GprsText(body.Mid(6));
  PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, kGprsNames[which], stored, deviceNumber));
}

void cSarnDA::DecodeSettings(const wxString& body) {
  SetVariable("CW", ParseHexUnsigned(body.Mid(18, 4)), true, false);
  SetStatusValue("SCOS", ParseHexUnsigned(body.Mid(8, 2)), true, false, deviceNumber);
  SetVariable("TIMEOFF", 15 * ParseHexSigned(body.Mid(22, 2)), true, false);
}

void cSarnDA::DecodeStatus(const wxString& body) {
  const int32_t flags = ParseHexUnsigned(body.Mid(3, 2));
  const bool on = (flags & kSarnClockOn) != 0;
  if (on != clockOn) {
    clockOn = on;
    if (!on) PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "CC", 0, FormatMinutesSeconds(0), -1, true));
    PostCommand(std::make_unique<cVarCommand>(ch_Status, "C", on ? 1 : 0, -1));
  }
  if (on) {
    const int32_t countdown = ParseHexUnsigned(body.Mid(13, 4));
    PostCommand(
        std::make_unique<cVarCommand>(ch_OtherVars, "CC", countdown, FormatMinutesSeconds(countdown), -1, true));
  }
  if (flags & kSarnPulseRequest) {
    QueueWrite("Ff700");
    PostCommand(std::make_unique<cVarCommand>(ch_Status, "S", 1, -1));
  }
  // Least significant byte first; the logger's clock runs in UTC.
  uint32_t seconds = 0;
  for (int byte = 3; byte >= 0; --byte) seconds = (seconds << 8) | uint32_t(ParseHexUnsigned(body.Mid(5 + 2 * byte, 2)));
  deviceTime = int64_t(seconds) * 1000;
  deviceTimeValid = true;
  battery = ParseHexUnsigned(body.Mid(17, 2));
  satVoltage = ParseHexUnsigned(body.Mid(19, 2));
  chargeCurrent = ParseHexUnsigned(body.Mid(21, 2));
  dischargeCurrent = ParseHexUnsigned(body.Mid(23, 2));
  internalTemperature = ParseHexSignedOrNone(body.Mid(25, 4));
  const wxString humidity = body.Mid(29, 2);
  internalHumidity = humidity.Lower() == "80" ? NO_VALUE : ParseHexUnsigned(humidity);
  PostLoggerValues();
  pollCountdown = kSarnStatusPollTicks;
}

void cSarnDA::PostLoggerValues() {
  const std::pair<int, int32_t> values[] = {{vt_cUbat, battery},        {vt_Usat, satVoltage},
                                            {vt_Icharge, chargeCurrent}, {vt_Idischarge, dischargeCurrent},
                                            {vt_intT, internalTemperature}, {vt_intRelHum, internalHumidity}};
  PostForDeviceAndCurrent([&](int device) {
    if (deviceTimeValid) {
      // The clock reading is shown as the logger keeps it, in UTC, whatever the PC's zone.
      PostCommand(std::make_unique<cVarCommand>(ch_MemDev, "DeviceTime", FormatUtc(deviceTime, "%H:%M:%S"), device));
      PostCommand(std::make_unique<cVarCommand>(ch_MemDev, "DeviceDate", FormatUtc(deviceTime, "%Y-%m-%d"), device));
    }
    for (auto [type, value] : values) PostCommand(std::make_unique<cVarCommand>(false, type, value, device));
  });
}

void cSarnDA::DecodeFile(const wxString& body) {
  const wxString size = body.Mid(4, 8);
  fileSize = size.Lower() == "80000000" ? NO_VALUE : ParseHexSigned(size);
  fileName.clear();
  // Every character counts, zero characters included.
  const wxString digits = body.Mid(12, 2 * kFileNameCharacters);
  for (size_t i = 0; i + 1 < digits.length(); i += 2) fileName += CodePageChar(uint8_t(ParseHexUnsigned(digits.Mid(i, 2))));
  PostCommand(std::make_unique<cCommand>(ch_Unknown, "SarnDAFilename=" + fileName));
  PostCommand(std::make_unique<cCommand>(ch_Unknown, "SarnDAFilesize=" + FormatFixedPoint(fileSize, 0, false)));
  filePollCountdown = kSarnFilePollEvery;
}

void cSarnDA::DecodeIdentity(const wxString& body) {
  const wxString modelNumber = IdentityField(body, 3);
  const wxString serial = IdentityField(body, 3 + kIdentityFieldDigits);
  const wxString description = IdentityField(body, 3 + 2 * kIdentityFieldDigits);
  SetIdentity(description, modelNumber, serial, true);
  comment = IdentityField(body, 3 + 3 * kIdentityFieldDigits);
  PostForDeviceAndCurrent(
      [&](int device) { PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "DeviceComment", comment, device)); });
}

cCommandList cSarnDA::GetStateCommands() {
  cCommandList list = cDevice::GetStateCommands();
  list.push_back(std::make_unique<cCommand>(ch_Unknown, "SarnDAFilename=" + fileName));
  list.push_back(std::make_unique<cCommand>(ch_Unknown, "SarnDAFilesize=" + FormatFixedPoint(fileSize, 0, false)));
  const wxString* texts[] = {&gprsLogin, &gprsPassword, &gprsAccessPoint};
  for (size_t i = 0; i < std::size(texts); ++i)
    list.push_back(std::make_unique<cVarCommand>(ch_OtherVars, kGprsNames[i], *texts[i], deviceNumber));
  return list;
}
