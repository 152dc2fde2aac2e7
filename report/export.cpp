#include "report/export.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <unistd.h>
#include <wx/filename.h>

#include "core/tools/decimaltext.h"
#include "core/tools/appendfile.h"
#include "core/tools/folders.h"
#include "core/tools/newfile.h"
#include "core/tools/timestamps.h"
#include "core/tools/utf8text.h"
#include "data/data.h"
#include "data/dataprompts.h"
#include "data/sync.h"

namespace {

std::string WithoutBlanks(const std::string& text) {
  std::string kept;
  for (char c : text)
    if (c != ' ') kept += c;
  return kept;
}

// The report's columns 0 to 2 (number, date, time) give way to the export's own time columns.
constexpr int kFirstExportedColumn = 3;
constexpr int kTypeColumn = 3;

// Whole seconds toward the past, so that a time before 1970 keeps a millisecond part of 0 to 999.
int64_t FloorSeconds(int64_t ms) { return ms >= 0 ? ms / 1000 : -((-(ms + 1)) / 1000) - 1; }

struct cLocalFields {
  uint32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

cLocalFields LocalFields(int64_t ms) {
  const int64_t seconds = FloorSeconds(ms);
  const time_t t = time_t(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  return {uint32_t(local.tm_year + 1900), uint32_t(local.tm_mon), uint32_t(local.tm_mday),      uint32_t(local.tm_hour),
          uint32_t(local.tm_min),         uint32_t(local.tm_sec), uint32_t(ms - seconds * 1000)};
}

// FormatTimestamp(ms, true) as bytes, "yyyy-mm-dd hh:mm:ss.mmm", for the times of most rows: false for a time
// whose fields take more digits or that the zone functions cannot break down, which FormatTimestamp writes.
bool PutTimestampChars(std::string& text, int64_t ms) {
  const int64_t seconds = FloorSeconds(ms);
  const time_t t = time_t(seconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return false;
  const int year = local.tm_year + 1900;
  if (year < 0 || year > 9999) return false;
  char chars[23];
  const auto put = [&chars](size_t at, int value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10) chars[at + size_t(i)] = char('0' + value % 10);
  };
  put(0, year, 4);
  chars[4] = '-';
  put(5, local.tm_mon + 1, 2);
  chars[7] = '-';
  put(8, local.tm_mday, 2);
  chars[10] = ' ';
  put(11, local.tm_hour, 2);
  chars[13] = ':';
  put(14, local.tm_min, 2);
  chars[16] = ':';
  put(17, local.tm_sec, 2);
  chars[19] = '.';
  put(20, int(ms - seconds * 1000), 3);
  text.assign(chars, sizeof chars);
  return true;
}

// The cell text as the number it shows; the exact reading, so that "0.345" becomes the double nearest 0.345.
// A blank after the minus ("- 2.5") is read past.
double CellNumber(const std::string& cell) {
  std::string digits;
  const std::string& text = cell.find(' ') == std::string::npos ? cell : (digits = WithoutBlanks(cell));
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc() && end == text.data() + text.size()) return value;
  return ParseDouble(wxString::FromUTF8(cell));
}

// The places a cell shows: the characters after its first '.'.
uint32_t CellDecimals(const std::string& cell) {
  const size_t point = cell.find('.');
  return point == std::string::npos ? 0 : uint32_t(cell.size() - point - 1);
}

// A blank mark, or a cell no value reached: no number 0 in its place.
bool IsBlank(const std::string& cell) { return cell.find_first_not_of(' ') == std::string::npos; }

bool IsMarkLetter(const std::string& cell) { return cell.size() == 1 && cell[0] >= 'A' && cell[0] <= 'Z'; }

bool IsMarkRecord(int32_t type) {
  return type == kSyncLightCurveStart || type == kSyncLightCurveEnd || type == kSyncInductionCurveStart ||
         type == kSyncInductionCurveEnd || type == kSyncRecoveryStart;
}

wxString WithoutTrailingBlanks(const wxString& text) {
  wxString trimmed = text;
  return trimmed.Trim(true);
}

class cRowWriter {
 public:
  cRowWriter(Export::cExport& writer, cExportRows& rows, const cExportOptions& options)
      : writer(writer), rows(rows), options(options), markColumn(options.withMarks && options.marksInColumn) {}

  void ReportFileLine(int64_t nowMs) {
    const cLocalFields now = LocalFields(nowMs - (nowMs % 1000 + 1000) % 1000);
    SetDateTime(0, now, Export::dt_Date);
    SetDateTime(1, now, Export::dt_TimeWithMilliseconds);
    Text(2, "Quorvantel (rev" + wxString::Format("%d", kDataFileRevision) + ") report file");
    ++row;
  }

  void TitleRow() {
    uint32_t col = 0;
    if (markColumn) Text(col++, "Sync");
    if (options.withDateTime) {
      if (options.toExcelFile) {
        Text(col++, "Date");
        Text(col++, "Time");
      } else {
        Text(col++, "Datetime");
      }
    }
    if (options.withAbsTime) Text(col++, "Time (abs/ms)");
    if (options.withRelTime) Text(col++, "Time (rel/ms)");
    for (int column = kFirstExportedColumn; column < rows.GetColumnCount(); ++column)
      Text(col++, rows.GetColumnTitle(column));
    ++row;
  }

  void ColumnWidths() {
    if (!options.toExcelFile) return;
    uint32_t col = markColumn ? 1 : 0;
    if (options.withDateTime) {
      writer.SetColumnWidth(col, 10);
      writer.SetColumnWidth(col + 1, 13);
      col += 2;
    }
    if (options.withAbsTime) writer.SetColumnWidth(col, 15);
  }

  // The end marks that go into column 0 of the measure row before them, found before the rows are written, so
  // that a writer streaming its rows gets them with their rows. A measure row that turns out to have no line
  // leaves its mark to Mark, which writes it back as it comes.
  void FindEndMarks(int first, int last) {
    if (!markColumn || !options.withMeasureRows || last < first) return;
    endMarks.assign(size_t(last - first + 1), 0);
    markBase = first;
    int lastMeasure = -1;
    for (int i = first; i <= last; ++i) {
      if (rows.IsMeasureRow(i)) {
        lastMeasure = i;
        continue;
      }
      const int32_t type = rows.FirstRecordType(i);
      if ((type == kSyncLightCurveEnd || type == kSyncInductionCurveEnd) && lastMeasure >= 0)
        endMarks[size_t(lastMeasure - first)] = type;
    }
  }

  void Row(int i) {
    const int32_t type = rows.FirstRecordType(i);
    if (rows.IsMeasureRow(i)) {
      if (options.withMeasureRows) MeasureRow(i);
    } else if (type == kSyncUserComment) {
      if (!options.withComments) return;
      const cExportLine line = rows.BuildLine(i);
      Text(0, line.cells.size() > 1 ? line.cells[1] : wxString());
      ++row;
    } else if (IsMarkRecord(type)) {
      if (!options.withMarks) return;
      if (markColumn)
        Mark(type);
      else
        TextRow(i, type);
    } else if (type == kSyncRegression) {
      if (options.withRegression) TextRow(i, type);
    } else if (type == kSyncComment || type == kSyncDeviceLine) {
      if (options.withComments) TextRow(i, type);
    }
  }

 private:
  void Text(uint32_t col, const wxString& text) { writer.SetText(row, col, ToStrictUtf8(text)); }

  void SetDateTime(uint32_t col, const cLocalFields& at, uint32_t format) {
    writer.SetDateTime(row, col, at.year, at.month, at.day, at.hour, at.minute, at.second, at.millisecond, format);
  }

  int64_t RelativeTime(int64_t t) {
    if (t == 0) return 0;
    if (relBase == 0) relBase = t;
    return t - relBase;
  }

  // The date-time cells of a line's time: two for the workbook, else one text; none written for time 0.
  uint32_t DateTimeCells(uint32_t col, int64_t t) {
    if (options.toExcelFile) {
      if (t != 0) {
        const cLocalFields at = LocalFields(t);
        SetDateTime(col, at, Export::dt_Date);
        SetDateTime(col + 1, at, Export::dt_TimeWithMilliseconds);
      }
      return col + 2;
    }
    if (t == 0) return col + 1;
    if (PutTimestampChars(stamp, t))
      writer.SetText(row, col, stamp);
    else
      Text(col, FormatTimestamp(t, true));
    return col + 1;
  }

  int32_t EndMarkOf(int i) const {
    const size_t at = size_t(i - markBase);
    return i >= markBase && at < endMarks.size() ? endMarks[at] : 0;
  }

  static const char* EndMarkText(int32_t type) { return type == kSyncLightCurveEnd ? "LCE" : "ICE"; }

  void MeasureRow(int i) {
    lastMeasureSeen = i;
    rows.BuildExportCells(i, line);
    if (line.Size() < 2) {
      rows.ExportError("Report::ExportLines: line has less than 2 cols");
      return;
    }
    uint32_t col = 0;
    if (markColumn) {
      const int32_t endMark = EndMarkOf(i);
      Text(col++, endMark ? wxString(EndMarkText(endMark)) : pendingMark);
      pendingMark.clear();
    }
    if (options.withDateTime) col = DateTimeCells(col, line.time);
    if (options.withAbsTime) writer.SetNumber(row, col++, double(line.time));
    if (options.withRelTime) writer.SetNumber(row, col++, double(RelativeTime(line.time)));
    const bool removeTilde = options.toExcelFile || options.removeTildeMarks;
    for (size_t c = kFirstExportedColumn; c < line.Size(); ++c, ++col) {
      const cExportCell& value = line[c];
      // A number goes to the writer as the number its text shows; a text of "~" is kept as it is.
      if (value.IsNumber() && c != kTypeColumn && (removeTilde || !value.approximate)) {
        if (value.value != NO_VALUE) writer.SetFixedPoint(row, col, value.value, uint32_t(value.decimals));
        continue;
      }
      std::string cell = line.TextOf(value);
      if (removeTilde && cell.find('~') != std::string::npos) std::erase(cell, '~');
      if (c == kTypeColumn || IsMarkLetter(cell) || cell.starts_with('~'))
        writer.SetText(row, col, cell);
      else if (cell != "-" && !IsBlank(cell))
        writer.SetNumber(row, col, CellNumber(cell), CellDecimals(cell));
    }
    lastMeasureRow = int64_t(row);
    lastMeasureReportRow = i;
    ++row;
  }

  void TextRow(int i, int32_t type) {
    const cExportLine line = rows.BuildLine(i);
    uint32_t col = markColumn ? 1 : 0;
    if (options.withDateTime) col = DateTimeCells(col, line.time);
    if (options.withAbsTime) {
      if (line.time != 0) Text(col, wxString::Format("%lld", static_cast<long long>(line.time)));
      ++col;
    }
    if (options.withRelTime) Text(col++, wxString::Format("%lld", static_cast<long long>(RelativeTime(line.time))));
    const bool split = type == kSyncComment && options.splitAtSemicolon;
    for (size_t c = kFirstExportedColumn; c < line.cells.size(); ++c) {
      if (!split) {
        Text(col++, WithoutTrailingBlanks(line.cells[c]));
        continue;
      }
      for (const wxString& piece : wxSplit(line.cells[c], ';', '\0'))
        if (!piece.empty()) Text(col++, WithoutTrailingBlanks(piece));
    }
    ++row;
  }

  void Mark(int32_t type) {
    switch (type) {
      case kSyncLightCurveStart: pendingMark = "LCS"; break;
      case kSyncInductionCurveStart: pendingMark = "ICS"; break;
      case kSyncRecoveryStart: pendingMark = "REC"; break;
      case kSyncLightCurveEnd:
      case kSyncInductionCurveEnd:
        // Placed with its measure row already, unless that row had no line and an earlier one takes it.
        if (lastMeasureRow >= 0 && (lastMeasureReportRow != lastMeasureSeen || endMarks.empty()))
          writer.SetText(uint32_t(lastMeasureRow), 0, EndMarkText(type));
        break;
      default: break;
    }
  }

  Export::cExport& writer;
  cExportRows& rows;
  const cExportOptions& options;
  const bool markColumn;
  uint32_t row = 0;
  int64_t relBase = 0;
  wxString pendingMark;
  int64_t lastMeasureRow = -1;  // the table row of the last measure row written
  int lastMeasureReportRow = -1;  // its report row
  int lastMeasureSeen = -1;       // the report row of the last measure row, written or not
  std::vector<int32_t> endMarks;  // by report row from markBase: the end mark that the measure row takes
  int markBase = 0;
  cExportCells line;  // the measure row's cells, their room kept from row to row
  std::string stamp;  // a time cell's text, its room kept likewise
};

// The rows again for a second filling: their inconsistencies were reported by the first.
class cQuietRows : public cForwardedRows {
 public:
  using cForwardedRows::cForwardedRows;
  void ExportError(const wxString&) override {}
};

std::unique_ptr<Export::cExport> CreateWriter(const cExportOptions& options, Export::eRowOrder order) {
  const std::string fileName = ToStrictUtf8(options.fileName);
  if (options.toSemicolonFile) return Export::CreateCsv(fileName, ";", order, options.whose);
  if (options.toClipboard) return Export::CreateCsv(fileName, "\t", Export::ro_AnyOrder);
  return Export::CreateXlsx(fileName, order, options.whose);
}

}  // namespace

cExportOptions CommandExportOptions(eExportCommand command, int rowCount, const wxString& fileName) {
  cExportOptions options;
  options.first = 0;
  options.last = rowCount - 1;
  options.withDateTime = true;
  options.withAbsTime = command == ec_Csv;
  options.withRelTime = command == ec_Csv;
  options.removeTildeMarks = true;
  options.toSemicolonFile = command == ec_Csv;
  options.toExcelFile = command == ec_Excel;
  options.toClipboard = false;
  options.fileName = fileName;
  options.withHeaders = true;
  options.withMeasureRows = true;
  options.withComments = true;
  options.splitAtSemicolon = true;
  options.withRegression = true;
  options.withMarks = true;
  options.marksInColumn = true;
  return options;
}

void FillExport(Export::cExport& writer, cExportRows& rows, const cExportOptions& options, int64_t nowMs) {
  cRowWriter table(writer, rows, options);
  const int first = std::max(options.first, 0);
  const int last = std::min(options.last, rows.GetRowCount() - 1);
  table.FindEndMarks(first, last);
  if (options.toSemicolonFile && options.withComments) table.ReportFileLine(nowMs);
  if (options.withHeaders) table.TitleRow();
  table.ColumnWidths();
  for (int i = first; i <= last; ++i) table.Row(i);
}

namespace {

// A file streams its rows as they are filled, holding one at a time; a cell that still came for a row gone
// (an end mark whose measure row had no line, with rows between) makes the table again, held whole.
bool SaveFile(cExportRows& rows, const cExportOptions& options, int64_t nowMs) {
  std::unique_ptr<Export::cExport> streamed = CreateWriter(options, Export::ro_RowsInOrder);
  FillExport(*streamed, rows, options, nowMs);
  if (!streamed->MissedCells()) return streamed->Save();
  streamed.reset();
  cQuietRows again(rows);
  std::unique_ptr<Export::cExport> writer = CreateWriter(options, Export::ro_AnyOrder);
  FillExport(*writer, again, options, nowMs);
  return writer->Save();
}

bool ExportLinesAt(cExportRows& rows, const cExportOptions& options, cDataPrompts& prompts, wxWindow* parent,
                   int64_t nowMs) {
  if (options.toSemicolonFile || options.toExcelFile) {
    if (SaveFile(rows, options, nowMs)) return true;
    prompts.ShowMessage(parent, "Error", "Error writing to file.");
    return false;
  }
  std::unique_ptr<Export::cExport> writer = CreateWriter(options, Export::ro_AnyOrder);
  FillExport(*writer, rows, options, nowMs);
  if (writer->CopyToClipboard()) return true;
  prompts.ShowMessage(parent, "Error", "Error opening clipboard");
  return false;
}

}  // namespace

bool ExportLines(cExportRows& rows, const cExportOptions& options, cDataPrompts& prompts, wxWindow* parent) {
  return ExportLinesAt(rows, options, prompts, parent, NowMs());
}

wxString ExportToDocuments(cExportRows& rows, eExportCommand command, cDataPrompts& prompts, wxWindow* parent,
                           int64_t nowMs) {
  wxString stamp = FormatTimestamp(nowMs, false);
  stamp.Replace(":", "_");
  const wxString wished =
      wxFileName(GetDocumentsFolder(), "QuorvantelExportFile " + stamp, command == ec_Excel ? "xlsx" : "csv")
          .GetFullPath();
  std::string reserved;
  const int fd = CreateNewFile(ToStrictUtf8(wished), 0666, reserved);
  if (fd < 0) {
    prompts.ShowMessage(parent, "Error", "Error writing to file.");
    return wished;
  }
  const cFileIdentity empty(fd);
  close(fd);
  const wxString path = wxString::FromUTF8(reserved);
  cExportOptions options = CommandExportOptions(command, rows.GetRowCount(), path);
  options.whose = rt_OwnFile;
  if (!ExportLinesAt(rows, options, prompts, parent, nowMs)) RemoveIfSameFile(reserved, empty);
  return path;
}
