/*
 * Turns measured values and fitted light-curve values into ';' text files. The chart export needs
 * two passes: it sorts the values of the entry range into one series per channel and shown type,
 * then writes the series side by side, because the column heads depend on which series hold
 * values. The regression export walks the curves once and writes a line for each curve with valid
 * fits. Both fill the table of a cExportFile, set the row width before the first NextRow and end
 * with Finish, which tells whether the writing succeeded.
 */
#include "charts/chartexport.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/tools/decimaltext.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/novalue.h"
#include "core/tools/timestamps.h"
#include "core/valuetypes.h"
#include "data/data.h"
#include "data/measure.h"
#include "data/onlinemeasure.h"
#include "data/sync.h"
#include "fit/regressionsync.h"
#include "report/csv.h"

namespace {

// Channels run from 0 to 255. The regression export also adds this number to the keys of fits that
// are not of the first model, so channel 3 has the keys 3 and 259 and no two channels share one.
constexpr int kExportChannels = 256;
constexpr int32_t kFirstExportedCode = 15;
constexpr int kFirstModel = 1;
constexpr int kRegressionDecimals = 3;

std::string Utf8(const wxString& text) { return text.utf8_string(); }

// A value as the report shows it, but with the minus against the digits: a spreadsheet reads "-1.5" as a
// number, "- 1.5" as text.
std::string ValueText(int32_t value, int type) {
  std::string text = Utf8(GetValueTypes().FormatTypedValue(value, type, false, false));
  if (text.size() > 2 && text[0] == '-' && text[1] == ' ') text.erase(1, 1);
  return text;
}

// A ';' file written a stretch of rows at a time, each row ended by CR LF, so that an export of millions of
// values holds the text of some ten thousand cells at once. The chart files hold numbers, times and value-type
// labels only, so the table writer's unquoted text rows are the file's rows.
class cExportFile {
 public:
  explicit cExportFile(const std::string& path) : path(path) {
    std::error_code error;
    // Asked before the open, which creates a missing file and would hide the difference. The
    // error_code form does not throw; a path that cannot be examined counts as not existing.
    const bool existed = std::filesystem::exists(std::filesystem::u8path(path), error);
    file.open(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
    if (!file) opened = existed ? ef_CannotOpen : ef_CannotCreate;
  }

  // ef_Written when the file is open for the rows.
  eExportFileResult Opened() const { return opened; }
  // The table that takes the cells of the current row, at Row().
  Export::cCsv& Table() { return table; }
  // Counts within the rows not yet written, so it falls back to 0 after a flush. Read it again
  // after each NextRow.
  uint32_t Row() const { return row; }
  // How many cells the rows hold at most, which sets how many rows are written at once.
  void SetRowWidth(uint32_t cells) { rowsAtOnce = std::max<uint32_t>(1, kCellsAtOnce / std::max<uint32_t>(cells, 1)); }
  // The current row is complete.
  void NextRow() {
    if (++row >= rowsAtOnce) Flush();
  }
  // Writes the complete rows and closes the file.
  eExportFileResult Finish() {
    // The rows since the last flush go out first. Closing can still fail on buffered bytes and
    // then turns the stream false, so its state is tested after the close.
    Flush();
    if (!writeFailed) file.close();
    return writeFailed || !file ? ef_CannotWrite : ef_Written;
  }

 private:
  static constexpr uint32_t kCellsAtOnce = 1 << 15;

  // Hands the gathered rows to the stream and starts an empty table. After a failed write nothing
  // more is written, yet the table is still emptied, so memory stays bounded until Finish reports
  // the failure.
  void Flush() {
    const std::string rows = table.ClipboardText();
    text.clear();
    text.reserve(rows.size() + rows.size() / 16);
    for (char c : rows) {
      if (c == '\n') text += '\r';
      text += c;
    }
    if (!writeFailed && !file.write(text.data(), std::streamsize(text.size()))) writeFailed = true;
    // Assigned in place: the writers hold the reference from Table() through the whole export.
    table = Export::cCsv(path, ";");
    row = 0;
  }

  // Must stay declared before table, whose initialiser reads it.
  std::string path;
  std::ofstream file;
  eExportFileResult opened = ef_Written;
  bool writeFailed = false;
  Export::cCsv table{path, ";"};
  uint32_t row = 0;
  uint32_t rowsAtOnce = kCellsAtOnce;
  std::string text;  // the rows of one flush, with their CR LF
};

// The times and values of one (channel, shown type).
struct cExportSeries {
  std::vector<int64_t> times;
  std::vector<int32_t> values;
};

}  // namespace

// Digit 5 (1 + 4) gives datetime and relative; 0 gives no time column.
cExportTimeColumns cExportTimeColumns::FromDigit(int32_t digit) {
  cExportTimeColumns columns;
  columns.datetime = (digit & 1) != 0;
  columns.absolute = (digit & 2) != 0;
  columns.relative = (digit & 4) != 0;
  return columns;
}

wxString ExportFailureText(eExportFileResult result) {
  switch (result) {
    case ef_CannotOpen: return "Could not open file ";
    case ef_CannotCreate: return "Could not create file ";
    case ef_CannotWrite: return "Could not write to file ";
    default: return wxString();
  }
}

eExportFileResult WriteChartExport(const cDataEntryList& entries, int first, int last,
                                   const std::vector<int>& channels, const std::vector<int>& shownTypes,
                                   cExportTimeColumns columns, const std::string& path) {
  const size_t typeCount = shownTypes.size();
  // Maps a channel to its place in the channels list plus one, so the zero fill means not
  // exported. If a channel is listed twice, the later place wins and the earlier block stays
  // empty.
  std::array<int, kExportChannels> groupOf{};  // 1-based block group, 0 not exported
  for (size_t i = 0; i < channels.size(); ++i)
    if (channels[i] >= 0 && channels[i] < kExportChannels) groupOf[size_t(channels[i])] = int(i) + 1;
  std::array<int, kValueTypeCount> typeIndex;
  // The same lookup for types, with -1 for a type that is not shown. Here the first place wins:
  // with shown types {6, 8, 6}, type 6 maps to 0.
  typeIndex.fill(-1);
  for (size_t i = 0; i < typeCount; ++i)
    if (shownTypes[i] >= 0 && shownTypes[i] < kValueTypeCount && typeIndex[size_t(shownTypes[i])] < 0)
      typeIndex[size_t(shownTypes[i])] = int(i);
  const auto indexOf = [&](int type) { return type >= 0 && type < kValueTypeCount ? typeIndex[size_t(type)] : -1; };

  // One flat list, channel by channel. With three types, the second type of the third channel is
  // at 2 * 3 + 1 = 7.
  std::vector<cExportSeries> series(channels.size() * typeCount);
  const int64_t base = first >= 0 && first < entries.GetCount() ? entries.Item(first)->GetTime() : 0;
  for (int p = std::max(first, 0); p < last && p < entries.GetCount(); ++p) {
    const cRecord* record = entries.Item(p);
    if (record->GetTypeCode() < kFirstExportedCode) continue;
    const auto* measure = dynamic_cast<const cMeasure*>(record);
    if (!measure) continue;
    const int channel = measure->GetDeviceNumber();
    if (channel < 0 || channel >= kExportChannels || groupOf[size_t(channel)] == 0) continue;
    const size_t blockStart = size_t(groupOf[size_t(channel)] - 1) * typeCount;
    const int32_t* values = measure->GetValues();
    if (const auto* multi = dynamic_cast<const cMultiOnlineMeasure*>(measure)) {
      const int index = indexOf(multi->GetValueTypeId());
      if (index < 0) continue;
      cExportSeries& target = series[blockStart + size_t(index)];
      uint64_t time = uint64_t(record->GetTime());
      // The time moves on in the loop header, so a missing value leaves a gap and does not shift
      // the later ones: from 1000 at interval 20, the third value is at 1040 even if the second is
      // NO_VALUE.
      for (int32_t i = 0; i < multi->GetValueCount(); ++i, time += uint32_t(multi->GetInterval())) {
        if (values[i] == NO_VALUE) continue;
        target.times.push_back(int64_t(time));
        target.values.push_back(values[i]);
      }
      continue;
    }
    const int32_t* ids = measure->GetValueTypeIds();
    for (int32_t i = 0; i < measure->GetValueCount(); ++i) {
      const int index = indexOf(ids[i]);
      if (index < 0 || values[i] == NO_VALUE) continue;
      cExportSeries& target = series[blockStart + size_t(index)];
      target.times.push_back(record->GetTime());
      target.values.push_back(values[i]);
    }
  }

  cExportFile out(path);
  if (out.Opened() != ef_Written) return out.Opened();
  Export::cCsv& table = out.Table();
  const cValueTypes& types = GetValueTypes();
  uint32_t col = 0;
  size_t lineCount = 0;
  table.SetText(0, 0, std::string());  // the header line stands even when it is empty
  for (size_t c = 0; c < channels.size(); ++c) {
    for (size_t t = 0; t < typeCount; ++t) {
      const cExportSeries& s = series[c * typeCount + t];
      // A series without values gets no columns. The row loop makes the same test, and the two
      // must agree or values would slide under the wrong heads.
      if (s.values.empty()) continue;
      lineCount = std::max(lineCount, s.values.size());
      const std::string head = std::to_string(channels[c]) + ": " + Utf8(types.GetLabel(shownTypes[t]));
      if (columns.datetime) table.SetText(0, col++, head + " - Datetime");
      if (columns.absolute) table.SetText(0, col++, head + " - Time (abs/ms)");
      if (columns.relative) table.SetText(0, col++, head + " - Time (rel/ms)");
      table.SetText(0, col++, head + " - Value");
    }
  }
  // With 12 columns, 32768 / 12 gives 2730 rows per flush. NextRow compares with this number, so
  // it has to be set first.
  out.SetRowWidth(col);
  out.NextRow();
  for (size_t r = 0; r < lineCount; ++r) {
    const uint32_t row = out.Row();
    col = 0;
    uint32_t lastSet = 0;
    bool any = false;
    for (size_t c = 0; c < channels.size(); ++c) {
      for (size_t t = 0; t < typeCount; ++t) {
        const cExportSeries& s = series[c * typeCount + t];
        if (s.values.empty()) continue;
        if (r >= s.values.size()) {
          col += uint32_t(columns.datetime) + uint32_t(columns.absolute) + uint32_t(columns.relative) + 1;
          continue;
        }
        any = true;
        const int64_t time = s.times[r];
        if (columns.datetime) table.SetText(row, col++, Utf8(FormatTimestamp(time, true)));
        if (columns.absolute) table.SetText(row, col++, Utf8(UInt64ToText(uint64_t(time))));
        if (columns.relative) table.SetText(row, col++, std::to_string(time - base));
        lastSet = col;
        table.SetText(row, col++, ValueText(s.values[r], shownTypes[t]));
      }
    }
    // A line of separators alone is left out (nothing of it was kept, the next line takes the row); blocks
    // that ran out at the end of a line still give their separators.
    if (any) {
      // lastSet is the column of the last value written. With two blocks of two columns and the
      // second run out, lastSet is 1 and col is 4, so an empty cell at column 3 makes the row
      // reach its full width.
      if (lastSet + 1 != col) table.SetText(row, col - 1, std::string());
      out.NextRow();
    }
  }
  return out.Finish();
}

eExportFileResult WriteRegressionExport(const cData& data, int from, int to, const std::vector<int>& channels,
                                        cExportTimeColumns columns, const std::string& path) {
  cExportFile out(path);
  if (out.Opened() != ef_Written) return out.Opened();
  Export::cCsv& table = out.Table();
  uint32_t col = 0;
  if (columns.datetime) table.SetText(0, col++, "Datetime");
  if (columns.absolute) table.SetText(0, col++, "Time (abs/ms)");
  if (columns.relative) table.SetText(0, col++, "Time (rel/ms)");
  table.SetText(0, col++, "lc nr");
  // The order is tied to the row loop: first model, then second, each with alpha, etrm and ik; ik
  // stands under the head Ek.
  static const char* const kHeads[] = {": REG1 - alpha", ": REG1 - ETRm", ": REG1 - Ek",
                                       ": REG2 - alpha", ": REG2 - ETRm", ": REG2 - Ek"};
  for (int channel : channels)
    for (const char* head : kHeads) table.SetText(0, col++, "#" + std::to_string(channel) + head);
  table.SetText(0, col, std::string());  // every line ends in ";"
  out.SetRowWidth(col + 1);
  out.NextRow();

  struct cFit {
    int key;
    int32_t alpha, etrm, ik;
  };
  std::vector<cFit> fits;
  const cDataEntryList& entries = data.Entries();
  int64_t base = 0;
  for (int curve = from; curve <= to; ++curve) {
    // Curves count from 1 here, syncs from 0 in FindSync.
    const int position = data.FindSync(curve - 1, kSyncLightCurveStart);
    if (position < 0 || position >= entries.GetCount()) continue;
    const int64_t start = entries.Item(position)->GetTime();
    // 0 marks the base as not yet set. A curve without a valid fit sets it too, so the first line
    // written can have a relative time above 0.
    if (base == 0) base = start;
    fits.clear();
    for (int p = position + 1; p < entries.GetCount(); ++p) {
      const cRecord* record = entries.Item(p);
      const int32_t code = record->GetTypeCode();
      // The next start also ends the curve, so that one without its end sync does not take in the
      // fits of the following curve.
      if (code == kSyncLightCurveStart || code == kSyncLightCurveEnd) break;
      if (code != kSyncRegression) continue;
      const auto* fit = dynamic_cast<const cRegressionSync*>(record);
      if (!fit || fit->GetStatus() != rs_Valid) continue;
      const int key = fit->GetCurveNr() + (fit->GetFunctionType() == kFirstModel ? 0 : kExportChannels);
      fits.push_back({key, fit->GetAlpha(), fit->GetETRm(), fit->GetIk()});
    }
    if (fits.empty()) continue;
    const uint32_t row = out.Row();
    col = 0;
    if (columns.datetime) table.SetText(row, col++, Utf8(FormatTimestamp(start, true)));
    if (columns.absolute) table.SetText(row, col++, Utf8(UInt64ToText(uint64_t(start))));
    if (columns.relative) table.SetText(row, col++, std::to_string(start - base));
    table.SetText(row, col++, "LC " + std::to_string(curve));
    // An undefined derived value is written as an empty cell.
    const auto cell = [](int32_t value) {
      return value == NO_VALUE ? std::string() : Utf8(FormatFixedPoint(value, kRegressionDecimals, false));
    };
    for (int channel : channels) {
      for (int key : {channel, channel + kExportChannels}) {
        const cFit* found = nullptr;
        // If a channel has several valid fits of one model, the first in entry order is written.
        for (const cFit& f : fits)
          if (f.key == key) {
            found = &f;
            break;
          }
        for (int32_t value : {found ? found->alpha : NO_VALUE, found ? found->etrm : NO_VALUE,
                              found ? found->ik : NO_VALUE})
          table.SetText(row, col++, cell(value));
      }
    }
    table.SetText(row, col, std::string());
    out.NextRow();
  }
  return out.Finish();
}
