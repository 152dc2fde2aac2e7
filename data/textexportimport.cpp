// The older generation's text export: "No. ,Mark,   H:M:S" header, then one saturation pulse per row; marks
// l, q, f and i are Fo measurements, l starts a light curve and i or q an induction curve.
#include <memory>
#include <optional>
#include <vector>

#include "core/tools/fixedpoint.h"
#include "core/tools/codepage.h"
#include "core/valuetypes.h"
#include "data/data.h"
#include "data/loaddevices.h"
#include "data/loadprogress.h"
#include "data/loadwarnings.h"
#include "data/localtime.h"
#include "data/olderimport.h"
#include "data/pulsearithmetic.h"
#include "data/satmeasure.h"
#include "data/sync.h"

namespace loadreason {
const char* const kShortRow = "Text export: rows with fewer than 16 columns skipped";
const char* const kRowTime = "Text export: rows with an invalid date or time skipped";
}  // namespace loadreason

namespace {

constexpr int kSarnHead = 1, kKarsel = 23;
constexpr int kColumns = 16;
// Both counts include the Fo row that starts the curve, so a light curve is that row and 8 more.
constexpr int kLightCurveRows = 9, kInductionCurveRows = 12;

// The columns between commas, each trimmed; empty columns keep their place.
std::vector<wxString> Columns(const wxString& row) {
  // Starts with one empty column, so a row always has one column more than it has commas: "a,,b"
  // gives three.
  std::vector<wxString> columns(1);
  for (wxUniChar c : row) {
    if (c == ',')
      columns.emplace_back();
    else
      columns.back() << c;
  }
  for (wxString& column : columns) column.Trim(true).Trim(false);
  return columns;
}

// Three numbers between separators; false unless there are exactly three and all are numbers.
bool Triple(const wxString& text, wxUniChar separator, int64_t out[3]) {
  // n counts separators and is also the index of the part being filled; a third separator returns
  // before parts[3] could be touched.
  wxString parts[3];
  int n = 0;
  for (wxUniChar c : text) {
    if (c == separator) {
      if (++n > 2) return false;
    } else {
      parts[n] << c;
    }
  }
  if (n != 2) return false;
  for (int i = 0; i < 3; ++i) {
    const int32_t value = ParseFixedPoint(parts[i], 0);
    if (value == NO_VALUE) return false;
    out[i] = value;
  }
  return true;
}

// An empty column gives a blank mark, a character outside the code page gives '?'.
char MarkOf(const wxString& column) {
  uint8_t byte = '?';
  if (column.empty() || !CodePageByte(wchar_t(column[0].GetValue()), byte)) byte = column.empty() ? ' ' : '?';
  return char(byte);
}

// One import run, fed row by row. The fields carry what a row alone cannot tell: the latest
// reference pair, the open curve with its row count, the time of the last accepted row and the
// remarks waiting for the next pulse. At most one of lightCurve and inductionCurve is set, since
// an Fo row clears both before it sets either.
class cTextExportImport {
 public:
  cTextExportImport(cData& data, cLoadDevices& devices, bool karsel) : data(data), devices(devices), karsel(karsel) {}
  void Run(const wxArrayString& lines, int firstRow, cLoadProgress* progress);

 private:
  void ReadRow(const wxString& row, int index);
  bool RowTime(const std::vector<wxString>& columns, int64_t& time) const;
  void Add(cRecord* record, bool fileRecord = true) { data.InsertEntry(record, fileRecord); }
  // The first remark with the prefix, taken out of the list; empty when none has it.
  wxString TakeRemark(const wxString& prefix);

  cData& data;
  cLoadDevices& devices;
  bool karsel;
  cLoadWarnings warnings;
  int deviceNumber = 1;
  bool haveReference = false;
  int32_t referenceFo = 0, referenceFm = 0;
  bool firstRow = true;
  bool lightCurve = false, inductionCurve = false;
  int lightCount = 0, inductionCount = 0;
  int64_t previousTime = 0;
  std::vector<wxString> remarks;
};

int Decimals(int id) { return cValueTypes::decimals[id]; }

void cTextExportImport::Run(const wxArrayString& lines, int firstRowIndex, cLoadProgress* progress) {
  GetValueTypes();
  tzset();
  data.ClearAll();
  deviceNumber = ImportDeviceNumber(devices);
  wxString modelName;
  devices.CreateVirtualDevice(deviceNumber, karsel ? kKarsel : kSarnHead, 0, "", "", modelName);
  const int n = int(lines.size());
  int shown = 0;
  for (int i = firstRowIndex < 0 ? 0 : firstRowIndex; i < n; ++i) {
    // The product is formed in 64 bits so that a large row index cannot overflow it; n is above 0
    // whenever the loop body runs.
    const int percent = int((int64_t(i) + 1) * 100 / n);
    if (progress && percent > shown) {
      shown = percent;
      progress->Update(percent);
    }
    ReadRow(lines[size_t(i)], i);
  }
  data.SendMaxMeasNrCommand();
  data.Entries().ClearModified();
  warnings.Post(data);
}

// The remark is erased as well as returned, so a text used for a curve's start mark is not added
// again as a user comment. The prefix stays in the returned text.
wxString cTextExportImport::TakeRemark(const wxString& prefix) {
  for (auto it = remarks.begin(); it != remarks.end(); ++it)
    if (it->StartsWith(prefix)) {
      const wxString text = *it;
      remarks.erase(it);
      return text;
    }
  return wxString();
}

bool cTextExportImport::RowTime(const std::vector<wxString>& columns, int64_t& time) const {
  int64_t clock[3], date[3];
  if (!Triple(columns[2], ':', clock) || !Triple(columns[3], '.', date)) return false;
  int64_t day = date[0], month = date[1], year = date[2];
  // A date of 0.0.0 stands for 1.1.2000. Other short years get a century: 81 becomes 1981, 80
  // becomes 2080 and 5 becomes 2005.
  if (day == 0 && month == 0 && year == 0)
    day = month = 1, year = 2000;
  else if (year <= 1899)
    year += year > 80 ? 1900 : 2000;
  // Checked after the century is added, and before the conversion, which then only sees a real
  // date and a time from 0:00:00 to 23:59:59.
  if (!IsValidDate(year, month, day) || clock[0] < 0 || clock[0] > 23 || clock[1] < 0 || clock[1] > 59 ||
      clock[2] < 0 || clock[2] > 59)
    return false;
  time = LocalDateTimeToMs(year, month, day, clock[0], clock[1], clock[2], 0);
  return true;
}

void cTextExportImport::ReadRow(const wxString& row, int index) {
  if (row.StartsWith("'")) {
    remarks.push_back(row.Mid(1));
    return;
  }
  if (wxString(row).Trim(true).Trim(false).empty()) return;
  const std::vector<wxString> columns = Columns(row);
  // Every fixed column index used below, up to 12, relies on this check.
  if (int(columns.size()) < kColumns) {
    warnings.Skip(loadreason::kShortRow, index);
    return;
  }
  int64_t time = 0;
  if (!RowTime(columns, time)) {
    warnings.Skip(loadreason::kRowTime, index, columns[3] + " " + columns[2]);
    return;
  }
  // Reads a column as a fixed-point integer with the decimals of value type id, the scale in which
  // the record holds that value.
  auto value = [&](int column, int id) {
    return ParseFixedPoint(columns[size_t(column)], Decimals(id));
  };
  const int32_t measureNumber = ParseFixedPoint(columns[0], 0);
  const char mark = MarkOf(columns[1]);
  const int32_t f = value(4, 6), fmPrime = value(5, 7), etr = value(7, 11), par = value(8, 8);
  // With karsel set, column 9 holds the depth and the temperature moves to column 12.
  const int32_t temperature = karsel ? value(12, 9) : value(9, 9);
  const int32_t depth = karsel ? value(9, 14) : NO_VALUE;
  const bool foFm = mark == 'l' || mark == 'q' || mark == 'f' || mark == 'i';
  // Set before the pulse is built, so an Fo row is its own reference; later rows use this pair
  // until the next Fo row replaces it.
  if (foFm) {
    referenceFo = f;
    referenceFm = fmPrime;
    haveReference = true;
  }
  // The row gives the ETR, but the record takes the factor, so the factor is worked back from ETR,
  // PAR, F and Fm'.
  const int32_t etrFactor = EtrFactorFromEtr(par, f, fmPrime, etr);
  // Rows before the first Fo measurement have no reference pair: they stay short. The file has no Fo': the
  // record with a reference estimates it and marks it as estimated.
  auto* pulse = haveReference
                    ? new cSatMeasure(time, deviceNumber, kSarnHead, measureNumber, f, fmPrime, par, temperature,
                                      etrFactor, NO_VALUE, referenceFo, referenceFm, foFm, mark, true)
                    : new cSatMeasure(time, deviceNumber, kSarnHead, measureNumber, f, fmPrime, par, temperature,
                                      etrFactor, NO_VALUE, foFm, mark, true);
  // Owns the pulse while the marks and remarks that go in ahead of it are added.
  std::unique_ptr<cSatMeasure> owned(pulse);
  if (karsel) pulse->AddExtraValues({14}, {depth});
  if (firstRow) Add(new cSync(time - 1000, kSyncChartStart, "Chart start", ""));

  std::unique_ptr<cSync> endSync;
  // An Fo row ends a curve still open, one second after the previous accepted row instead of after
  // this one. Mark 'f' ends a curve without starting another.
  if (foFm) {
    if (lightCurve) endSync = std::make_unique<cSync>(previousTime + 1000, kSyncLightCurveEnd, "Light Curve end", "");
    if (inductionCurve)
      endSync = std::make_unique<cSync>(previousTime + 1000, kSyncInductionCurveEnd, "Induction Curve end", "");
    lightCurve = inductionCurve = false;
    if (mark == 'l') {
      Add(new cSync(time - 1000, kSyncLightCurveStart, "Light Curve start", TakeRemark("LC ")));
      lightCurve = true;
      lightCount = 1;
    } else if (mark == 'i' || mark == 'q') {
      Add(new cSync(time - 1000, kSyncInductionCurveStart, "Induction Curve start", TakeRemark("IC ")));
      inductionCurve = true;
      inductionCount = 1;
    }
  } else {
    // The count is 1 after the Fo row, so the eighth row after it reaches 9 and closes the curve
    // one second after its own time. Later rows belong to no curve until another Fo row opens one.
    if (lightCurve && ++lightCount == kLightCurveRows) {
      endSync = std::make_unique<cSync>(time + 1000, kSyncLightCurveEnd, "Light Curve end", "");
      lightCurve = false;
    }
    if (inductionCurve && ++inductionCount == kInductionCurveRows) {
      endSync = std::make_unique<cSync>(time + 1000, kSyncInductionCurveEnd, "Induction Curve end", "");
      inductionCurve = false;
    }
  }
  // Remarks gathered since the last accepted row take this pulse's time. A skipped row returns
  // earlier and leaves them waiting for the next good one.
  for (const wxString& remark : remarks) Add(new cSync(time, kSyncUserComment, "", remark), false);
  remarks.clear();
  Add(owned.release());
  // An end mark goes in after the pulse, even when its time is that of the previous row plus one
  // second.
  if (endSync) Add(endSync.release());
  previousTime = time;
  firstRow = false;
}

}  // namespace

// One above the highest number in use up to 254; larger numbers are ignored. Devices 1, 3 and 300
// give 4, and no devices give 1.
int ImportDeviceNumber(const cLoadDevices& devices) {
  int highest = 0;
  for (int number : devices.DeviceNumbers())
    if (number <= 254 && number > highest) highest = number;
  return highest + 1;
}

void ImportTextExport(cData& data, cLoadDevices& devices, const wxArrayString& lines, int firstRow,
                      cLoadProgress* progress, bool karsel) {
  // A fresh importer for each call, so no reference pair, open curve or remark carries over from
  // an earlier import.
  cTextExportImport(data, devices, karsel).Run(lines, firstRow, progress);
}
