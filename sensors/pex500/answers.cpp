// The light meter's checked answers: failures virtualize the device, batch answers go back to their
// program, and the others are taken apart by their letters: measurement "R", status "O", chart samples
// "KX" and "KC" here, the rest in identity.cpp and memory.cpp.
#include <ctime>
#include <limits>

#include "core/commands.h"
#include "core/tools/codepage.h"
#include "core/tools/durations.h"
#include "core/tools/hexparse.h"
#include "core/tools/novalue.h"
#include "core/varcommand.h"
#include "devices/devicetime.h"
#include "devices/filedownloadhelper.h"
#include "devices/replyfields.h"
#include "sensors/pex500/pex500.h"
#include "sensors/sensorfields.h"

namespace {

constexpr int kRecordAt = 7;  // the record of an "R" answer
constexpr int kStatusPollTicks = 18;  // slow ticks from one status answer to the next poll
constexpr int kChartIntervalMs = 200;
constexpr int kFastIntervalMs = 10;
constexpr int kClockRunsFlag = 0x80;
// The status flags that ask for the settings, a new measurement and the profiles, each reported in one
// status reply; the clock's flag is its state.
constexpr int kReportedFlags = 0x07;

int32_t Unsigned(const wxString& answer, size_t at, size_t digits) {
  return ParseHexUnsigned(answer.Mid(at, digits));
}

// Of a framed status reply, as the reply check keeps the ones it confirmed.
int StatusFlags(const wxString& framed) { return Unsigned(BusReplyData(framed), 11, 2); }

// "8000" and a field cut short are no value.
int32_t Word(const wxString& answer, size_t at) { return HexWordValue(answer.Mid(at, 4), hexPlain, 1); }

int32_t Fit32(int64_t value) {
  if (value < std::numeric_limits<int32_t>::min() + 1 || value > std::numeric_limits<int32_t>::max()) return NO_VALUE;
  return int32_t(value);
}

}  // namespace

wxString Pex500LocalText(int64_t ms, const char* format) {
  time_t seconds = time_t(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return wxString();
  char text[32];
  return strftime(text, sizeof text, format, &local) ? BytesToText(text) : wxString();
}

void cPex500::OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer,
                          std::int64_t answerTime, int portIndex) {
  if (!TakeAnswerHead(status, requestId, answer, portIndex)) return;
  // A poll answered with other letters goes out again, the status poll at its usual time; "B01" and the
  // writes are never sent twice: the meter may have taken them.
  if (requestId == pexIdDecoded || requestId == pexIdDownload)
    otherLetters.Follow(command, answer, pollCountdown, kStatusPollTicks,
                        [&](const std::string& request) { QueuePoll(request, requestId); });
  DispatchAnswer(answer, answerTime);
}

void cPex500::DispatchAnswer(const wxString& framed, int64_t answerTime) {
  // Every decoder reads the data alone: a field past them is missing, never the check digits.
  const wxString answer = BusReplyData(framed);
  const wxString two = answer.Mid(2, 2);
  const wxString one = answer.Mid(2, 1);
  if (one == "R") DecodeMeasurement(answer, answerTime);
  else if (two == "TR") DecodeIdentity(answer);
  else if (two == "KX") DecodeChartSamples(answer, answerTime);
  else if (two == "XR") DecodeProfile(answer);
  else if (two == "KC") DecodeFastSamples(answer, answerTime);
  else if (one == "O") DecodeStatus(framed, answerTime);
  else if (two == "ML") DecodeMemoryLimits(answer);
  else if (two == "MR") DecodeMemoryBlock(answer);
  else if (two == "SR") DecodeSettings(answer, answerTime);
}

std::unique_ptr<cPex500Measure> cPex500::BuildPex500Measure(int measureNumber, const wxString& record,
                                                            bool stored) const {
  const int64_t time = stored ? DeviceClockToRecordTime(uint32_t(Unsigned(record, 0, 8))) : lastMeasureTime;
  const int32_t par1 = Unsigned(record, 10, 6);
  const int32_t par2 = Unsigned(record, 16, 6);
  const std::vector<int32_t> values = {Word(record, 22), par1, par2, AttenuationPerMille(par1, par2),
                                       Word(record, 30), Word(record, 26), Word(record, 34), Word(record, 38)};
  return std::make_unique<cPex500Measure>(time, kPex500Model, deviceNumber, measureNumber, std::vector<int32_t>(),
                                          values, kDynKindPex500, true);
}

void cPex500::DecodeMeasurement(const wxString& answer, int64_t answerTime) {
  const int s = IndexOfSetting("S");
  if (s >= 0 && switchValues[size_t(s)] != 0) {
    switchValues[size_t(s)] = 0;
    PostCommand(std::make_unique<cVarCommand>(ch_Status, "S", 0, deviceNumber));
  }
  lastMeasureTime = answerTime - MeasureAgeMs(answer);
  const wxString record = answer.Mid(kRecordAt);
  auto delivered = BuildPex500Measure(measureNumber, record, false);
  lastMeasure = BuildPex500Measure(measureNumber, record, false);
  PostCommand(std::make_unique<cDataDeliveryCommand>(std::move(delivered)));
  SendMeasureCommands(*lastMeasure, false);
  QueuePoll("ML");
}

void cPex500::DecodeStatus(const wxString& framed, int64_t answerTime) {
  const wxString answer = BusReplyData(framed);
  const int flags = StatusFlags(framed);
  const int countdown = Unsigned(answer, 13, 4);
  const int32_t par1 = Unsigned(answer, 21, 6);
  const int32_t par2 = Unsigned(answer, 27, 6);
  const std::vector<int32_t> ids = {vt_cuTemp, vt_cuPar1, vt_cuPar2, vt_cuAtt,
                                    vt_cLeafTemp, vt_cLeafPar, vt_cAirHum, vt_cAirTemp};
  const std::vector<int32_t> values = {Word(answer, 33), par1, par2, AttenuationPerMille(par1, par2),
                                       Word(answer, 41), Word(answer, 37), Word(answer, 45), Word(answer, 49)};
  // The meter reports these flags in one status reply alone, which may be one asked again to learn its length.
  HandleStatusFlags(replyShapes->FlagsWithConfirmed(framed, kReportedFlags, &StatusFlags));
  FollowClockSwitch(flags);

  deviceClock = DeviceClockToRecordTime(uint32_t(Unsigned(answer, 3, 8)));
  const wxString time = Pex500LocalText(deviceClock, "%H:%M:%S");
  const wxString date = Pex500LocalText(deviceClock, "%Y-%m-%d");
  PostForDeviceAndCurrent([&](int device) {
    PostCommand(std::make_unique<cVarCommand>(ch_MemDev, "DeviceTime", time, device));
    PostCommand(std::make_unique<cVarCommand>(ch_MemDev, "DeviceDate", date, device));
  });

  lastOnlineMeasure =
      std::make_unique<cUniversalOnlineMeasure>(answerTime, deviceNumber, kPex500Model, measureNumber, ids, values);
  SendMeasureCommands(*lastOnlineMeasure, false);
  if (rop) {
    // The chart samples carry the inputs that they cover, so the online record leaves them out.
    std::vector<int32_t> subsetIds;
    std::vector<int32_t> subsetValues;
    for (size_t i = 0; i < ids.size(); ++i) {
      const int id = ids[i];
      const bool kxCovers = id == vt_cuPar1 || id == vt_cuPar2 || id == vt_cuAtt;
      if (chartResolution > 500 && par1Sensor > 0 && id == vt_cuPar1) continue;
      if (chartResolution == 500 && kxCovers) continue;
      subsetIds.push_back(id);
      subsetValues.push_back(values[i]);
    }
    PostCommand(std::make_unique<cDataDeliveryCommand>(std::make_unique<cUniversalOnlineMeasure>(
        answerTime, deviceNumber, kPex500Model, measureNumber, subsetIds, subsetValues)));
  }
  pollCountdown = kStatusPollTicks;
  if (clockMaster && clockSwitchOn)
    PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "CC", countdown, FormatMinutesSeconds(countdown), -1, true));
}

void cPex500::HandleStatusFlags(int flags) {
  if (flags & 0x01) QueuePoll("SR");
  if (flags & 0x02) {
    QueuePoll("R");
    if (CountAnnouncedMeasurement(pcTriggeredMeasure, measureNumber))
      PostCommand(std::make_unique<cVarCommand>(ch_Devices, "MN", measureNumber, -1));
  }
  if (flags & 0x04) RequestParProfiles();
}

void cPex500::FollowClockSwitch(int flags) {
  if (clockSwitchPending) {
    clockSwitchPending = false;
    return;
  }
  if (flags & kClockRunsFlag) {
    if (clockSwitchOn) return;
    if (clockMaster) {
      clockSwitchOn = true;
      PostCommand(std::make_unique<cVarCommand>(ch_Status, "C", 1, -1));
    } else {
      QueueEchoed("CS00", "CS");
    }
  } else if (clockSwitchOn && clockMaster) {
    clockSwitchOn = false;
    PostCommand(std::make_unique<cVarCommand>(ch_Status, "C", 0, -1));
    PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "CC", 0, FormatMinutesSeconds(0), -1, true));
  }
}

void cPex500::DecodeChartSamples(const wxString& answer, int64_t answerTime) {
  const int n = (int(answer.length()) - 4) / int(kPex500ChartSampleDigits);
  if (n <= 0) return;
  std::vector<int32_t> par1;
  std::vector<int32_t> par2;
  std::vector<int32_t> attenuation;
  for (int i = 0; i < n; ++i) {
    par1.push_back(Unsigned(answer, size_t(4 + kPex500ChartSampleDigits * i), 6));
    par2.push_back(Unsigned(answer, size_t(10 + kPex500ChartSampleDigits * i), 6));
    attenuation.push_back(AttenuationPerMille(par1.back(), par2.back()));
  }
  const int64_t first = answerTime - int64_t(n - 1) * kChartIntervalMs;
  for (auto [id, samples] : {std::pair{int(vt_cuPar1), &par1}, {int(vt_cuPar2), &par2}, {int(vt_cuAtt), &attenuation}})
    PostCommand(std::make_unique<cDataDeliveryCommand>(std::make_unique<cMultiOnlineMeasure>(
        first, deviceNumber, kPex500Model, measureNumber, kChartIntervalMs, id, *samples)));
}

void cPex500::DecodeFastSamples(const wxString& answer, int64_t answerTime) {
  if (par1Sensor <= 0) return;
  const int n = (int(answer.length()) - 4) / 4;
  if (n <= 0) return;
  const int32_t k = VariableValue(wxString::Format("PARPROFILE%d_CAL", par1Sensor));
  static const int64_t kPowers[] = {10000, 1000, 100, 10, 1};
  std::vector<int32_t> samples;
  int32_t previous = 0;
  for (int i = 0; i < n; ++i) {
    const int r = Unsigned(answer, size_t(4 + 4 * i), 1);
    const int64_t v = Unsigned(answer, size_t(5 + 4 * i), 3);
    if (r <= 4) previous = k == NO_VALUE ? NO_VALUE : Fit32(v * kPowers[r] * int64_t(k) / 16384);
    samples.push_back(previous);
  }
  PostCommand(std::make_unique<cDataDeliveryCommand>(std::make_unique<cMultiOnlineMeasure>(
      answerTime - int64_t(n - 1) * kFastIntervalMs, deviceNumber, kPex500Model, measureNumber, kFastIntervalMs,
      vt_cuPar1, samples)));
}
