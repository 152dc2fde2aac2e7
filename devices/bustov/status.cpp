// The status item of every status poll: the poll cycle, the pulse state "S" and its watchdog, fetching the
// pulse result, the curve switches and progress, the mirrored switches, the re-read requests, the global
// clock and the online values and record.
#include <algorithm>

#include "core/commands.h"
#include "core/tools/durations.h"
#include "core/tools/hexparse.h"
#include "core/tools/timestamps.h"
#include "core/valuetypeids.h"
#include "core/varcommand.h"
#include "data/measure.h"
#include "devices/bustov/bustov.h"
#include "devices/replyfields.h"

namespace {

constexpr int kPollTicks = 18;
constexpr int kWatchdogLimit = 30;
constexpr int kChartResultTimeout = 250;

// Field positions of the status item, after its letter.
enum : int {
  siFt = 0, siPar = 4, siTemperature = 8, siStateA = 12, siStateB = 14, siBattery = 16, siStateC = 18,
  siProgramMode = 20, siProgressStep = 22, siPc = 24, siClock = 28, siIntPar = 60,
};
constexpr size_t kIntParLength = 64;

struct CurveRow {
  const char* name;
  int mode;
};
// clang-format off
const CurveRow kCurves[] = {
  {"AY",  2},
  {"LC",  3},
  {"LCR", 4},
  {"IC",  5},
  {"ICR", 6},
};
// clang-format on

int Byte(const wxString& item, int at) { return ParseHex(item.Mid(at, 2), false); }

}  // namespace

void cBusTov::DecodeStatusItem(const wxString& item) {
  pollCountdown = kPollTicks;
  int a = Byte(item, siStateA);
  int b = Byte(item, siStateB);
  int c = Byte(item, siStateC);

  if (clockMaster && !skipClock) {
    int countdown = ParseHexUnsigned(item.Mid(siClock, 4));
    PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "CC", countdown, FormatMinutesSeconds(countdown), -1,
                                              true));
    if ((countdown > 0) != clockState) {
      clockState = countdown > 0;
      PostCommand(std::make_unique<cVarCommand>(ch_Status, "C", clockState ? 1 : 0, -1));
    }
  } else {
    skipClock = false;
  }

  bool pulseRunning = (a & 0x01) != 0;
  if (!pulseRunning && SettingValue("S") == 1) {
    if (++watchdogCount > kWatchdogLimit) StoreSwitch("S", 0);
  } else if (pulseRunning && SettingValue("S") == 0) {
    StoreSwitch("S", 1);
    watchdogCount = 0;
    if (pulseTime == 0) pulseTime = NowMs() + 100;
    if (c & 0x08) StoreSwitch("FOFM", 1);
  }

  if (b & 0x04) {
    QueueEchoed("Fff00fb00", "");
    QueuePoll("R", "", busIdDecoded, statusItemChart ? kChartResultTimeout : 0);
    bool lastLightStep = SettingValue("LCR") == 1 && progressStep == LightCurveStepCount();
    bool lastInductionStep = SettingValue("ICR") == 1 && progressStep == InductionCurveStepCount();
    if ((lastLightStep || lastInductionStep) && SettingValue("MAINCURVERUNN") == 1) StoreSwitch("MAINCURVERUNN", 0);
  }
  if ((c & 0x04) && !SuppressesSettingsPoll()) {
    QueueEchoed("H5dfb00", "");
    QueueSettingsPolls("");
  }
  if (c & 0x01) {
    QueueEchoed("H5dfe00", "");
    RequestLightList();
  }

  SetSwitchValue("A", (a & 0x02) ? 1 : 0);
  SetSwitchValue("M", (b & 0x02) ? 1 : 0);
  if (farRed) SetSwitchValue("FR", (b & 0x10) ? 1 : 0);
  SetSwitchValue("MLF", (a & 0x08) ? 1 : 0);

  bool programRunning = (b & 0x08) != 0;
  int mode = Byte(item, siProgramMode);
  for (const CurveRow& row : kCurves) {
    if (SettingValue(row.name) != 0 || !programRunning || mode != row.mode) continue;
    if (!IsSwitchEchoFree(row.name)) continue;
    StoreSwitch(row.name, 1);
    int steps = 0;
    wxString curve = row.name;
    if (curve == "LC" || curve == "LCR") steps = LightCurveStepCount();
    if (curve == "IC" || curve == "ICR") steps = InductionCurveStepCount();
    if (curve == "LCR" || curve == "ICR") {
      steps += RecoveryStepCount();
      StoreSwitch("MAINCURVERUNN", 1);
    }
    if (curve != "AY") PostPlainCommand(wxString::Format("ProgressNumber=%d", steps), false);
  }

  bool ended = false;
  if (!programRunning && runningCurve.empty()) {
    ended = true;
    bool pulsePending = SettingValue("S") == 1;
    if (SettingValue("AY") == 1 && IsSwitchEchoFree("AY")) StoreSwitch("AY", 0);
    for (const char* name : {"LC", "LCR", "IC", "ICR"}) {
      if (SettingValue(name) != 1 || !IsSwitchEchoFree(name)) continue;
      runningCurve = name;
      if (!pulsePending) EndCurveRun();
    }
  }

  int pc = ended ? 0 : ParseHex(item.Mid(siPc, 4), false) / 10;
  int step = ended ? 0 : std::max(0, Byte(item, siProgressStep));
  if (pc != pcValue) {
    pcValue = pc;
    PostForDeviceAndCurrent([&](int device) {
      PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "PC", pc, FormatMinutesSeconds(pc), device, true));
    });
  }
  if (step != progressStep) {
    progressStep = step;
    if (current) PostPlainCommand(wxString::Format("ProgressItem=%d", step), false);
  }

  SetSwitchValue("FOM", (c & 0x10) ? 1 : 0);
  SetSwitchValue("EPAR", (c & 0x02) ? 0 : 1);

  if (ReportsSIIntPar() && item.length() >= kIntParLength)
    PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "SIIntPar",
                                              HexWordValue(item.Mid(siIntPar), hexPlain, 1), -1));

  onlineValid = true;
  onlineFt = HexWordValue(item.Mid(siFt), hexPlain, 1);
  onlinePar = HexWordValue(item.Mid(siPar), hexPlain, 1);
  onlineTemperature = HexWordValue(item.Mid(siTemperature), hexPlain, 1);
  onlineBattery = HexByteValue(item.Mid(siBattery), hexPlain, 1);

  if (std::unique_ptr<cMeasure> record = CreateOnlineMeasure(item)) {
    SendMeasureCommands(*record, false);
    if (rop && !(chartResolution < 100 && !recordNow)) {
      PostCommand(std::make_unique<cDataDeliveryCommand>(std::move(record)));
      recordNow = false;
    }
  }
  PostValue(vt_cUbat, onlineBattery);
  if (chartResolution == 500) PostValue(vt_cFt, onlineFt);
  ++onlineValueCount;
  PostForDeviceAndCurrent([&](int device) {
    PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "OVCount", onlineValueCount, device));
  });
}
