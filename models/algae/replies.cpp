// What the algae family reads: its fields of the state reply "S" (light panel, stirrer, flags, oxygen sensor
// status, control outputs) and of the result reply "R", the online values, the lost device, and for
// cOmbrelTov the auxiliary channel and the device clock "AR".
#include <ctime>

#include "core/commands.h"
#include "core/tools/hexparse.h"
#include "core/tools/texttools.h"
#include "core/tools/timestamps.h"
#include "core/varcommand.h"
#include "devices/replyfields.h"
#include "devices/sensor.h"
#include "models/algae/algaetov.h"

namespace {

constexpr int kClockPollAfter = 49;  // the poll goes out when the counter passes it

// A variable of the state reply: its position, and a word (else a byte) divided by the factor.
struct cStateField {
  const char* name;
  int at;
  bool word;
  int divisor;
};
const cStateField kStateFields[] = {
    // clang-format off
  {"LPI",   85, true,  1},
  {"LPR",   77, false, 1},
  {"LPG",   79, false, 1},
  {"LPB",   81, false, 1},
  {"OXYMI", 59, false, 1},
  {"LPW",   83, false, 1},
  {"STSP",  67, false, 1},
  {"STOT",  69, true,  10},
  {"STRT",  89, true,  10},
    // clang-format on
};
constexpr int kFlagByte = 73;
constexpr int kOxygenStatusByte = 75;
constexpr int kControlByte = 93;
// The status variables of the flag byte, bit by bit from 0x02 (0x01 is the switch "LP").
const char* const kFlagStatus[] = {"STIR", "CTPU", "STIC", "LPAL", "LOM"};
// Positions of the extra result values in "R", and of the online values in the status item.
const int kResultAt[] = {45, 49, 53};
constexpr int kAuxResultAt = 57;
const int kOnlineAt[] = {32, 36, 40};
constexpr int kAuxOnlineAt = 44;

bool Holds(const wxString& text, size_t at, size_t length) { return text.size() >= at + length; }

}  // namespace

bool cSorvTov::LoseOnFailure(int status) {
  if (status == comStatusAccepted) return false;
  CancelJobs(portIndex);
  PostCommand(std::make_unique<cDeviceCommand>("VirtualizeChannel", this));
  return true;
}

void cSorvTov::OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer,
                           std::int64_t answerTime, int port) {
  if (isVirtual || LoseOnFailure(status)) return;
  // Fields are read from the reply's data alone, never from the check digits of a shorter reply.
  const wxString data = BusReplyData(answer);
  const wxString code = ReplyCommandCode(data);
  if (code == "R")
    DecodeResult(data);
  else if (code == "S")
    DecodeState(data);
  cBusTov2::OnComAnswer(status, requestId, command, answer, answerTime, port);
}

void cSorvTov::DecodeResult(const wxString& answer) {
  for (size_t i = 0; i < std::size(kResultAt) && i < extraSatValues.size(); ++i)
    extraSatValues[i] = HexWordValue(answer.Mid(kResultAt[i]), hexPlain, 1);
}

void cSorvTov::DecodeState(const wxString& answer) {
  for (const cStateField& field : kStateFields) {
    const wxString digits = answer.Mid(field.at);
    const int value = field.word ? HexWordValue(digits, hexDivide, field.divisor) : HexByteValue(digits, hexPlain, 1);
    SetVariable(field.name, value, true, false);
  }
  if (Holds(answer, kFlagByte, 2)) {
    const int flags = ParseHexUnsigned(answer.Mid(kFlagByte, 2));
    SetSwitchValue("LP", flags & 0x01);
    for (size_t i = 0; i < std::size(kFlagStatus); ++i)
      SetStatusValue(kFlagStatus[i], flags & (0x02 << i), true, false, -1);
  }
  if (Holds(answer, kOxygenStatusByte, 2)) {
    if (cSensor* oxygen = sensors.FindById("01"))
      oxygen->CheckErrorFlags(static_cast<unsigned char>(ParseHexUnsigned(answer.Mid(kOxygenStatusByte, 2))));
  }
  if (Holds(answer, kControlByte, 2)) {
    const int outputs = ParseHexUnsigned(answer.Mid(kControlByte, 2));
    for (int n = 1; n <= 8; ++n) SetStatusValue(wxString::Format("CTRL%d", n), (outputs >> (n - 1)) & 1, true, false, -1);
  }
}

void cSorvTov::AddModelOnlineValues(const wxString& statusItem) {
  // A value whose digits the item does not hold in full, or at all, has no value.
  for (int at : kOnlineAt) extraOnlineValues.push_back(HexWordValue(statusItem.Mid(at), hexPlain, 1));
}

void cOmbrelTov::AddModelOnlineValues(const wxString& statusItem) {
  cSorvTov::AddModelOnlineValues(statusItem);
  extraOnlineValues.push_back(HexWordValue(statusItem.Mid(kAuxOnlineAt), hexPlain, 1));
}

void cOmbrelTov::OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer,
                             std::int64_t answerTime, int port) {
  if (isVirtual || LoseOnFailure(status)) return;
  const wxString data = BusReplyData(answer);
  if (data.size() > 2 && data[2] == 'R' && extraSatValues.size() > 3)
    extraSatValues[3] = HexWordValue(data.Mid(kAuxResultAt), hexPlain, 1);
  if (requestId == algaeIdClock && data.Mid(2, 2) == "AR") DecodeClock(data);
  cSorvTov::OnComAnswer(status, requestId, command, answer, answerTime, port);
}

void cOmbrelTov::DecodeClock(const wxString& answer) {
  if (!Holds(answer, 4, 8)) return;
  uint32_t seconds = 0;
  for (int k = 3; k >= 0; --k) seconds = seconds << 8 | static_cast<uint32_t>(ParseHexUnsigned(answer.Mid(4 + 2 * k, 2)));
  deviceClockMs = static_cast<int64_t>(seconds) * 1000;
  deviceClockValid = true;
  for (auto& post : DeviceClockCommands(deviceNumber, true)) PostCommand(std::move(post));
  clockPollCounter = 0;
  if (current)
    for (auto& post : DeviceClockCommands(-1, false)) PostCommand(std::move(post));
}

cCommandList cOmbrelTov::DeviceClockCommands(int device, bool dateFirst) const {
  cCommandList list;
  auto date = std::make_unique<cVarCommand>(ch_MemDev, "DeviceDate", FormatUtc(deviceClockMs, "%Y-%m-%d"), device);
  auto time = std::make_unique<cVarCommand>(ch_MemDev, "DeviceTime", FormatUtc(deviceClockMs, "%H:%M:%S"), device);
  if (dateFirst) {
    list.push_back(std::move(date));
    list.push_back(std::move(time));
  } else {
    list.push_back(std::move(time));
    list.push_back(std::move(date));
  }
  return list;
}

cCommandList cOmbrelTov::GetStateCommands() {
  cCommandList list = cSorvTov::GetStateCommands();
  if (!deviceClockValid) return list;
  for (auto& command : DeviceClockCommands(deviceNumber, false)) list.push_back(std::move(command));
  if (current)
    for (auto& command : DeviceClockCommands(-1, false)) list.push_back(std::move(command));
  return list;
}

void cOmbrelTov::OnSlowTick() {
  cSorvTov::OnSlowTick();
  if (static_cast<unsigned>(clockPollCounter) <= kClockPollAfter) ++clockPollCounter;
  if (clockPollCounter > kClockPollAfter) {
    QueuePoll("AR", "", algaeIdClock);
    clockPollCounter = -1;
  }
}
