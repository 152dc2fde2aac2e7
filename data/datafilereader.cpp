#include "data/datafilereader.h"

#include <cstring>
#include <ctime>

#include "core/channels.h"
#include "core/devicetypes.h"
#include "core/tools/decimaltext.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/hexparse.h"
#include "core/valuetypes.h"
#include "core/varcommand.h"
#include "data/data.h"
#include "data/fieldnumber.h"
#include "data/loaddevices.h"
#include "data/loadprogress.h"
#include "data/localtime.h"
#include "data/spectrum.h"
#include "data/sync.h"

namespace loadreason {
const char* const kShortPulse = "Data file: saturation-pulse lines with too few fields skipped";
const char* const kUnknownDevice = "Data file: lines of a device the file does not name skipped";
const char* const kDeviceNumber = "Data file: lines with a device number outside 0-254 skipped";
const char* const kTime = "Data file: lines with an invalid date or time skipped";
const char* const kSyncTag = "Data: LoadFromCsvFile: Error reading synced dataset of type";
const char* const kRegression = "Data file: regression results skipped";
const char* const kRegressionLine = "Data file: regression lines that do not read skipped";
const char* const kOddLightMeter = "Data, LoadFromCsvFile: Odd number in LightMeterMeasure";
const char* const kOddUniversal = "Data, LoadFromCsvFile: Ungerade Anzahl bei UniversalOnlineMeasure";
const char* const kUnknownName = "Data file: lines naming an unknown value type skipped";
const char* const kMultiSample = "Data file: sample-series lines with too few fields skipped";
const char* const kExtraCount = "Data file: lines whose value count runs past the line skipped";
const char* const kNumber = "Data file: lines with a count or number that is no number skipped";
}  // namespace loadreason

namespace {

cRegressionRecordBuilder& RegressionBuilder() {
  static cRegressionRecordBuilder builder;
  return builder;
}

// Exactly three parts between separators, empty ones kept.
bool ThreeParts(std::string_view text, char separator, std::string_view parts[3]) {
  for (int i = 0; i < 2; ++i) {
    const size_t at = text.find(separator);
    if (at == std::string_view::npos) return false;
    parts[i] = text.substr(0, at);
    text.remove_prefix(at + 1);
  }
  parts[2] = text;
  return text.find(separator) == std::string_view::npos;
}

wxString Text(std::string_view bytes) { return FieldText(bytes); }

// a == b eight bytes at a time: a date field is ten.
bool SameBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  size_t i = 0;
  for (; i + 8 <= a.size(); i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) return false;
  }
  for (; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

void SetRegressionRecordBuilder(cRegressionRecordBuilder builder) { RegressionBuilder() = std::move(builder); }

eLoadResult LoadFromCsvFile(cData& data, cLoadDevices& devices, const cFieldTable& table, cLoadProgress* progress) {
  cDataFileReader reader(data, devices, table, progress);
  return reader.Read();
}

cDataFileReader::cDataFileReader(cData& data, cLoadDevices& devices, const cFieldTable& table, cLoadProgress* progress)
    : data(data), devices(devices), table(table), progress(progress) {
  models.fill(kOther);
}

int32_t cDataFileReader::IntOrNone(std::string_view bytes) const {
  return ParseIntOrNone(NumberText(bytes, scratch), true);
}

double cDataFileReader::Double(std::string_view bytes) const { return ParseDouble(NumberText(bytes, scratch)); }

void cDataFileReader::Insert(cRecord* record, bool fileRecord, std::string_view writtenLine) {
  data.InsertEntry(record, fileRecord, writtenLine);
}

eLoadResult cDataFileReader::Read() {
  GetValueTypes();
  tzset();
  // A named load writes every record back as a line, all in one zone.
  const cLocalDaysScope days;
  if (FindDeviceTypeConflict()) return eLoadResult::lr_DeviceTypeConflict;
  data.ClearAll();
  queuesLines = data.Mode() == cData::kModeLoadingNamed;
  const int n = table.LineCount();
  data.ReserveRecords(n);
  int shown = 0;
  for (line = 0; line < n; ++line) {
    const int percent = int((int64_t(line) + 1) * 100 / n);
    if (progress && percent > shown) {
      shown = percent;
      progress->Update(percent);
    }
    table.SplitLine(line, fields);
    if (FieldCount() == 0) continue;
    ReadLine();
  }
  Finish();
  return eLoadResult::lr_Loaded;
}

bool cDataFileReader::FindDeviceTypeConflict() {
  // A line without the letter has no field "D": most lines are passed without being split.
  for (line = table.FindLineWith('D', 0); line < table.LineCount(); line = table.FindLineWith('D', line + 1)) {
    table.SplitLine(line, fields);
    if (!FieldIs(View(2), "D")) continue;
    const int32_t number = Number(3, 0);
    if (number == 0 || number == NO_VALUE) continue;
    const wxString typeText = Field(4);
    if (typeText.empty()) continue;
    const int type = DeviceTypeFromCode(typeText.Left(2));
    if (type == kOther) continue;
    if (!devices.Exists(number) || devices.IsVirtual(number)) continue;
    const int connected = devices.ModelNumberOf(number);
    if (connected == type) continue;
    data.WarnDeviceTypeConflict(number, type, connected);
    return true;
  }
  return false;
}

bool cDataFileReader::ReadTime(int64_t& result) {
  const std::string_view dateText = View(0), timeText = View(1);
  writtenTime = false;
  if (dateText.empty() && timeText.empty()) {
    result = 0;
    return true;
  }
  auto readInt = [this](std::string_view text, int64_t& value) {
    const int32_t number = FixedPoint(text, 0);
    value = number;
    return number != NO_VALUE;
  };
  // Lines come in runs of one date: it is read and checked once per run.
  if (lastDate.text.empty() || !SameBytes(dateText, lastDate.text)) {
    std::string_view date[3];
    int64_t year, month, day;
    if (!ThreeParts(dateText, '-', date)) return false;
    if (!readInt(date[0], year) || !readInt(date[1], month) || !readInt(date[2], day)) return false;
    if (year <= 1899) year += year > 79 ? 1900 : 2000;
    const bool valid = IsValidDate(year, month, day);
    lastDate = {std::string(dateText), valid, IsWrittenDate(dateText), valid ? DaysFromCivil(year, month, day) : 0};
  }
  int64_t hour, minute, second, ms = 0;
  const bool plainClock = PlainClockField(timeText, hour, minute, second, ms);
  if (!plainClock) {
    std::string_view clock[3];
    if (!ThreeParts(timeText, ':', clock)) return false;
    if (!readInt(clock[0], hour) || !readInt(clock[1], minute)) return false;
    const size_t point = clock[2].find('.');
    if (point == std::string_view::npos) {
      if (!readInt(clock[2], second)) return false;
    } else {
      // The digits after the point count milliseconds as they stand: ".5" is 5 ms.
      const std::string_view fraction = clock[2].substr(point + 1);
      if (!readInt(clock[2].substr(0, point), second)) return false;
      if (!fraction.empty() && !readInt(fraction, ms)) return false;
    }
  }
  if (!lastDate.valid || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || ms < 0 ||
      ms > 999)
    return false;
  result = localTime.ToMsOnDay(lastDate.days, hour, minute, second, ms);
  // The writer leaves both fields empty for time 0 and writes milliseconds with three digits, none for zero.
  writtenTime = queuesLines && plainClock && lastDate.written && localTime.LastDaySteady() && result > 0 &&
                (timeText.size() == 8 || (timeText.size() == 12 && ms > 0));
  return true;
}

void cDataFileReader::ReadLine() {
  const std::string_view tag = View(2);
  if (FieldIs(tag, "V")) {
    ReadHeader();
    return;
  }
  if (FieldIs(tag, "D")) {
    ReadDeviceLine();
    return;
  }
  if (!ReadTime(time)) {
    warnings.Skip(loadreason::kTime, line, Field(0) + " " + Field(1));
    return;
  }
  if (chartStartPending && !headerSeen) AutomaticChartStart(tag);
  if (tag.starts_with('C')) {
    Insert(new cSync(time, FieldIs(tag, "C") ? kSyncComment : kSyncUserComment, RawField(3), RawField(4)));
  } else if (FieldStartsWith(tag, "REG")) {
    ReadRegressionLine(tag);
  } else if (tag.starts_with('S')) {
    ReadSyncLine(tag);
  } else {
    ReadMeasureLine(tag);
  }
}

void cDataFileReader::AutomaticChartStart(std::string_view tag) {
  if (FieldStartsWith(tag, "SCHS")) {
    chartStartPending = false;
  } else if (tag.starts_with('F') || FieldIs(tag, "*") || tag.ends_with('O')) {
    Insert(new cSync(time - 10, kSyncChartStart, "Chart start", ""));
    chartStartPending = false;
  }
}

void cDataFileReader::ReadHeader() {
  const std::string_view format = View(3);
  if (FieldStartsWith(format, "QV")) {
    headerSeen = true;
    revision = IntOrNone(format.substr(FieldStartsWith(format, "QVAS") ? 4 : 2));
  } else if (FieldStartsWith(format, "VOZ")) {
    olderRevision = IntOrNone(format.substr(3));
  }
}

void cDataFileReader::ReadDeviceLine() {
  const int32_t number = Number(3, 0);
  if (number == NO_VALUE || number < 0 || number >= kModelCount) {
    warnings.Skip(loadreason::kDeviceNumber, line, Field(3));
    return;
  }
  deviceValueTypes[number];
  if (number == 0) return;
  const wxString typeText = Field(4);
  if (typeText.empty()) return;
  const int type = DeviceTypeFromCode(typeText.Left(2));
  const int variant = ParseHexUnsigned(typeText.Mid(2, 2));
  models[size_t(number)] = type;
  if (type == kOther) return;
  // The splitter has taken the quotes off already; a comment that begins with one keeps it.
  const wxString comment = Field(6);
  const wxString serial = Field(7);
  if (devices.Exists(number)) return;
  wxString modelName;
  if (!devices.CreateVirtualDevice(number, type, variant, comment, serial, modelName)) return;
  wxString description = wxString::Format("Device Nr: #%d, ", int(number)) + modelName;
  if (!serial.empty()) description << " (" << serial << ")";
  Insert(new cSync(0, kSyncDeviceLine, description, comment));
}

void cDataFileReader::ReadRegressionLine(std::string_view tag) {
  if (!RegressionBuilder()) {
    warnings.Skip(loadreason::kRegression, line, Text(tag));
    return;
  }
  wxArrayString fields;
  for (int column = 0; column < FieldCount(); ++column) fields.Add(RawField(column));
  wxString reason;
  std::unique_ptr<cRecord> record = RegressionBuilder()(fields, time, reason);
  if (!record) {
    warnings.Skip(loadreason::kRegressionLine, line, reason);
    return;
  }
  Insert(record.release());
}

void cDataFileReader::ReadSyncLine(std::string_view tag) {
  const int kind = SyncTypeOfTag(tag);
  if (kind < 0) {
    warnings.Error(loadreason::kSyncTag, line, Text(tag));
    return;
  }
  if (FieldIs(tag, "SLCS")) {
    lightCurveCounters.clear();
    for (int number = 0; number < kModelCount; ++number) {
      if (models[size_t(number)] == kOther || !devices.IsTovDevice(number)) continue;
      lightCurveCounters[number] = 0;
      if (devices.IsFileDownloadModel(number)) recovery = true;
    }
  } else if (recovery && !FieldIs(tag, "SCHS") && !FieldIs(tag, "S")) {
    recovery = FieldIs(tag, "SCHE");
  }
  if (kind == kSyncSpectrum) {
    ReadSpectrum();
    return;
  }
  Insert(new cSync(time, kind, RawField(3), RawField(4)));
}

void cDataFileReader::ReadSpectrum() {
  auto afterEquals = [this](int column) {
    const std::string_view field = View(column);
    const size_t equals = field.find('=');
    return equals == std::string_view::npos ? std::string_view() : field.substr(equals + 1);
  };
  std::array<double, 6> coefficients{};
  for (size_t i = 0; i < coefficients.size(); ++i) coefficients[i] = Double(afterEquals(11 + int(i)));
  std::vector<int32_t> samples;
  for (int column = 17; column < FieldCount(); ++column) samples.push_back(IntOrNone(View(column)));
  Insert(new cSpectrum(time, RawField(3), RawField(4), std::move(samples), coefficients, IntOrNone(afterEquals(8)),
                       IntOrNone(afterEquals(9)), IntOrNone(afterEquals(7)), FieldIs(View(6), "%") ? 1 : 0,
                       IntOrNone(afterEquals(10))));
}

void cDataFileReader::Finish() {
  if (recalculateFoFm) data.ApplyFoFmReferences(true);
  devices.AttachSensorsFromMap(deviceValueTypes);
  data.PostCommand(std::make_unique<cVarCommand>(ch_Devices, "MN", int(highestMeasureNumber), -1));
  data.Entries().ClearModified();
  warnings.Post(data);
}
