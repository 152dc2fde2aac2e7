// The older generation's chart file (".tcf"): big-endian words; per chart record a title ended by a 0 byte,
// its saturation pulses (18 bytes each) and a slow fluorescence trace.
#include <regex>
#include <string>

#include "core/tools/codepage.h"
#include "core/tools/decimaltext.h"
#include "core/tools/texttools.h"
#include "core/valuetypeids.h"
#include "data/data.h"
#include "data/loaddevices.h"
#include "data/loadwarnings.h"
#include "data/localtime.h"
#include "data/olderimport.h"
#include "data/onlinemeasure.h"
#include "data/pulsearithmetic.h"
#include "data/satmeasure.h"
#include "data/sync.h"

namespace loadreason {
const char* const kChartFileEnd = "Chart file: the file ends inside a chart record; what came before it is loaded";
const char* const kChartTitleTime = "Chart file: titles with an invalid date or time read with the default date";
}  // namespace loadreason

namespace {

constexpr int kVellTov = 19;
constexpr int kFt = vt_cFt;
constexpr size_t kPulseBytes = 18;

// Sequential reads that fail, and keep failing, once the bytes run out.
class cByteReader {
 public:
  explicit cByteReader(const std::string& bytes) : bytes(bytes) {}
  bool Byte(int& value) {
    if (position + 1 > bytes.size()) return false;
    value = uint8_t(bytes[position++]);
    return true;
  }
  bool Word(int& value) {
    if (position + 2 > bytes.size()) return false;
    value = uint8_t(bytes[position]) << 8 | uint8_t(bytes[position + 1]);
    position += 2;
    return true;
  }
  bool Block(size_t n, std::string& out) {
    if (position + n > bytes.size()) return false;
    out = bytes.substr(position, n);
    position += n;
    return true;
  }
  // Up to the 0 byte, which is consumed; false when none comes.
  bool Title(std::string& out) {
    const size_t end = bytes.find('\0', position);
    if (end == std::string::npos) return false;
    out = bytes.substr(position, end - position);
    position = end + 1;
    return true;
  }

 private:
  const std::string& bytes;
  size_t position = 0;
};

// Checks no bounds: offset + 1 must lie inside block, as ReadRecord's highest offset, 16, does in
// an 18-byte pulse.
int WordAt(const std::string& block, size_t offset) { return uint8_t(block[offset]) << 8 | uint8_t(block[offset + 1]); }

// The three numbers of the first match of pattern, split at separator.
bool TitleNumbers(const std::wstring& title, const std::wregex& pattern, const wxString& separator, int out[3]) {
  std::wsmatch match;
  if (!std::regex_search(title, match, pattern)) return false;
  const wxArrayString parts = SplitText(wxString(match.str()), separator);
  if (parts.size() != 3) return false;
  for (int i = 0; i < 3; ++i) out[i] = ParseIntOrNone(parts[size_t(i)], true);
  return true;
}

// Turns the bytes of one chart file into records of the data set. Run clears the old data, adds a
// device line and calls ReadRecord for each chart record until one is cut short. ReadRecord gets
// its time from StartTime and hands its records over through Add; warnings gather on the way and
// are posted once at the end.
class cChartFileImport {
 public:
  cChartFileImport(cData& data, cLoadDevices& devices) : data(data), devices(devices) {}
  void Run(const std::string& bytes);

 private:
  // False when the file ended inside the record; the record's chart is closed all the same.
  bool ReadRecord(cByteReader& reader, int k);
  int64_t StartTime(const wxString& title, int k);
  // InsertEntry takes ownership, so a record is not deleted here; fileRecord is passed as its
  // noFileLine argument.
  void Add(cRecord* record, bool fileRecord) { data.InsertEntry(record, fileRecord); }

  cData& data;
  cLoadDevices& devices;
  cLoadWarnings warnings;
  int deviceNumber = 1;
  int measureNumber = 1;
};

void cChartFileImport::Run(const std::string& bytes) {
  tzset();
  data.ClearAll();
  deviceNumber = ImportDeviceNumber(devices);
  wxString modelName;
  devices.CreateVirtualDevice(deviceNumber, kVellTov, 0, "", "", modelName);
  Add(new cSync(0, kSyncDeviceLine, wxString::Format("Device Nr: #%d, Quorvantel-2 TOV", deviceNumber), ""), false);
  cByteReader reader(bytes);
  int count = 0;
  if (!reader.Word(count)) {
    if (!bytes.empty()) warnings.Skip(loadreason::kChartFileEnd, 0);
  } else {
    for (int k = 0; k < count; ++k)
      if (!ReadRecord(reader, k)) {
        // Records carry no length, so after a cut-off one there is no known place to go on from.
        warnings.Skip(loadreason::kChartFileEnd, k);
        break;
      }
  }
  data.SendMaxMeasNrCommand();
  data.Entries().ClearModified();
  warnings.Post(data);
}

int64_t cChartFileImport::StartTime(const wxString& title, int k) {
  static const std::wregex datePattern(L"(^| )[0-3]?[0-9]\\.[0-1]?[0-9]\\.[19][0-9]($| )", std::regex::extended);
  static const std::wregex timePattern(L"(^| )[0-2]?[0-9]:[0-5]?[0-9]:[0-5]?[0-9]($| )", std::regex::extended);
  const std::wstring text = title.ToStdWstring();
  int date[3], clock[3];
  // Defaults by record index set records without a date or time apart: index 14 gives 1 March
  // 2001, 14:00. A title with just a date keeps the index as its hour.
  int64_t day = 1, month = k % 12 + 1, year = 2000 + k / 12, hour = k, minute = 0, second = 0;
  bool valid = true;
  if (TitleNumbers(text, datePattern, ".", date)) {
    day = date[0];
    month = date[1];
    year = date[2] + (date[2] > 50 ? 1900 : 2000);
    valid = IsValidDate(year, month, day);
  }
  if (TitleNumbers(text, timePattern, ":", clock)) {
    hour = clock[0];
    minute = clock[1];
    second = clock[2];
    // The pattern lets hours up to 29 through, while it already holds minutes and seconds to 59.
    valid = valid && hour < 24;
  }
  if (!valid) {
    warnings.Skip(loadreason::kChartTitleTime, k, title);
    // One bad part discards both: a title with 12.3.98 25:00:00 loses its date too.
    day = 1, month = k % 12 + 1, year = 2000 + k / 12, hour = k, minute = 0, second = 0;
  }
  // Hours past 23 (records from index 24 on without a time) run over into the next days.
  return LocalDateTimeToMs(year, month, day, hour, minute, second, 0);
}

bool cChartFileImport::ReadRecord(cByteReader& reader, int k) {
  std::string titleBytes;
  // Without a title end nothing of the record is added. From here on a failure merely clears
  // complete, so that the end syncs below are still written.
  if (!reader.Title(titleBytes)) return false;
  const wxString title = BytesToText(titleBytes);
  const bool lightCurve = title.StartsWith("LC");
  const bool inductionCurve = !lightCurve && title.StartsWith("IC");
  const int64_t start = StartTime(title, k);
  Add(new cSync(start, kSyncChartStart, "Chart start", "Imported Quorvantel-2 Chart: " + title), false);
  // The start syncs and the data get separate milliseconds, which keeps them in order in the
  // time-ordered list: chart start at start, curve start at start + 1, curve data from start + 2.
  int64_t base = start + 1;
  if (lightCurve) {
    Add(new cSync(base, kSyncLightCurveStart, "Light Curve start", "Imported Quorvantel-2 Light Curve: " + title),
        false);
    base = start + 2;
  } else if (inductionCurve) {
    Add(new cSync(base, kSyncInductionCurveStart, "Induction Curve start",
                  "Imported Quorvantel-2 Induction Curve: " + title),
        false);
    base = start + 2;
  }
  // Starting at base gives a record without data an end that is still behind its start syncs.
  int64_t latest = base;
  bool complete = true;
  int pulses = 0;
  if (!reader.Byte(pulses)) complete = false;
  for (int p = 0; complete && p < pulses; ++p) {
    std::string block;
    if (!reader.Block(kPulseBytes, block)) {
      complete = false;
      break;
    }
    const int f = WordAt(block, 0), fmPrime = WordAt(block, 2), etr = WordAt(block, 6);
    const int par = WordAt(block, 16);
    // The file counts in steps of 10 ms: 150 lands at base + 1501. The extra 1 keeps pulses off
    // the trace points, which sit at multiples of 10 from base.
    const int64_t time = base + 10 * int64_t(WordAt(block, 14)) + 1;
    // The file has no temperature and no Fo': both are missing values, not zeros.
    Add(new cSatMeasure(time, deviceNumber, kVellTov, measureNumber++, f, fmPrime, par, NO_VALUE,
                        EtrFactorFromEtr(par, f, fmPrime, etr), NO_VALUE, false, 'A', true),
        true);
    if (time > latest) latest = time;
  }
  int spacing = 0, length = 0;
  if (complete && !(reader.Byte(spacing) && reader.Word(length))) complete = false;
  for (int i = 0; complete && i < length; ++i) {
    int word = 0;
    if (!reader.Word(word)) {
      complete = false;
      break;
    }
    // The first word is read to move past it but yields no record, so a full trace of length n
    // gives n - 1 points.
    if (i == 0) continue;
    const int64_t time = base + int64_t(i) * spacing * 10;
    if (time > latest) latest = time;
    // The top bit is masked off and 4096 subtracted: 0x9200 becomes 4608, then 512; smaller values
    // can turn negative. measureNumber is not advanced, so after pulses 1 to 3 the points carry 4,
    // as does the next record's first pulse.
    Add(new cMultiOnlineMeasure(time, deviceNumber, kVellTov, measureNumber, spacing * 10, kFt,
                                std::vector<int32_t>{(word & 0x7fff) - 4096}),
        true);
  }
  if (lightCurve) {
    Add(new cSync(latest, kSyncLightCurveEnd, "Light Curve end", ""), false);
    // Moves the chart end clear of the curve end: with latest at 5000 the curve ends at 5000 and
    // the chart at 5002.
    ++latest;
  } else if (inductionCurve) {
    Add(new cSync(latest, kSyncInductionCurveEnd, "Induction Curve end", ""), false);
    ++latest;
  }
  Add(new cSync(latest + 1, kSyncChartEnd, "Chart end", ""), false);
  return complete;
}

}  // namespace

// Each call makes its own importer, so measure numbers start at 1 and no warnings carry over from
// an earlier file.
void ImportChartFile(cData& data, cLoadDevices& devices, const std::string& bytes) {
  cChartFileImport(data, devices).Run(bytes);
}
