// The datasets of a stored file as records: saturation pulses with their extra values, graph and curve marks,
// spectra, algae analyses, porometer measures, comments, and the chart marks around each file. Every pulse,
// file header and dataset of an unknown type is one step of the progress window.
// Positions count from the first character of the dataset's body.
#include <algorithm>
#include <memory>

#include "core/commands.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/hexparse.h"
#include "core/varcommand.h"
#include "data/measure.h"
#include "data/satmeasure.h"
#include "data/sync.h"
#include "devices/replyfields.h"
#include "models/download/downloadtov.h"

namespace {

// The fixed fields of a stored pulse.
constexpr size_t kTime = 2;
constexpr size_t kMeasureNumber = 10;
constexpr size_t kMark = 18;
constexpr size_t kStatus = 20;
// Adds the fraction to the stored time: OnFluorescenceDataset multiplies it by 10 to get
// milliseconds.
constexpr size_t kHundredths = 22;
constexpr size_t kF = 24;
constexpr size_t kFmPrime = 28;
constexpr size_t kFoPrime = 32;
constexpr size_t kPar = 36;
constexpr size_t kTemperature = 40;
constexpr size_t kBattery = 44;
constexpr size_t kEtrFactor = 46;
constexpr size_t kOxygen = 48;
constexpr size_t kAirHumidity = 54;
constexpr size_t kX1 = 58;
constexpr size_t kX2 = 62;
// Fields that only longer records hold: present when the record's length is above the position.
constexpr size_t kDeviceNumber = 66;
constexpr size_t kDepth = 68;
constexpr size_t kPh = 72;

// The status byte holds the curve kind in its low four bits and independent flags above: 0x82 is
// kind 2 with kCurveStarts set.
constexpr int kCurveKindBits = 0x0f;
constexpr int kNotRegular = 0x10;
constexpr int kFoFmDetermination = 0x20;
constexpr int kRecoveryStarts = 0x40;
constexpr int kCurveStarts = 0x80;

constexpr int kSampleDigits = 4;
constexpr int kGraphInterval = 50;
constexpr int kPyroPhSensorKind = 2;
constexpr int kPorometerSensorKind = 11;
const wxString kNoPhSensor = "8001";

bool IsLightCurve(int kind) { return kind == fdLightCurveFirst || kind == fdLightCurveLast; }
bool IsInductionCurve(int kind) { return kind == fdInductionCurveFirst || kind == fdInductionCurveLast; }

// Mid returns a shorter or empty string when the field lies past the end of the text, so reading
// beyond it does not fault here.
int Unsigned(const wxString& text, size_t at, size_t digits) { return ParseHexUnsigned(text.Mid(at, digits)); }
int SignedOrNone(const wxString& text, size_t at) { return ParseHexSignedOrNone(text.Mid(at, 4)); }
int Word(const wxString& text, size_t at) { return HexWordValue(text.Mid(at, 4), hexPlain, 1); }

}  // namespace

int64_t cDownloadVell2Tov::StoredTime(const wxString& text, size_t from) const { return StoredTimeField(text, from); }

// Fo and Fm are forgotten too, so that pulses of one file are not calculated with the
// determination of the file before.
void cDownloadVell2Tov::ResetFileState() {
  lastRecordTime = 0;
  curveKind = fdCurveNone;
  storedFo = storedFm = NO_VALUE;
  fileHeaderSeen = false;
}

void cDownloadVell2Tov::PostSync(int64_t time, int kind, const wxString& description) {
  PostCommand(std::make_unique<cDataDeliveryCommand>(std::make_unique<cSync>(time, kind, description, wxString())));
}

void cDownloadVell2Tov::StepProgress() {
  PostCommand(std::make_unique<cCommand>(ch_Progress, "ProgressWindowProgress=1"));
}

void cDownloadVell2Tov::DeliverDownloadedEntry(std::unique_ptr<cDataEntry> entry) {
  PostCommand(std::make_unique<cDataDeliveryCommand>(std::move(entry)));
  StepProgress();
}

// The first two digits give the record's length in characters, counted from the start of the body.
// Whatever follows that length is the pulse's graph, four digits a sample.
void cDownloadVell2Tov::OnFluorescenceDataset(const wxString& body) {
  const int length = Unsigned(body, 0, 2);
  if (body.length() < size_t(length)) {
    SendError("File download: SatPulse length too small: " + FormatFixedPoint(int(body.length()), 0, false));
    return;
  }
  const int status = Unsigned(body, kStatus, 2);
  int64_t time = StoredTime(body, kTime);
  // Zero stands for no time and must stay zero, so the hundredths are added to a real time only.
  // For example, "32" is 50 hundredths and adds 500 ms.
  if (time != 0) time += 10 * int64_t(Unsigned(body, kHundredths, 2));
  const int f = SignedOrNone(body, kF);
  const int fmPrime = SignedOrNone(body, kFmPrime);
  const int foPrime = body.Mid(kFoPrime, 4) == "7fff" ? NO_VALUE : Word(body, kFoPrime);
  const int par = Word(body, kPar);
  const int temperature = Word(body, kTemperature);
  const int etrFactor = Unsigned(body, kEtrFactor, 2);
  const bool foFm = status & kFoFmDetermination;
  // Stored before the measure is built, so the determination itself and the later pulses of the
  // file carry these values, until another determination replaces them.
  if (foFm) {
    storedFo = f;
    storedFm = fmPrime;
  }
  // A record of length 68 holds its own device number; one of length 66 ends before it and takes
  // the number of this device.
  const int device = length > int(kDeviceNumber) ? Unsigned(body, kDeviceNumber, 2) : deviceNumber;
  const int measureNumber = Unsigned(body, kMeasureNumber, 8);
  const char mark = char(Unsigned(body, kMark, 2));
  const bool regular = !(status & kNotRegular);
  std::unique_ptr<cSatMeasure> measure;
  if (storedFo == NO_VALUE && storedFm == NO_VALUE)
    measure = std::make_unique<cSatMeasure>(time, device, modelNumber, measureNumber, f, fmPrime, par, temperature,
                                            etrFactor, foPrime, foFm, mark, regular);
  else
    measure = std::make_unique<cSatMeasure>(time, device, modelNumber, measureNumber, f, fmPrime, par, temperature,
                                            etrFactor, foPrime, storedFo, storedFm, foFm, mark, regular);
  // The order matters: values are matched to ids by position, so these five must agree with the
  // first five entries of extraSatIds.
  const std::vector<int32_t> fixed = {Word(body, kOxygen), Word(body, kAirHumidity), Word(body, kX1),
                                      Word(body, kX2), Unsigned(body, kBattery, 2)};
  // A copy, because StoredExtraValues may append the pH id for this record.
  std::vector<int32_t> ids(extraSatIds.begin(), extraSatIds.end());
  std::vector<int32_t> values = StoredExtraValues(fixed, length, body, ids);
  // Gives each id exactly one value: missing ones become NO_VALUE and surplus ones are cut off.
  values.resize(ids.size(), NO_VALUE);
  measure->AddExtraValues(ids, values);
  // More than one sample is needed for a graph: four characters past the length give none, eight
  // give a graph of two samples. An incomplete sample at the end is dropped by the loop condition.
  if (body.length() > size_t(length) + kSampleDigits) {
    std::vector<int32_t> samples;
    for (size_t at = size_t(length); at + kSampleDigits <= body.length(); at += kSampleDigits)
      samples.push_back(ParseHexSigned(body.Mid(at, kSampleDigits)));
    measure->SetSatGraph(std::make_unique<cMultiOnlineMeasure>(0, device, modelNumber, measureNumber, kGraphInterval,
                                                               vt_cFt, std::move(samples)));
  }
  const int kind = status & kCurveKindBits;
  // Must run before curveKind and lastRecordTime are updated, since it compares this pulse with
  // the previous one.
  PostCurveMarks(kind, status, time);
  curveKind = kind;
  lastRecordTime = time;
  DeliverDownloadedEntry(std::move(measure));
}

// Appends depth and then pH to the fixed values. ids is changed as well when a record holds a pH
// value that was not expected, so the caller must use it after the call.
std::vector<int32_t> cDownloadVell2Tov::StoredExtraValues(const std::vector<int32_t>& fixed, int length,
                                                          const wxString& body, std::vector<int32_t>& ids) {
  std::vector<int32_t> values = fixed;
  auto carries = [&](int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
  // A depth that is expected but not held becomes 0, whereas a missing pH becomes NO_VALUE.
  if (carries(vt_Depth)) values.push_back(length > int(kDepth) ? Unsigned(body, kDepth, 4) : 0);
  const bool phHeld = length > int(kPh);
  const wxString phField = phHeld ? body.Mid(kPh, 4) : wxString();
  const int ph = phHeld && phField != kNoPhSensor ? SignedOrNone(body, kPh) : NO_VALUE;
  if (carries(vt_pH)) {
    values.push_back(ph);
  } else if (phHeld && phField != kNoPhSensor) {
    // The record shows a pH sensor that the ids do not list: the sensor is registered, and id and
    // value are appended together to keep the two lists in step.
    AddSensor(kPyroPhSensorKind);
    ids.push_back(vt_pH);
    values.push_back(ph);
  }
  return values;
}

void cDownloadVell2Tov::PostCurveMarks(int kind, int status, int64_t time) {
  // A change of kind ends the old curve even without the start flag, and the start flag ends it
  // even when the kind stays the same, as with two light curves in a row. A new curve is opened by
  // the flag alone.
  if (kind != curveKind || (status & kCurveStarts)) {
    if (curveKind != fdCurveNone) {
      // The end mark comes 1 ms after the last record. If that time is unknown, it goes 2 ms
      // before this pulse, which keeps it ahead of a start mark at 1 ms before. With the last
      // record at 5000 and this pulse at 8000, the end is at 5001 and the start at 7999.
      const int64_t end = lastRecordTime == 0 ? time - 2 : lastRecordTime + 1;
      if (IsLightCurve(curveKind)) PostSync(end, kSyncLightCurveEnd, "Light Curve end");
      if (IsInductionCurve(curveKind)) PostSync(end, kSyncInductionCurveEnd, "Induction Curve end");
    }
    if (status & kCurveStarts) {
      if (IsLightCurve(kind)) PostSync(time - 1, kSyncLightCurveStart, "Light Curve start");
      if (IsInductionCurve(kind)) PostSync(time - 1, kSyncInductionCurveStart, "Induction Curve start");
    }
  }
  if (status & kRecoveryStarts) PostSync(time - 1, kSyncRecoveryStart, "Recovery start");
}

// The first eight digits are the time, the rest the spectrum. A record that yields no spectrum is
// skipped silently, and the progress window is not advanced.
void cDownloadVell2Tov::OnSpectrumDataset(const wxString& body) {
  if (auto spectrum = ParseSpectrometerRecord(StoredTime(body, 0), body.Mid(8)))
    PostCommand(std::make_unique<cDataDeliveryCommand>(std::move(spectrum)));
}

void cDownloadVell2Tov::OnAlgaeDataset(const wxString& body) {
  if (auto result = AlgaeAnalysisResult(body.Mid(8), StoredTime(body, 0), false, nullptr))
    PostCommand(std::make_unique<cDataDeliveryCommand>(std::move(result)));
}

// Two records in one body: the porometer part, whose length includes its own two digits, and then
// a complete pulse. With a length of 20 the pulse starts at 20, and its time, read at 22, serves
// for both.
void cDownloadVell2Tov::OnPorometerDataset(const wxString& body) {
  const int length = Unsigned(body, 0, 2);
  const int64_t time = StoredTime(body, size_t(length) + kTime);
  // Protects the unsigned subtraction: a length of 3 would wrap around to a huge count. The
  // measure's text omits the two length digits and the last two characters of its part.
  if (length >= 4)
    if (auto measure = ParsePorometerMeasure(body.Mid(2, size_t(length) - 4), time))
      PostCommand(std::make_unique<cDataDeliveryCommand>(std::move(measure)));
  AddSensor(kPorometerSensorKind);
  // The pulse is decoded even if no porometer measure came out, and it makes the progress step for
  // the whole dataset.
  OnFluorescenceDataset(body.Mid(size_t(length)));
}

void cDownloadVell2Tov::OnTextRecord(int64_t time, const wxString& text) {
  // A comment moves the last time as well, so a curve or chart closed after it ends behind the
  // comment.
  lastRecordTime = time;
  PostSync(time, kSyncComment,
           "#" + FormatFixedPoint(deviceNumber, 0, false) + ": " + ModelName() + " | " + text);
}

void cDownloadVell2Tov::OnFileStarted(std::unique_ptr<cSync> header) {
  // The reset comes first because it clears fileHeaderSeen and lastRecordTime, which are set next.
  // The time is read from the header before ownership of it passes on in the delivery.
  ResetFileState();
  fileHeaderSeen = true;
  lastRecordTime = header->GetTime();
  PostSync(lastRecordTime - 5, kSyncChartStart, "Chart start");
  DeliverDownloadedEntry(std::move(header));
}

void cDownloadVell2Tov::OnFileFinished() {
  // Without a header there is no chart to close: its marks would stand at the start of 1970.
  if (fileHeaderSeen) {
    // A curve still open at the end of the file is closed here, as no later pulse will do it. With
    // the last record at 9000 the curve ends at 9001 and the chart at 9005.
    if (lastRecordTime != 0) {
      if (IsLightCurve(curveKind)) PostSync(lastRecordTime + 1, kSyncLightCurveEnd, "Light Curve end");
      if (IsInductionCurve(curveKind)) PostSync(lastRecordTime + 1, kSyncInductionCurveEnd, "Induction Curve end");
    }
    PostSync(lastRecordTime + 5, kSyncChartEnd, "Chart stop");
  }
  // Also makes a second call harmless: with fileHeaderSeen cleared, it posts no marks.
  ResetFileState();
}

void cDownloadVell2Tov::OnDownloadFinished() {
  // Closes a file that is still open, so its end marks are posted before "DownloadFinished". If
  // the file was already finished, this adds nothing.
  OnFileFinished();
  PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "DownloadFinished", 1, deviceNumber));
  PostCommand(std::make_unique<cCommand>(ch_Progress, "ProgressWindowClose"));
  PostCommand(std::make_unique<cCommand>(ch_Unknown, "ChartAutoscale"));
}
