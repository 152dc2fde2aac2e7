#include "data/datafilereader.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "core/channels.h"
#include "core/devicetypes.h"
#include "core/tools/decimaltext.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/hexparse.h"
#include "core/tools/samebytes.h"
#include "core/valuetypes.h"
#include "core/varcommand.h"
#include "data/data.h"
#include "data/fieldnumber.h"
#include "data/loaddevices.h"
#include "data/loadprogress.h"
#include "data/measurenumber.h"
#include "data/recordpool.h"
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

// The milliseconds of a clock whose first eight bytes are in the writer's form: none, or a point and one to
// three digits.
bool PlainMilliseconds(std::string_view text, int64_t& ms) {
  const size_t n = text.size();
  if (n == 8) {
    ms = 0;
    return true;
  }
  if (n < 10 || n > 12 || text[8] != '.') return false;
  int64_t value = 0;
  for (size_t i = 9; i < n; ++i) {
    const unsigned digit = unsigned(uint8_t(text[i])) - unsigned('0');
    if (digit > 9) return false;
    value = value * 10 + digit;
  }
  ms = value;
  return true;
}

// Whether the bytes after a sync line's tag are its description and text as the writer quotes them: each
// field quoted whole, a quote inside doubled, the text left out when it is empty. Only printable ASCII is
// taken as it stands; any other byte goes through the text decoder and back when the line is written.
bool QuotedAsWritten(std::string_view rest) {
  size_t i = 0;
  for (int field = 0; field < 2; ++field) {
    if (i == rest.size() || rest[i] != '"') return false;
    const size_t open = ++i;
    for (;; ++i) {
      if (i == rest.size()) return false;
      const auto c = uint8_t(rest[i]);
      if (c == '"') {
        if (i + 1 == rest.size() || rest[i + 1] != '"') break;
        ++i;
      } else if (c < 0x20 || c > 0x7E) {
        return false;
      }
    }
    if (field == 1 && i == open) return false;
    if (++i == rest.size()) return true;
    if (rest[i] != ';') return false;
    ++i;
  }
  return false;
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

bool cDataFileReader::WholeNumber(std::string_view text, int64_t& value) const {
  const int32_t number = FixedPoint(text, 0);
  value = number;
  return number != NO_VALUE;
}

double cDataFileReader::Double(std::string_view bytes) const { return ParseDouble(NumberText(bytes, scratch)); }

wxString cDataFileReader::TextOf(std::string_view bytes) const {
  // Texts are mostly ASCII, each byte its own character: widened as they stand, without the decoder.
  for (const char c : bytes)
    if (uint8_t(c) >= 0x80) return FieldText(bytes);
  return NumberText(bytes, scratch);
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
  // The records come one a line: cut from stretches of this thread's own, without the pool's lock each.
  const cBlockPool::cRun run(recordpool::Blocks());
  // The bar shows whole percents of the lines begun: the line count at which the next one is reached is worked
  // out when the last is shown, not a division a line.
  int shown = 0;
  auto linesFor = [n](int percent) {
    return (int64_t(percent) * n + 99) / 100;
  };
  int64_t nextShownAt = progress ? linesFor(1) : INT64_MAX;
  for (line = 0; line < n; ++line) {
    if (line + 1 >= nextShownAt) {
      shown = int((int64_t(line) + 1) * 100 / n);
      progress->Update(shown);
      nextShownAt = linesFor(shown + 1);
    }
    table.SplitLine(line, fields);
    if (FieldCount() == 0) continue;
    ReadLine();
  }
  Finish();
  return eLoadResult::lr_Loaded;
}

bool cDataFileReader::FindDeviceTypeConflict() {
  // Only a connected device can differ from the file's: offline, as a file named on the command line loads,
  // the file is not searched, a pass over every byte of it.
  const std::vector<int> numbers = devices.DeviceNumbers();
  if (std::none_of(numbers.begin(), numbers.end(),
                   [this](int number) { return devices.Exists(number) && !devices.IsVirtual(number); }))
    return false;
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

inline bool cDataFileReader::ReadTime(int64_t& result) {
  const std::string_view dateText = View(0), timeText = View(1);
  writtenTime = false;
  if (dateText.empty() && timeText.empty()) {
    result = 0;
    return true;
  }
  // Lines come in runs of one date: it is read and checked once per run.
  if (lastDate.text.empty() || dateText.size() != lastDate.text.size() ||
      !SameBytes(dateText.data(), lastDate.text.data(), dateText.size())) {
    std::string_view date[3];
    int64_t year, month, day;
    if (!ThreeParts(dateText, '-', date)) return false;
    if (!WholeNumber(date[0], year) || !WholeNumber(date[1], month) || !WholeNumber(date[2], day)) return false;
    if (year <= 1899) year += year > 79 ? 1900 : 2000;
    const bool valid = IsValidDate(year, month, day);
    lastDate = {std::string(dateText), valid, IsWrittenDate(dateText), valid ? DaysFromCivil(year, month, day) : 0};
    lastSecond.known = false;
  }
  // Lines come several to a second: one whose clock begins with the bytes of the last second read in the
  // writer's form takes that second's instant and reads only its milliseconds.
  int64_t ms = 0;
  uint64_t clockWord = 0;
  if (timeText.size() >= 8) std::memcpy(&clockWord, timeText.data(), 8);
  bool plainClock =
      lastSecond.known && timeText.size() >= 8 && clockWord == lastSecond.clock && PlainMilliseconds(timeText, ms);
  if (plainClock)
    result = lastSecond.instant + ms;
  else if (!ReadClock(timeText, result, ms, plainClock))
    return false;
  // The writer leaves both fields empty for time 0 and writes milliseconds with three digits, none for zero.
  writtenTime = queuesLines && plainClock && lastDate.written && localTime.LastDaySteady() && result > 0 &&
                (timeText.size() == 8 || (timeText.size() == 12 && ms > 0));
  return true;
}

bool cDataFileReader::ReadClock(std::string_view timeText, int64_t& result, int64_t& ms, bool& plainClock) {
  int64_t hour, minute, second;
  ms = 0;
  plainClock = PlainClockField(timeText, hour, minute, second, ms);
  if (!plainClock) {
    std::string_view clock[3];
    if (!ThreeParts(timeText, ':', clock)) return false;
    if (!WholeNumber(clock[0], hour) || !WholeNumber(clock[1], minute)) return false;
    const size_t point = clock[2].find('.');
    if (point == std::string_view::npos) {
      if (!WholeNumber(clock[2], second)) return false;
    } else {
      // The digits after the point count milliseconds as they stand: ".5" is 5 ms.
      const std::string_view fraction = clock[2].substr(point + 1);
      if (!WholeNumber(clock[2].substr(0, point), second)) return false;
      if (!fraction.empty() && !WholeNumber(fraction, ms)) return false;
    }
  }
  // A negative part is out of range as a large unsigned number.
  if (!lastDate.valid || uint64_t(hour) > 23 || uint64_t(minute) > 59 || uint64_t(second) > 59 || uint64_t(ms) > 999)
    return false;
  // An instant is its second's plus the milliseconds, whatever the zone does on that day.
  const int64_t instant = localTime.ToMsOnDay(lastDate.days, hour, minute, second, 0);
  result = instant + ms;
  lastSecond = {0, instant, plainClock};
  if (plainClock) std::memcpy(&lastSecond.clock, timeText.data(), 8);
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
    const int kind = FieldIs(tag, "C") ? kSyncComment : kSyncUserComment;
    Insert(new cSync(time, kind, RawField(3), RawField(4)), true, WrittenSyncLine(tag, kind));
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
  Insert(new cSync(time, kind, RawField(3), RawField(4)), true, WrittenSyncLine(tag, kind));
}

std::string_view cDataFileReader::WrittenSyncLine(std::string_view tag, int kind) const {
  if (!writtenTime || kind == kSyncDeviceLine || tag != SyncTypeTagBytes(kind)) return {};
  // The head stands in the line as read, without blanks or quotes: date, clock and tag, one ';' after each.
  const std::string_view whole = table.LineBytes(line);
  size_t at = 0;
  for (const std::string_view field : {View(0), View(1), tag}) {
    if (whole.substr(at, field.size()) != field || at + field.size() >= whole.size() || whole[at + field.size()] != ';')
      return {};
    at += field.size() + 1;
  }
  return QuotedAsWritten(whole.substr(at)) ? whole : std::string_view();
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
  data.PostCommand(MeasureNumberAnnouncement(int(highestMeasureNumber)));
  data.Entries().ClearModified();
  warnings.Post(data);
}
