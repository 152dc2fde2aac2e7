// The replies of the second generation: the clock "AR", the extended switches "SE", the status reply "O"
// (revision nibbles, "LP", value 207, the message flag and the calibrations), the sensor values of "R", the
// settings dump "S" and text messages "KT". Every answer then goes on to the bus fluorometer's decoding.
// Positions count from the first address digit of the reply; every decoder here gets the reply without its
// check digits and CR, so that a firmware's shorter reply never lends a field its check value.
#include <iterator>

#include "core/commands.h"
#include "core/tools/codepage.h"
#include "core/tools/hexparse.h"
#include "core/tools/texttools.h"
#include "core/tools/timestamps.h"
#include "core/tools/traceline.h"
#include "core/varcommand.h"
#include "data/sync.h"
#include "devices/replyfields.h"
#include "devices/sensor.h"
#include "models/bus2/vell2tov.h"

namespace {

// Status reply.
constexpr size_t kRevisionByte = 55;
constexpr size_t kLpByte = 57;
constexpr size_t kFofsWord = 51;
constexpr size_t kMessageFlagByte = 15;
constexpr int kMessageWaiting = 0x20;
constexpr size_t kRunningByte = 17;
constexpr int kCalibrationRunning = 0x08;
// Compared as two characters of text with the program of a calibration row, not as a number.
constexpr size_t kProgramCode = 23;
constexpr size_t kProgramCount = 25;

// Extended switches.
constexpr size_t kBankBits = 6;
constexpr size_t kFirstIntensity = 8;
constexpr size_t kPumpIntensity = 40;
constexpr size_t kFofmSwitches = 42;

// Text message.
constexpr size_t kMessageKind = 4;
constexpr size_t kMessageText = 6;

// One extra result value. The row's index is also its index in extraSatValues, so moving a row
// moves its value to another id.
struct cResultField {
  size_t position;
  bool word;  // else a raw byte
};
// In the order of the extra result ids.
const cResultField kResultFields[] = {{45, true}, {49, true}, {53, true}, {57, true}, {35, false}};

// One named bit of a byte. In the settings dump isSwitch decides whether SetSwitchValue gets 0 or
// 1, or SetStatusValue gets the masked bit itself.
struct cBitTarget {
  int mask;
  const char* name;
  bool isSwitch;
};

// dByte takes two digits, the other two take four. dWordTenth is divided by 10, so a word of 50 is
// stored as 5.
enum eDump { dByte, dWord, dWordTenth };
// dgMlcol rows are read only if HasMlcolSettings() holds, dgExtended rows only with
// extendedHardware.
enum eDumpGate { dgAlways, dgMlcol, dgExtended };

struct cDumpVariable {
  size_t position;
  eDump field;
  const char* name;
  eDumpGate gate;
};

// clang-format off
const cBitTarget kSwitchByteBits[] = {{0x08, "BEEP", true}, {0x40, "CTPUREV", false}, {0x80, "EPARONLY", false}};
// Bit 0x01 has no row; "LP" is stored from the status reply "O" instead.
const cBitTarget kFlagByteBits[] = {{0x02, "STIR", false}, {0x04, "CTPU", false}, {0x08, "STIC", false},
                                    {0x10, "LPAL", false}, {0x20, "LOM", false}};
const cBitTarget kFofmBits[] = {{0x01, "SPEC_SATHOOK", true}, {0x04, "LC_FOFM", true}, {0x08, "IC_FOFM", true}};

// The dump's variables after its flag bytes, in the order they are stored.
const cDumpVariable kDumpVariables[] = {
  {77,  dWord,      "ILG",            dgAlways},
  {81,  dWord,      "ILO",            dgAlways},
  {89,  dByte,      "MLCOL",          dgMlcol},
  {173, dByte,      "TRM2",           dgMlcol},
  {175, dByte,      "TRA2",           dgMlcol},
  {177, dByte,      "TRSA2",          dgMlcol},
  {91,  dWord,      "LG2",            dgExtended},
  {103, dWord,      "LO2",            dgExtended},
  {107, dWord,      "AF",             dgAlways},
  {113, dByte,      "LCL",            dgAlways},
  {115, dByte,      "DL",             dgAlways},
  {131, dWord,      "LPI",            dgAlways},
  {123, dByte,      "LPR",            dgAlways},
  {125, dByte,      "LPG",            dgAlways},
  {127, dByte,      "LPB",            dgAlways},
  {129, dByte,      "LPW",            dgAlways},
  {145, dByte,      "LPMODE",         dgAlways},
  {121, dByte,      "STSP",           dgAlways},
  {117, dWordTenth, "STOT",           dgAlways},
  {135, dWordTenth, "STRT",           dgAlways},
  {57,  dByte,      "TRSA",           dgAlways},
  {139, dByte,      "TRFR",           dgAlways},
  {141, dByte,      "MLC2",           dgAlways},
  {143, dByte,      "EPARSEL",        dgAlways},
  {151, dByte,      "PARGAINPROFILE", dgAlways},
  {153, dWord,      "PARGAIN_RED",    dgAlways},
  {157, dWord,      "PARGAIN_GREEN",  dgAlways},
  {161, dWord,      "PARGAIN_BLUE",   dgAlways},
  {165, dWord,      "PARGAIN_WHITE",  dgAlways},
  {169, dWord,      "PARGAIN_CUSTOM", dgAlways},
};
// clang-format on

constexpr size_t kOxymiByte = 59;
// The same number as kMessageFlagByte, but a position in "S", not in "O".
constexpr size_t kLeafclipErrors = 15;
constexpr size_t kSwitchByte = 63;
constexpr size_t kFlagByte = 73;
constexpr size_t kOxygenErrors = 75;
constexpr size_t kOutputBits = 111;

// Whether the reply's data hold the field in full; a dump cut short must not turn settings off.
bool Holds(const wxString& data, size_t position, size_t width) {
  // The flag byte at 73 with width 2, for example, needs at least 75 characters. Every field that
  // fails this test leaves its own trace line.
  if (position + width <= data.length()) return true;
  WriteTraceLine("Vell2Tov reply " + ReplyCommandCode(data).utf8_string() + " too short for position " +
                 std::to_string(position));
  return false;
}

// Bits as they stand; a field past the data reads as 0.
int RawByte(const wxString& data, size_t position) { return ParseHexUnsigned(data.Mid(position, 2)); }

// A character of a text message: the code page's, "?" for the bytes it leaves unassigned.
wxString MessageCharacter(int byte) {
  switch (byte) {
    case 0x81:
    case 0x8d:
    case 0x8f:
    case 0x90:
    case 0x9d: return "?";
    default: return BytesToText(std::string(1, static_cast<char>(byte)));
  }
}

}  // namespace

void cBasicVell2Tov::OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer,
                                 std::int64_t answerTime, int portIndex) {
  // A virtual device ignores even failures; a pass-through job's answer still goes back to its program.
  if (isVirtual && requestId != busIdBatch) return;
  // Past this check the exchange counts as accepted: the call at the end hands on
  // comStatusAccepted instead of the status received.
  if (!TakeAnswerHead(status, requestId, answer, portIndex)) return;
  const wxString data = BusReplyData(answer);
  wxString code = ReplyCommandCode(data);
  // The clock needs both the request id and the code, so an "AR" reply under another id does not
  // move it. The decoders below are chosen by the code alone.
  if (requestId == vell2IdClock && code == "AR") DecodeClock(data);
  if (code == "SE")
    DecodeExtendedSwitches(data);
  else if (code == "O")
    DecodeStatusReply(data);
  else if (code == "R")
    TakeResultValues(data);
  else if (code == "S")
    DecodeSettingsDump(data);
  else if (code == "KT")
    DecodeTextMessage(data);
  // The answer goes on as it came, check digits included, not as the stripped data.
  cBusTov2::OnComAnswer(comStatusAccepted, requestId, command, answer, answerTime, portIndex);
}

void cBasicVell2Tov::DecodeClock(const wxString& answer) {
  // A short reply returns here, so the last clock value, its valid mark and clockPollCounter stay
  // as they were.
  if (!Holds(answer, 4, 8)) return;
  uint32_t seconds = 0;
  // The least significant byte comes first, so the loop runs from the last digit pair back to the
  // first: "10270000" gives 0x00002710, which is 10000 seconds.
  for (int k = 3; k >= 0; --k) seconds = (seconds << 8) | static_cast<uint32_t>(RawByte(answer, 4 + 2 * k));
  // Widened before the multiplication, since a count above 4294967 seconds would overflow 32 bits
  // as milliseconds.
  deviceClockMs = static_cast<int64_t>(seconds) * 1000;
  deviceClockValid = true;
  for (auto& post : DeviceClockCommands(deviceNumber, true)) PostCommand(std::move(post));
  clockPollCounter = 0;
  if (current)
    for (auto& post : DeviceClockCommands(-1, false)) PostCommand(std::move(post));
}

void cBasicVell2Tov::DecodeExtendedSwitches(const wxString& answer) {
  if (Holds(answer, kBankBits, 2)) {
    // The lowest bit is output 1: 0x05 turns CTRLB1 and CTRLB3 on and the other six off.
    int bits = RawByte(answer, kBankBits);
    for (int n = 1; n <= 8; ++n)
      SetStatusValue(wxString::Format("CTRLB%d", n), (bits >> (n - 1)) & 1, true, false, -1);
  }
  // Sixteen bytes in a row: k = 0 is CTRL1INT at 8, k = 8 is CTRLB1INT at 24, and k = 15 is
  // CTRLB8INT at 38, just before the pump byte at 40. The first missing byte ends the loop,
  // because the later ones must be missing too, and so leaves one trace line instead of many.
  for (int k = 0; k < 16; ++k) {
    size_t at = kFirstIntensity + 2 * k;
    if (!Holds(answer, at, 2)) break;
    wxString name = wxString::Format(k < 8 ? "CTRL%dINT" : "CTRLB%dINT", k % 8 + 1);
    SetVariable(name, RawByte(answer, at), true, false);
  }
  if (Holds(answer, kPumpIntensity, 2)) SetVariable("CTPUINT", RawByte(answer, kPumpIntensity), true, false);
  if (Holds(answer, kFofmSwitches, 2)) {
    int bits = RawByte(answer, kFofmSwitches);
    for (const cBitTarget& bit : kFofmBits) SetSwitchValue(bit.name, (bits & bit.mask) ? 1 : 0);
  }
}

void cBasicVell2Tov::DecodeStatusReply(const wxString& answer) {
  // A firmware whose reply ends before the change byte reads it as 0, as any raw byte past the data, and so
  // still reads both blocks once.
  if (firmwareAbove99) {
    // The low nibble is the revision of "S", the high nibble that of "SE". With 2 stored for both,
    // a byte of 0x32 polls only "SE". The test is for a difference, so a lower number also starts
    // a poll, and the new number is stored at once so that the next status reply does not queue
    // the same poll again.
    int change = RawByte(answer, kRevisionByte);
    if ((change & 0x0f) != lastSRevision) {
      lastSRevision = change & 0x0f;
      QueuePoll("S", "", busIdDecoded);
    }
    if ((change >> 4) != lastSERevision) {
      lastSERevision = change >> 4;
      QueuePoll("SE", "", busIdDecoded);
    }
  }
  // Both digits, at 57 and 58, must be there. With lpReportPending set, one value is dropped and
  // only the mark is cleared; the next reply is stored again. A shorter reply leaves the mark set.
  if (answer.length() > kLpByte + 1) {
    int lp = RawByte(answer, kLpByte) & 1;
    if (lpReportPending)
      lpReportPending = false;
    else
      SetStatusValue("LP", lp, true, false, -1);
  }
  // Tested by length rather than with Holds, so a reply without this word leaves no trace line.
  if (answer.length() >= kFofsWord + 4) {
    fofsValue = HexWordValue(answer.Mid(kFofsWord, 4), hexPlain, 1);
    PostValue(vt_cFOFS, fofsValue, true);
  }
  // A waiting message is fetched with "KT", whose decoder sends "Fdf00ff00" itself. The start-up
  // clear is therefore sent only when no message waits, and the mark is dropped in both cases.
  if (RawByte(answer, kMessageFlagByte) & kMessageWaiting)
    QueuePoll("KT", "", busIdEchoed);
  else if (startupMessageClearOwed)
    QueueEchoed("Fdf00ff00", "");
  startupMessageClearOwed = false;
  if (HasStatusVariable("LLCALIB")) FollowCalibrations(answer);
}

// The status variable of each calibration remembers between replies whether its window is open.
// The reply that first shows the program running opens it, later ones move the progress, and the
// first one without it closes it. A reply too short for the running byte reads as not running.
void cBasicVell2Tov::FollowCalibrations(const wxString& answer) {
  bool running = (RawByte(answer, kRunningByte) & kCalibrationRunning) != 0;
  wxString program = answer.Mid(kProgramCode, 2);
  auto count = static_cast<unsigned>(RawByte(answer, kProgramCount));
  for (const cVell2Calibration& calibration : kVell2Calibrations) {
    if (!HasStatusVariable(calibration.statusVariable)) continue;
    bool on = StatusValue(calibration.statusVariable) > 0;
    if (running && program == calibration.program) {
      if (!on) {
        OpenCalibrationWindow(calibration);
        SetStatusValue(calibration.statusVariable, 1, true, false, -1);
      } else if (count > calibrationProgress) {
        // The command carries the increase, not the total: a count of 12 after 9 sends 3. An
        // unchanged or lower count sends nothing.
        PostPlainCommandOn(ch_Progress, wxString::Format("ProgressWindowProgress=%u", count - calibrationProgress));
        calibrationProgress = count;
      }
    } else if (on) {
      SetStatusValue(calibration.statusVariable, 0, true, false, -1);
      CloseCalibrationWindow(calibration);
    }
  }
}

// The shorter of the table and extraSatValues ends the loop, so a device with fewer extra values
// takes only the first fields.
void cBasicVell2Tov::TakeResultValues(const wxString& answer) {
  for (size_t k = 0; k < std::size(kResultFields) && k < extraSatValues.size(); ++k) {
    const cResultField& field = kResultFields[k];
    extraSatValues[k] = field.word ? HexWordValue(answer.Mid(field.position, 4), hexPlain, 1)
                                   : RawByte(answer, field.position);
  }
}

void cBasicVell2Tov::DecodeSettingsDump(const wxString& answer) {
  // The length is tested once for the byte, so either all its named bits are stored or none. The
  // generic parameter keeps the array type of the table, which the loop needs to know its size.
  auto storeBits = [&](size_t position, const auto& bits) {
    if (!Holds(answer, position, 2)) return;
    int value = RawByte(answer, position);
    for (const cBitTarget& bit : bits) {
      if (bit.isSwitch)
        SetSwitchValue(bit.name, (value & bit.mask) ? 1 : 0);
      else
        SetStatusValue(bit.name, value & bit.mask, true, false, -1);
    }
  };
  // The sensor is looked up first, so a device without it leaves no trace line for a short reply.
  auto sensorFlags = [&](size_t position, const char* id) {
    cSensor* sensor = sensors.FindById(id);
    if (sensor && Holds(answer, position, 2)) sensor->CheckErrorFlags(static_cast<unsigned char>(RawByte(answer, position)));
  };
  if (Holds(answer, kOxymiByte, 2)) SetVariable("OXYMI", HexByteValue(answer.Mid(kOxymiByte), hexPlain, 1), true, false);
  sensorFlags(kLeafclipErrors, "02");
  storeBits(kSwitchByte, kSwitchByteBits);
  storeBits(kFlagByte, kFlagByteBits);
  sensorFlags(kOxygenErrors, "01");
  if (Holds(answer, kOutputBits, 2)) {
    int bits = RawByte(answer, kOutputBits);
    for (int n = 1; n <= 8; ++n) SetStatusValue(wxString::Format("CTRL%d", n), (bits >> (n - 1)) & 1, true, false, -1);
  }
  // The gates come before the length test, so settings the device does not have are neither stored
  // nor traced as missing. A missing field skips only its own row, because the rows are not sorted
  // by position and a later one may still be held.
  for (const cDumpVariable& row : kDumpVariables) {
    if (row.gate == dgMlcol && !HasMlcolSettings()) continue;
    if (row.gate == dgExtended && !extendedHardware) continue;
    size_t width = row.field == dByte ? 2 : 4;
    if (!Holds(answer, row.position, width)) continue;
    // Cut to the field's own width, so that no digit of the next field can be read with it.
    wxString text = answer.Mid(row.position, width);
    int value = row.field == dByte ? HexByteValue(text, hexPlain, 1)
                                   : HexWordValue(text, row.field == dWordTenth ? hexDivide : hexPlain, 10);
    SetVariable(row.name, value, true, false);
  }
}

// Builds one comment line from the device number, model name, kind prefix and text, delivers it as
// a record stamped with the current time, and then clears the message on the instrument.
void cBasicVell2Tov::DecodeTextMessage(const wxString& answer) {
  int kind = RawByte(answer, kMessageKind);
  wxString text = wxString::Format("#%d: ", deviceNumber) + ModelName() + " | " + MessageKindPrefix(kind);
  for (size_t i = kMessageText; i < answer.length(); i += 2) {
    int byte = RawByte(answer, i);
    // Bytes 0 and 255 are left out without ending the text: the digits "48006900" give "Hi".
    if (byte >= 1 && byte <= 254) text += MessageCharacter(byte);
  }
  auto record = std::make_unique<cSync>(NowMs(), kSyncComment, text, wxString());
  PostCommand(std::make_unique<cDataDeliveryCommand>(std::move(record)));
  // Queued after the text has been taken over; it is the same command as the start-up clear in
  // DecodeStatusReply.
  QueueEchoed("Fdf00ff00", "");
}
