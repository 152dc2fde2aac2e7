// The commands that reach the light meter on the bus: settings reset, clock synchronisation, batch bus
// jobs, the download abort; the input assignment, profile names and leaf clip; the interval clock and the
// loss of clock control. The memory commands are in memory.cpp.
#include <algorithm>

#include "comm/busjobs.h"
#include "core/commands.h"
#include "core/tools/codepage.h"
#include "core/tools/decimaltext.h"
#include "core/tools/durations.h"
#include "core/tools/hexformat.h"
#include "core/tools/timestamps.h"
#include "core/varcommand.h"
#include "devices/devicetime.h"
#include "devices/passthrough.h"
#include "sensors/pex500/pex500.h"

namespace {

// Sent as sixteen hex digits in "XD".
constexpr size_t kDescriptionBytes = 8;

// A bus text must not end the frame early nor carry bytes the meter cannot take.
bool IsPlainBusText(const std::string& text) {
  // Where char is signed, bytes from 0x80 up are negative and fail the first comparison; where it
  // is unsigned they fail the second. An empty text passes.
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// The profile of "PARPROFILE" n "_DESCR", 0 for another name; clamped to 1 to 10.
int DescriptionProfile(const wxString& name) {
  // The prefix is ten characters long, so "_DESCR" at 11 or 12 leaves one or two characters for
  // the number. "PARPROFILE7_DESCR" gives 7, number 42 gives 10, and text that is no number gives
  // 1. The clamp never yields 0, which keeps 0 free to mean no match.
  if (!name.StartsWith("PARPROFILE")) return 0;
  const int at = name.Find("_DESCR");
  if (at != 11 && at != 12) return 0;
  const int n = ParseIntOrNone(name.Mid(10, size_t(at - 10)), false);
  return std::clamp(n == NO_VALUE ? 1 : n, 1, kPex500Profiles);
}

}  // namespace

std::string Pex500ClockHex(int64_t ms) {
  // The offset already holds the daylight-saving hour.
  const int64_t local = ms + LocalOffsetMs(ms);
  // The sign is tested before dividing, because -500 ms would otherwise truncate to second 0. The
  // upper limit keeps the cast to 32 bits in range.
  if (local < 0 || local / 1000 > 2147483646) return "ffffffff";
  return LongToHexRaw(int32_t(local / 1000));
}

void cPex500::OnPlainCommand(cCommand* command) {
  if (isVirtual) return;
  cDevice::OnPlainCommand(command);
  const wxString& text = command->text;
  if (current && text == "ResetSettingsSystem") {
    // Old values are dropped at once, and the polls below fetch the meter's own. The reset is
    // queued ahead of them, as reads queued first could bring back settings from before it.
    for (int i = 0; i < definitions.GetCount(); ++i) definitions[i].hasValue = false;
    QueueEchoed("D01", "");
    for (int n = 1; n <= kPex500Profiles; ++n) QueuePoll("XR" + ByteToHexRaw(n));
    QueuePoll("SR");
    command->handled = true;
    return;
  }
  if (text == "SyncTime") {
    QueueEchoed("AW" + Pex500ClockHex(NowMs()), "AW", "AW", false);
    command->handled = true;
    return;
  }
  if (command->channel != ch_Progress && text.StartsWith("BatchSendBusComJob(") &&
      PassThroughSourceAllowed(*command)) {
    if (std::optional<cPassThroughRequest> request = ParsePassThrough(text, deviceNumber)) {
      // The test comes before the id is stored, so a refused command leaves no entry in
      // batchRequestIds without a poll to match.
      if (!IsPlainBusText(request->command)) {
        SendWarning(wxString::Format("#%d, PEX-500: bus command refused: it holds control or non-ASCII characters",
                                     deviceNumber));
        return;
      }
      batchRequestIds.push_back(request->requestId);
      QueuePoll(request->command, pexIdBatch);
    }
    return;
  }
  if (command->channel == ch_Progress && IsMemoryDownloadRunning() && text == "ProgressWindowAborted")
    CancelMemoryDownload(eDownloadEnd::Aborted);
}

void cPex500::OnVariableCommand(cVarCommand* command) {
  cDevice::OnVariableCommand(command);
  if (isVirtual) return;
  switch (command->channel) {
    // Settings go through IsAddressedBy, whereas memory commands need this exact device number and
    // the clock switch is obeyed by the clock master alone.
    case ch_Setting:
      if (IsAddressedBy(command->device)) OnSettingVariable(command);
      break;
    case ch_Status:
      if (command->name == "C" && clockMaster) {
        command->handled = true;
        const bool on = command->value > 0;
        QueueEchoed(on ? "CS01" : "CS00", "CS");
        // Status replies post the countdown only while the clock is on, so switching off has to
        // reset the display here.
        if (!on) PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "CC", 0, FormatMinutesSeconds(0), -1, true));
        // Makes FollowClockSwitch skip the next status reply, which may still show the state
        // before "CS" took effect and would turn the switch back.
        clockSwitchPending = true;
        clockSwitchOn = on;
      }
      break;
    case ch_MemDev:
      if (command->device == deviceNumber) OnMemoryCommand(command);
      break;
    default: break;
  }
}

void cPex500::OnSettingVariable(cVarCommand* command) {
  const wxString& name = command->name;
  if (name == "LEAFCLIP") {
    command->handled = true;
    const int v = command->value;
    // Other values count as handled but change and send nothing.
    if (v != 0 && v != 1) return;
    if (v != leafclipType) {
      PostComment(NowMs(), wxString::Format("#%d Leafclip: ", deviceNumber) + (v == 0 ? "Monitoring LC" : "Vell-TOV LC"));
      leafclipType = v;
    }
    // Sent even when the type is unchanged; only the comment depends on a change.
    QueueEchoed("SW02" + ByteToHexRaw(v), "SW");
  } else if (int n = DescriptionProfile(name); n != 0) {
    command->handled = true;
    SetProfileDescription(n, command->text);
  } else if (name.StartsWith("PAR") && name.EndsWith("SENSOR") && name.length() == 10 &&
             (name[3] == '1' || name[3] == '2')) {
    command->handled = true;
    SetInputProfile(name[3] == '1' ? 1 : 2, command->value);
  }
}

void cPex500::SetInputProfile(int input, int value) {
  // There is no removed state here as on the RS-485 modules: 0 becomes profile 1.
  value = std::clamp(value, 1, kPex500Profiles);
  int& stored = input == 1 ? par1Sensor : par2Sensor;
  if (value == stored) return;
  // 96 + value gives the profile's letter, from "a" for 1 to "j" for 10. The descriptions are
  // indexed from 0, hence value - 1.
  PostComment(NowMs(), wxString::Format("#%d Input %d(PAR): ", deviceNumber, input) + wxString(wxUniChar(96 + value)) +
                           ": " + parProfileDescr[size_t(value - 1)]);
  stored = value;
  QueueEchoed((input == 1 ? "SW00" : "SW01") + ByteToHexRaw(value), "SW");
}

void cPex500::SetProfileDescription(int n, const wxString& text) {
  wxString& stored = parProfileDescr[size_t(n - 1)];
  // Compares the whole text, although the meter gets just eight bytes of it.
  if (text == stored) return;
  stored = text;
  std::string hex;
  if (!text.empty()) {
    // The meter shows its own code page: a character it lacks becomes "?".
    std::string bytes = TextToBytes(text.Left(kDescriptionBytes));
    // A short name is filled with spaces: "LED" gets five.
    bytes.resize(kDescriptionBytes, ' ');
    hex = BytesToHexRaw(bytes);
  } else {
    // An empty name goes out as eight zero bytes, not as spaces.
    hex = std::string(2 * kDescriptionBytes, '0');
  }
  QueueEchoed("XD" + ByteToHexRaw(n) + hex, "XD");
}

// Only losing control sends anything. A clock found running later on a meter that is not master is
// stopped by FollowClockSwitch.
void cPex500::SetClockMaster(bool master) {
  if (!master && !isVirtual) QueueEchoed("CS00", "CS", "", false);
}
