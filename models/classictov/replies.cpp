// The replies that carry measurements and device data: the saturation-pulse record and its trace, the fast
// online curve, the light list, the device clock, and the size and state of the device memory.
#include "core/commands.h"
#include "core/tools/bytecodec.h"
#include "core/tools/codepage.h"
#include "core/tools/decimaltext.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/texttools.h"
#include "core/varcommand.h"
#include "data/onlinemeasure.h"
#include "data/satmeasure.h"
#include "models/classictov/classictov.h"

namespace {

constexpr int kTraceIntervalMs = 10;
constexpr int kCurveIntervalMs = 200;
constexpr size_t kCurveStride = 20;  // bytes between the samples taken, every tenth sample
constexpr size_t kCurveSamples = 5;
constexpr size_t kClockTextLength = 8;

int Signed(const std::string& bytes, size_t at) { return BytesToSigned(bytes.substr(at, 2)); }

// The text of a reply without its CR LF.
wxString ReplyText(const std::string& answer) {
  // A reply shorter than two bytes gives an empty text, which keeps the subtraction from wrapping
  // round.
  return BytesToText(answer.substr(0, answer.size() >= 2 ? answer.size() - 2 : 0));
}

}  // namespace

// An unset FZ counts as 0, so the trace and the online curve can subtract the result without a
// check of their own.
int cClassicTov::FzOffset() const {
  int fz = VariableValue("FZ");
  return fz == NO_VALUE ? 0 : fz;
}

// First half of a pulse: the record becomes a measure that waits in pendingSat while
// RequestOpBlock asks for its trace, and DecodeSatGraph delivers both together. The reference, the
// device switches and the memory window are brought up to date on the way.
void cClassicTov::DecodeSatRecord(int requestId, const std::string& answer, std::int64_t answerTime) {
  if (answer.size() != kRecordBytes && answer.size() != 2 * kRecordBytes) return;
  // Of a double reply only the second record is used; for a single one this takes the whole
  // answer.
  const std::string r = answer.substr(answer.size() - kRecordBytes);
  const bool foFm = requestId == clIdFoFmRecord;
  const int position = BytesToUnsigned(r.substr(0, 2));
  measureNumber = position;
  const int f = Signed(r, 9);
  const int fm = Signed(r, 11);
  const int par = Signed(r, 17);
  int temperature = Signed(r, 19);
  // Same layout as in the memory records: on model 23 the field at 19 is the depth with its sign
  // reversed, and the temperature comes from byte 24 in steps of ten.
  if (modelNumber == 23) {
    if (!extraSatValues.empty()) extraSatValues[0] = -temperature;
    temperature = static_cast<signed char>(r[24]) * 10;
  } else if (temperature > 1000) {
    temperature = NO_VALUE;
  }
  // Done before the measure is built, so a Fo/Fm record is its own reference. The values then stay
  // in force for later pulses until another Fo/Fm record replaces them.
  if (foFm) {
    referenceFo = f;
    referenceFm = fm;
    referenceValid = true;
  }
  // Bytes 22 and 23 are read only while FOM is on; otherwise the measure gets NO_VALUE.
  const int foPrime = SettingValue("FOM") == 1 ? Signed(r, 22) : NO_VALUE;
  const int etrFactor = VariableValue("EF");
  const char flags = r[2];
  auto make = [&] {
    if (referenceValid)
      return std::make_unique<cSatMeasure>(answerTime, deviceNumber, modelNumber, position, f, fm, par, temperature,
                                           etrFactor, foPrime, referenceFo, referenceFm, foFm, flags, true);
    return std::make_unique<cSatMeasure>(answerTime, deviceNumber, modelNumber, position, f, fm, par, temperature,
                                         etrFactor, foPrime, foFm, flags, true);
  };
  lastSat.reset();
  // Two equal measures are built because pendingSat is handed over on delivery, while lastSat
  // stays behind for the trace text and the measure commands.
  std::unique_ptr<cSatMeasure> pending = make();
  lastSat = make();
  if (!extraSatIds.empty()) {
    pending->AddExtraValues(extraSatIds, extraSatValues);
    lastSat->AddExtraValues(extraSatIds, extraSatValues);
  }
  if (foFm) referenceFvFm = pending->GetValue(vt_Fv);
  // Stored before the trace is requested, so that the answer finds the measure it belongs to.
  pendingSat = std::move(pending);
  RequestOpBlock();
  SendMeasureCommands(*lastSat, false);
  // A curve run is over once its step reaches the step count of the light or induction curve
  // switched on, and the switch for the run goes back to 0.
  if (SettingValue("MAINCURVERUNN") == 1 && ((SettingValue("LCR") == 1 && progressStep >= LightCurveStepCount()) ||
                                             (SettingValue("ICR") == 1 && progressStep >= InductionCurveStepCount()))) {
    switchValues[IndexOfSetting("MAINCURVERUNN")] = 0;
    PostSwitch("MAINCURVERUNN", 0);
  }
  // The record number counts from 1 and memoryLast from 0: record 12 gives 11.
  memoryLast = position - 1;
  if (!ringWrapped) {
    memoryStart = 0;
    memoryCount = position;
  } else {
    // In a full ring the oldest record follows the newest. With the newest at number 12 the
    // zero-based start is 12, that is record 13; with the newest in the last place the start goes
    // back to 0.
    memoryStart = position == kRingSize ? 0 : position;
    memoryCount = kRingSize;
  }
  PostMemoryWindow();
}

// Second half of a pulse: the trace is written out as text, then joined to the waiting measure.
// Without a waiting measure only the text is renewed.
void cClassicTov::DecodeSatGraph(const std::string& answer) {
  const int offset = FzOffset();
  std::vector<int32_t> samples;
  wxString list;
  // Samples are two bytes wide; the test on i + 1 leaves out a single byte at the end.
  for (size_t i = 0; i + 1 < answer.size(); i += 2) {
    samples.push_back(Signed(answer, i) - offset);
    if (!list.empty()) list += ",";
    list += FormatFixedPoint(samples.back(), 0, false);
  }
  if (lastSat)
    list = "[" + FormatFixedPoint(lastSat->GetValue(vt_F), 0, false) + ":" +
           FormatFixedPoint(lastSat->GetValue(vt_FmPrime), 0, false) + "]," + list;
  satGraphText = "10:" + list;
  PostPlainCommand(wxString::Format("SATGraph(#%d)=", deviceNumber) + satGraphText, false);
  if (current) PostPlainCommand("SATGraph=" + satGraphText, false);
  if (!pendingSat) return;
  pendingSat->SetSatGraph(std::make_unique<cMultiOnlineMeasure>(0, deviceNumber, modelNumber, measureNumber,
                                                                kTraceIntervalMs, vt_cFt, std::move(samples)));
  // The move leaves pendingSat empty, so a repeated trace cannot deliver the same measure twice.
  PostCommand(std::make_unique<cDataDeliveryCommand>(std::move(pendingSat)));
  // The pulse switches fall back to 0 only here, once the measure is complete.
  for (const char* name : {"S", "FOFM"})
    if (SettingValue(name) == 1) StoreSwitch(name, 0);
  EndCurveRun();
}

void cClassicTov::DecodeOnlineCurve(const std::string& answer, std::int64_t answerTime) {
  if (!rop || chartResolution != 500 || answer.size() < 2) return;
  const int offset = FzOffset();
  // The last two bytes are the end mark the poll waits for and not a sample.
  const size_t n = (answer.size() - 2) / 2;
  std::vector<size_t> at;
  if (modelNumber == 35) {
    for (size_t i = 0; i < n; ++i) at.push_back(2 * i);
  } else {
    for (size_t i = 0; i < std::min(n / kCurveStride, kCurveSamples); ++i) at.push_back(i * kCurveStride);
  }
  // An empty list has to stop here, as the time of the first value is worked out from size - 1.
  if (at.empty()) return;
  std::vector<int32_t> values;
  // Only the lower 15 bits are the value: 0x8123 counts as 0x0123, which is 291, before the offset
  // is taken off.
  for (size_t a : at) values.push_back((BytesToUnsigned(answer.substr(a, 2)) & 0x7fff) - offset);
  // The last value gets the time of the answer and the others are counted back from it: with five
  // values the first lies 800 ms earlier.
  const int64_t first = answerTime - int64_t(values.size() - 1) * kCurveIntervalMs;
  PostCommand(std::make_unique<cDataDeliveryCommand>(std::make_unique<cMultiOnlineMeasure>(
      first, deviceNumber, modelNumber, measureNumber, kCurveIntervalMs, vt_cFt, std::move(values))));
}

void cClassicTov::DecodeLightList(const std::string& answer) {
  wxArrayString fields = SplitText(ReplyText(answer), ",");
  // A short reply leaves the remaining steps as they were, and fields beyond the list are dropped.
  for (size_t i = 0; i < fields.size() && i < lightList.size(); ++i) lightList[i] = ParseDecimal(fields[i]);
  PostCommand(std::make_unique<cVarListCommand>(ch_OtherVars, "LightList", lightList, -1));
}

void cClassicTov::DecodeDeviceTime(const std::string& answer) {
  if (answer.size() < kClockTextLength) return;
  PostCommand(std::make_unique<cVarCommand>(
      ch_MemDev, "DeviceTime", BytesToText(answer.substr(0, kClockTextLength)), deviceNumber));
}

void cClassicTov::DecodeDeviceDate(const std::string& answer) {
  if (answer.size() < kClockTextLength) return;
  // The reply has day, month and year at 0, 3 and 6 with a separator between them, so a text like
  // "17.05.24" becomes "2024-05-17".
  const std::string date = "20" + answer.substr(6, 2) + "-" + answer.substr(3, 2) + "-" + answer.substr(0, 2);
  PostCommand(std::make_unique<cVarCommand>(ch_MemDev, "DeviceDate", BytesToText(date), deviceNumber));
}

void cClassicTov::DecodeMemorySize(const std::string& answer) {
  const wxString text = ReplyText(answer).Trim().Trim(false);
  long records = 0;
  // A reply without a number leaves the window as it was.
  if (text.empty() || !text.ToLong(&records) || records < 0) return;
  const int n = static_cast<int>(records);
  // Works out the same window as DecodeSatRecord, here from the instrument's count: 12 gives a
  // last index of 11 and, in a ring not yet full, a start of 0 and 12 records.
  memoryLast = n - 1;
  memoryStart = 0;
  if (ringWrapped) {
    memoryCount = kRingSize;
    memoryStart = n == kRingSize ? 0 : n;
  } else {
    memoryCount = n;
  }
  PostMemoryWindow();
}

// Start and end go out counted from 1, the number of records as it is. In a wrapped ring the start
// can lie above the end, for example 13 and 12; an empty memory shows 1, 0 and 0.
void cClassicTov::PostMemoryWindow() {
  PostCommand(std::make_unique<cVarCommand>(ch_MemDev, "MemStart", memoryStart + 1, deviceNumber));
  PostCommand(std::make_unique<cVarCommand>(ch_MemDev, "MemEnd", memoryLast + 1, deviceNumber));
  PostCommand(std::make_unique<cVarCommand>(ch_MemDev, "MemDatasets", memoryCount, deviceNumber));
}
