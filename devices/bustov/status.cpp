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

constexpr int kWatchdogLimit = 30;
constexpr int kChartResultTimeout = 250;

// Field positions of the status item, after its letter.
enum : int {
  siFt = 0,
  siPar = 4,
  siTemperature = 8,
  siStateA = 12,
  siStateB = 14,
  siBattery = 16,
  siStateC = 18,
  siProgramMode = 20,
  siProgressStep = 22,
  siPc = 24,
  siClock = 28,
  siIntPar = 60,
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

// The three state bytes of the status item and one bit in them.
enum eStateByte { sbA, sbB, sbC };
struct cStateBit {
  eStateByte byte;
  int mask;
};
constexpr cStateBit kPulseRunning = {sbA, 0x01};
constexpr cStateBit kResultReady = {sbB, 0x04};
constexpr cStateBit kProgramRunning = {sbB, 0x08};
constexpr cStateBit kLightListChanged = {sbC, 0x01};
constexpr cStateBit kSettingsChanged = {sbC, 0x04};
constexpr cStateBit kFoFmPulse = {sbC, 0x08};

// The switches the state bits mirror; an inverted switch is on while its bit is clear. Those before the
// program state are set before the curves are followed, the others after.
struct cMirroredSwitch {
  eStateByte byte;
  int mask;
  const char* name;
  bool inverted;
};
// clang-format off
const cMirroredSwitch kSwitchesBeforeProgram[] = {
  {sbA, 0x02, "A",    false},
  {sbB, 0x02, "M",    false},
  {sbB, 0x10, "FR",   false},  // far-red instruments only
  {sbA, 0x08, "MLF",  false},
};
const cMirroredSwitch kSwitchesAfterProgram[] = {
  {sbC, 0x10, "FOM",  false},
  {sbC, 0x02, "EPAR", true},
};
// clang-format on

struct cStateBytes {
  int bytes[3];
  bool Has(cStateBit bit) const { return (bytes[bit.byte] & bit.mask) != 0; }
  int SwitchValue(const cMirroredSwitch& row) const { return ((bytes[row.byte] & row.mask) != 0) != row.inverted; }
};

}  // namespace

void cBusTov::FetchResult() {
  resultFetchAsked = true;
  QueueEchoed("Fff00fb00", "");
  QueuePoll("R", "", busIdDecoded, statusItemChart ? kChartResultTimeout : 0);
}

void cBusTov::DecodeStatusItem(const wxString& item) {
  pollCountdown = kStatusPollTicks;
  const cStateBytes state{{Byte(item, siStateA), Byte(item, siStateB), Byte(item, siStateC)}};
  auto mirror = [&](const auto& rows) {
    for (const cMirroredSwitch& row : rows)
      if (farRed || wxString(row.name) != "FR") SetSwitchValue(row.name, state.SwitchValue(row));
  };

  FollowStatusClock(item);

  bool pulseRunning = state.Has(kPulseRunning);
  if (!pulseRunning && SettingValue("S") == 1) {
    if (++watchdogCount > kWatchdogLimit) {
      StoreSwitch("S", 0);
      pulseResultOwed = false;
      owedPulseNumbered = false;
      owedOverLoss = false;
    }
  } else if (pulseRunning && SettingValue("S") == 0) {
    StoreSwitch("S", 1);
    pulseResultOwed = true;
    watchdogCount = 0;
    if (pulseTime == 0) pulseTime = NowMs() + 100;
    if (state.Has(kFoFmPulse)) StoreSwitch("FOFM", 1);
  }

  if (fetchOwedResult) {
    // Its flag may have been cleared before the device was lost.
    fetchOwedResult = false;
    FetchResult();
  } else if (!state.Has(kResultReady)) {
    resultFetchAsked = false;
  } else if (!resultFetchAsked) {
    FetchResult();
  }
  if (state.Has(kResultReady)) {
    bool lastLightStep = SettingValue("LCR") == 1 && progressStep == LightCurveStepCount();
    bool lastInductionStep = SettingValue("ICR") == 1 && progressStep == InductionCurveStepCount();
    if ((lastLightStep || lastInductionStep) && SettingValue("MAINCURVERUNN") == 1) StoreSwitch("MAINCURVERUNN", 0);
  }
  if (state.Has(kSettingsChanged) && !SuppressesSettingsPoll()) {
    QueueEchoed("H5dfb00", "");
    QueueSettingsPolls("");
  }
  if (state.Has(kLightListChanged)) {
    QueueEchoed("H5dfe00", "");
    RequestLightList();
  }

  mirror(kSwitchesBeforeProgram);

  bool programRunning = state.Has(kProgramRunning);
  StartReportedCurves(Byte(item, siProgramMode), programRunning);
  PostStatusProgress(item, EndReportedCurves(programRunning));
  mirror(kSwitchesAfterProgram);

  if (ReportsSIIntPar() && item.length() >= kIntParLength)
    PostCommand(
        std::make_unique<cVarCommand>(ch_OtherVars, "SIIntPar", HexWordValue(item.Mid(siIntPar), hexPlain, 1), -1));

  TakeOnlineValues(item);
}

// The global clock's countdown, posted while this device is the clock master.
void cBusTov::FollowStatusClock(const wxString& item) {
  if (clockMaster && !skipClock) {
    int countdown = ParseHexUnsigned(item.Mid(siClock, 4));
    PostCommand(
        std::make_unique<cVarCommand>(ch_OtherVars, "CC", countdown, FormatMinutesSeconds(countdown), -1, true));
    if ((countdown > 0) != clockState) {
      clockState = countdown > 0;
      PostCommand(std::make_unique<cVarCommand>(ch_Status, "C", clockState ? 1 : 0, -1));
    }
  } else {
    skipClock = false;
  }
}

// A curve the instrument reports running in the program mode while its switch is off is switched on here.
void cBusTov::StartReportedCurves(int mode, bool programRunning) {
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
}

// True when no program runs and no curve is being ended: the switches of a finished curve go off, and a
// curve whose last pulse is still pending ends with that pulse.
bool cBusTov::EndReportedCurves(bool programRunning) {
  if (programRunning || !runningCurve.empty()) return false;
  bool pulsePending = SettingValue("S") == 1;
  if (SettingValue("AY") == 1 && IsSwitchEchoFree("AY")) StoreSwitch("AY", 0);
  for (const char* name : {"LC", "LCR", "IC", "ICR"}) {
    if (SettingValue(name) != 1 || !IsSwitchEchoFree(name)) continue;
    runningCurve = name;
    if (!pulsePending) EndCurveRun();
  }
  return true;
}

// The program countdown "PC" and the progress step, both 0 once the program has ended.
void cBusTov::PostStatusProgress(const wxString& item, bool ended) {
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
}

// The online values of the item, the online record and the count of status items.
void cBusTov::TakeOnlineValues(const wxString& item) {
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
