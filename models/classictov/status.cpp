// The 22-byte status record, the reply to "&": switch states, running curves, the leaf-clip calibration, the
// clock, the progress counters, the live values and the online record; and the watch of a pulse that the
// device has just triggered, which follows the same replies.
#include <cstdio>

#include "comm/classicjobs.h"
#include "core/commands.h"
#include "core/tools/bytecodec.h"
#include "core/tools/codepage.h"
#include "core/tools/durations.h"
#include "core/tools/traceline.h"
#include "core/varcommand.h"
#include "data/measure.h"
#include "models/classictov/classictov.h"

namespace {

// Highest index read from the record here is 19, so one length check against this value in
// DecodeStatusRecord covers the fixed positions used by it and its helpers.
constexpr int kStatusBytes = 22;
constexpr int kLastCalibrationStep = 12;
constexpr int kCalibrationLightStep = 3;
constexpr int kIdleRepliesBeforeEnd = 2;

bool Bit(int byte, int bit) { return (byte >> bit) & 1; }
// Goes through unsigned char because plain char may be signed: a byte 0xC8 must give 200, not -56.
int Byte(const std::string& bytes, size_t index) { return static_cast<unsigned char>(bytes[index]); }

// A switch mirrored from one status bit on the models given (empty: all).
struct cStatusSwitch {
  const char* name;
  int byte;
  int bit;
  std::initializer_list<int> models;
};
// One bit can mean different switches: byte 1 bit 1 is MLB on models 19 and 23, AUTO64HZ on 24 and
// AUTO100KHZ on 22. The byte column must stay below 5, since DecodeStatusRecord unpacks just the
// first five bytes for this table.
const cStatusSwitch kStatusSwitches[] = {
    // clang-format off
  {"MLF",        0, 0, {}},
  {"M",          0, 1, {}},
  {"A",          0, 6, {}},
  {"FR",         1, 6, {}},
  {"MLB",        1, 1, {19, 23}},
  {"AUTO64HZ",   1, 1, {24}},
  {"ACTHAL",     2, 1, {24}},
  {"SATACTLED",  4, 3, {22, 24}},
  {"AUTO100KHZ", 1, 1, {22}},
  {"MPA",        2, 1, {21}},
  {"PM",         3, 0, {21}},
  {"FOM",        4, 4, {21}},
  {"D",          4, 0, {21, 22, 24}},
  {"EPAR",       2, 3, {}},
  {"BEEP",       2, 7, {}},
    // clang-format on
};

bool ForModel(std::initializer_list<int> models, int model) {
  if (models.size() == 0) return true;
  for (int m : models)
    if (m == model) return true;
  return false;
}

std::string HexByte(int value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02x", value & 0xff);
  return text;
}

}  // namespace

// Clears the resend budget. Repeats made by WatchPulse call SendSaturationPulse directly, so that
// they keep counting against kPulseResends.
void cClassicTov::StartSaturationPulse() {
  pulseResends = 0;
  SendSaturationPulse();
}

void cClassicTov::SendSaturationPulse() {
  SendTextCommand("s\r");
  pulsePollCount = 0;
  QueuePulsePoll();
}

// The poll carries its own request id, by which WatchPulse tells these replies from those of the
// regular status poll.
void cClassicTov::QueuePulsePoll() {
  SendJob(portIndex, std::make_unique<cRecoveringWithReturnPrefixBinaryPollComJob>(deviceNumber, "&", std::string(), true,
                                                                                   clIdPulseWatch, kStatusBytes));
}

// A negative pulsePollCount means that no pulse is being watched. Regular status replies count
// only after the first reply to a watch poll, because one that arrives earlier may describe the
// time before the pulse command.
void cClassicTov::WatchPulse(int requestId, const std::string& answer) {
  if (pulsePollCount < 0) return;
  if (requestId != clIdPulseWatch && (requestId != clIdStatus || pulsePollCount == 0)) return;
  // A reply too short to hold byte 1 counts as one without confirmation.
  int byte1 = answer.size() > 1 ? Byte(answer, 1) : 0;
  if (Bit(byte1, 0) || Bit(byte1, 2)) {
    pulsePollCount = -1;
    return;
  }
  // The count starts at 0 and rises once per unconfirmed reply, so the resend comes with the reply
  // after kPulseWatchReplies counted ones.
  if (pulsePollCount >= kPulseWatchReplies) {
    if (pulseResends < kPulseResends) {
      ++pulseResends;
      SendSaturationPulse();
      return;
    }
    // An instrument that never shows the pulse would otherwise flash and be polled for ever.
    pulsePollCount = -1;
    StoreSwitch("S", 0);
    SendWarning(
        wxString::Format("#%d, ", deviceNumber) + ModelName() + ": the instrument did not confirm the saturation pulse",
        2);
    return;
  }
  // Just the watch's own replies queue the next watch poll; a regular status reply advances the
  // count without starting a second chain of polls.
  if (requestId == clIdPulseWatch) QueuePulsePoll();
  ++pulsePollCount;
}

void cClassicTov::DecodeStatusRecord(const std::string& answer) {
  // Restarted before the length check, so that a short reply also puts off the next regular poll.
  pollCountdown = kStatusPollTicks;
  if (answer.size() < kStatusBytes) return;
  int b[5];
  for (int i = 0; i < 5; ++i) b[i] = Byte(answer, i);

  // Tells EndIdleWork that S fell in this very reply. S already reads 0 by then, so the setting
  // alone would not show it.
  bool pulseJustEnded = false;
  if (Bit(b[1], 0) && SettingValue("S") == 0) {
    switchValues[IndexOfSetting("S")] = 1;
    PostSwitch("S", 1);
  } else if (!Bit(b[1], 0) && SettingValue("S") == 1) {
    SetSwitchSetting("S", 0);
    pulseJustEnded = true;
  }
  // This bit only switches AY on; switching it off is left to EndIdleWork, which waits for several
  // idle replies.
  if (Bit(b[0], 4) && SettingValue("AY") == 0 && IsSwitchEchoFree("AY")) StoreSwitch("AY", 1);
  // Byte 19 serves twice: as the calibration step here and as the progress value below while an
  // activity bit is set.
  FollowCalibration(b[3], Byte(answer, 19));
  if (clockMaster) FollowClock(b[0], BytesToUnsigned(answer.substr(17, 2)));

  bool activity = Bit(b[0], 4) || Bit(b[0], 5) || Bit(b[0], 7) || Bit(b[2], 4) || Bit(b[2], 5);
  int pc = 0;
  int progress = 0;
  // Without activity both counters fall back to 0, which clears their displays through the change
  // checks below. One active reply also restarts the idle count.
  if (activity) {
    pc = Byte(answer, 15);
    progress = Byte(answer, 19);
    idlePollCount = 0;
  } else {
    ++idlePollCount;
    EndIdleWork(pulseJustEnded);
  }
  if (pc != pcValue) {
    pcValue = pc;
    PostForDeviceAndCurrent([&](int device) {
      PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "PC", pc, FormatMinutesSeconds(pc), device, true));
    });
  }
  if (progress != progressStep) {
    progressStep = progress;
    if (current) PostPlainCommand(wxString::Format("ProgressItem=%d", progress), false);
  }
  if (Bit(b[1], 2) && Bit(b[1], 3)) {
    WriteTraceLine("Flagbytes: " + HexByte(b[0]) + ", " + HexByte(b[1]) + ", " + HexByte(b[2]) + ", " + HexByte(b[3]) +
                   ", " + HexByte(b[4]));
    RequestOcBlock(Bit(b[3], 5), Bit(b[3], 2));
  }
  for (const cStatusSwitch& row : kStatusSwitches)
    if (ForModel(row.models, modelNumber)) SetSwitchValue(row.name, Bit(b[row.byte], row.bit));
  if (Bit(b[1], 4)) RequestParameters();
  TakeLiveValues(answer);
}

void cClassicTov::FollowCalibration(int byte3, int step) {
  bool echoFree = IsSwitchEchoFree("LCALIB");
  int state = Bit(byte3, 4);
  if (echoFree) {
    // Read before the setting is overwritten, since the end of a calibration is recognised by
    // before being 1 while state is 0.
    int before = SettingValue("LCALIB");
    if (state != before && IndexOfSetting("LCALIB") >= 0) {
      switchValues[IndexOfSetting("LCALIB")] = state;
      PostSwitch("LCALIB", state);
    }
    if (state == 1) {
      if (step <= kLastCalibrationStep) {
        PostForDeviceAndCurrent([&](int device) {
          PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "LCALIBProgress", step, wxString::Format("%d", step),
                                                    device, true));
        });
      }
      // At step 3 the light is left alone, from step 4 it is switched on if it was off.
      // calibrationLightOn records that it was switched on here, so a light that was already on is
      // not switched off afterwards.
      if (step > kCalibrationLightStep && SettingValue("MLF") == 0 && !calibrationLightOn) {
        SetSwitchSetting("MLF", 1);
        calibrationLightOn = true;
      }
    } else if (before == 1) {
      RequestLightList();
    }
  }
  if ((state != 1 || !echoFree) && calibrationLightOn) {
    SetSwitchSetting("MLF", 0);
    calibrationLightOn = false;
  }
}

void cClassicTov::FollowClock(int byte0, int clockSeconds) {
  int state = Bit(byte0, 3);
  if (!announcingClock && state != int(clockState)) {
    announcingClock = true;
    clockState = state;
    PostCommand(std::make_unique<cVarCommand>(ch_Status, "C", state, -1));
  }
  // Posted on each call, even when the state is unchanged, so the shown time follows the replies.
  PostCommand(
      std::make_unique<cVarCommand>(ch_OtherVars, "CC", clockSeconds, FormatMinutesSeconds(clockSeconds), -1, true));
  announcingClock = false;
}

void cClassicTov::EndIdleWork(bool pulseJustEnded) {
  // The caller increments idlePollCount first: idle replies 1 and 2 return here, the third goes
  // on.
  if (SettingValue("S") != 0 || pulseJustEnded || idlePollCount <= kIdleRepliesBeforeEnd) return;
  if (SettingValue("AY") == 1 && IsSwitchEchoFree("AY")) StoreSwitch("AY", 0);
  for (const char* curve : {"LC", "LCR", "IC", "ICR"}) {
    if (SettingValue(curve) != 1 || !IsSwitchEchoFree(curve)) continue;
    // EndCurveRun takes no argument, so the curve is named in runningCurve first. Several curves
    // can be ended in one pass.
    runningCurve = curve;
    EndCurveRun();
  }
}

void cClassicTov::TakeLiveValues(const std::string& answer) {
  onlineFt = BytesToSigned(answer.substr(5, 2));
  onlinePar = BytesToSigned(answer.substr(7, 2));
  int temperature = BytesToSigned(answer.substr(9, 2));
  // A temperature of 1000 is kept, 1001 becomes NO_VALUE. Model 23 never gets one here:
  // AddModelOnlineValues uses bytes 9 and 10 differently for it.
  onlineTemperature = modelNumber == 23 || temperature > 1000 ? NO_VALUE : temperature;
  onlineBattery = Byte(answer, 16);
  PostCommand(std::make_unique<cVarCommand>(false, vt_cUbat, onlineBattery, -1));
  onlineValid = true;
  std::unique_ptr<cMeasure> record = CreateOnlineMeasure(BytesToText(answer));
  if (record) {
    SendMeasureCommands(*record, false);
    // recordNow is a one-time request that lets a single record through below a chartResolution of
    // 100. The measure commands must be sent before this, as the delivery moves the record away.
    if (rop && (chartResolution >= 100 || recordNow)) {
      recordNow = false;
      PostCommand(std::make_unique<cDataDeliveryCommand>(std::move(record)));
    }
  }
  if (chartResolution == 500) PostValue(vt_cFt, onlineFt);
  ++onlineValueCount;
  PostForDeviceAndCurrent([&](int device) {
    PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "OVCount", onlineValueCount, device));
  });
}

void cClassicTov::AddModelOnlineValues(const wxString& statusItem) {
  std::string bytes = TextToBytes(statusItem);
  if (modelNumber == 23 && bytes.size() > 8) extraOnlineValues.push_back(-BytesToSigned(bytes.substr(9, 2)));
}
