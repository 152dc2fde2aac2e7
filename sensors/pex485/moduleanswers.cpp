// The answers every sensor module gives: a measurement "R", the identity and comment "TR", and the chart
// samples "KX" of its PAR inputs.
#include "core/commands.h"
#include "core/tools/codepage.h"
#include "core/tools/hexparse.h"
#include "core/valuetypeids.h"
#include "core/varcommand.h"
#include "data/onlinemeasure.h"
#include "sensors/pex485/pex485.h"
#include "sensors/sensorfields.h"

namespace {

// The letter "R" stands at index 2; indices 3 to 6 are not part of the payload.
constexpr size_t kModulePayloadAt = 7;
// Twenty bytes are 40 hex digits in the answer.
constexpr size_t kModuleTextBytes = 20;
constexpr int kModuleSampleMs = 200;

// A text field of hex byte pairs: a byte 0 or a missing pair ends it; a byte the code page leaves
// unassigned reads as "?".
wxString ModuleText(const wxString& body, size_t at) {
  wxString text;
  for (size_t i = 0; i < kModuleTextBytes; ++i) {
    const uint8_t byte = uint8_t(ParseHexUnsigned(body.Mid(at + 2 * i, 2)));
    if (byte == 0) break;
    const wchar_t c = CodePageChar(byte);
    // In the range 0x80 to 0x9f, a byte that converts to its own number counts as unassigned. From
    // 0xa0 up that can be a proper character, so the test ends there.
    const bool unassigned = byte >= 0x80 && byte < 0xa0 && c == wchar_t(byte);
    text += unassigned ? wxUniChar('?') : wxUniChar(c);
  }
  return text;
}

}  // namespace

// Drops two checksum digits and the CR, so "01O7F\r" becomes "01O". An answer that is shorter than
// five characters or has no CR comes back whole.
wxString PexAnswerBody(const wxString& answer) {
  return answer.length() >= 5 && answer.EndsWith("\r") ? answer.Left(answer.length() - 3) : answer;
}

// The status is not looked at here; the module classes must have tested it. Decoding goes by the
// letters alone, so an "R" is decoded under either request id.
void cPex::OnComAnswer(int, int requestId, const wxString& command, const wxString& answer, std::int64_t answerTime,
                       int) {
  // "B01" and the writes are never sent twice: the module may have taken them.
  if (requestId == pexModuleIdDecoded)
    otherLetters.Follow(command, answer, pollCountdown, kStatusPollTicks,
                        [&](const std::string& request) { QueuePoll(request); });
  if (answer.Mid(2, 1) == "R") DecodeMeasurement(answer, answerTime);
  else if (answer.Mid(2, 2) == "TR") DecodeIdentity(answer);
  else if (answer.Mid(2, 2) == "KX") DecodeChartSamples(answer, answerTime);
}

void cPex::DecodeMeasurement(const wxString& answer, int64_t answerTime) {
  const int s = IndexOfSetting("S");
  // The measurement has arrived, so the switch that started it goes back to 0; if it was not on,
  // nothing is posted.
  if (s >= 0 && switchValues[size_t(s)] != 0) {
    switchValues[size_t(s)] = 0;
    PostCommand(std::make_unique<cVarCommand>(ch_Status, "S", 0, deviceNumber));
  }
  // The order matters: the time is set first, BuildMeasure then fills lastValues, and
  // CopyLastMeasure builds its record from both.
  lastMeasureTime = answerTime - MeasureAgeMs(answer);
  std::unique_ptr<cMeasure> record = BuildMeasure(measureNumber, PexAnswerBody(answer).Mid(kModulePayloadAt));
  // The delivery command takes ownership of the record, so the module keeps a copy of its own,
  // which AnnounceIdentity sends again later.
  lastMeasure = CopyLastMeasure();
  PostCommand(std::make_unique<cDataDeliveryCommand>(std::move(record)));
  SendMeasureCommands(*lastMeasure, false);
}

void cPex::DecodeIdentity(const wxString& answer) {
  const wxString body = PexAnswerBody(answer);
  wxString texts[4];
  // The fields start at 4, 44, 84 and 124, after the two address characters and "TR".
  for (size_t i = 0; i < 4; ++i) texts[i] = ModuleText(body, 4 + 2 * kModuleTextBytes * i);
  // The fourth text, the comment, is left untrimmed.
  for (size_t i = 0; i < 3; ++i) texts[i].Trim(true).Trim(false);
  SetIdentity(texts[0], texts[1], texts[2], true);
  comment = texts[3];
  PostForDeviceAndCurrent(
      [&](int device) { PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "DeviceComment", comment, device)); });
}

void cPex::DecodeChartSamples(const wxString& answer, int64_t answerTime) {
  // Four characters stand before the samples, and the checksum and CR after them. A length of 31
  // gives (31 - 7) / 12 = 2 samples, at 4 and 16; an incomplete sample is dropped, and a too short
  // answer gives 0.
  const int n = (int(answer.length()) - 7) / int(kPexChartSampleDigits);
  if (n <= 0) return;
  std::vector<int32_t> series[3];
  for (int i = 0; i < n; ++i) {
    const int32_t par1 = ParseHexUnsigned(answer.Mid(size_t(4 + kPexChartSampleDigits * i), 6));
    const int32_t par2 = ParseHexUnsigned(answer.Mid(size_t(10 + kPexChartSampleDigits * i), 6));
    series[0].push_back(par1);
    series[1].push_back(par2);
    // Computed for every sample, but posted only when both inputs are attached.
    series[2].push_back(AttenuationPerMille(par1, par2));
  }
  const bool attached[3] = {par1Sensor > 0, par2Sensor > 0, par1Sensor > 0 && par2Sensor > 0};
  const int ids[3] = {vt_cuPar1, vt_cuPar2, vt_cuAtt};
  // The answer time belongs to the last sample: with 5 samples the first lies 800 ms earlier.
  const int64_t first = answerTime - int64_t(n - 1) * kModuleSampleMs;
  for (size_t k = 0; k < 3; ++k) {
    if (!attached[k]) continue;
    PostCommand(std::make_unique<cDataDeliveryCommand>(std::make_unique<cMultiOnlineMeasure>(
        first, deviceNumber, modelNumber, measureNumber, kModuleSampleMs, ids[k], series[k])));
  }
}
