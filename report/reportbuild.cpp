// Columns and the building of lines from the data object's report rows.
#include <algorithm>
#include <memory>

#include "core/tools/codepage.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/utf8text.h"
#include "core/valuetypes.h"
#include "data/data.h"
#include "data/recordtypes.h"
#include "report/reportcore.h"

// Turns the data object's report rows into columns and finished lines. RebuildColumns derives two
// parallel lists, the type and the channel of each column, from the shown types and channels.
// ForEachValueCell matches a row's measures to those columns and serves both the view's text lines
// and the export's cells. DoAddLine and InsertLine put new lines into the cache, whose first line
// belongs to firstRow, so firstRow has to follow whenever a line enters or leaves at the front.
cReportCore::cReportCore(cData& data, cDataPrompts& prompts, int textZeroWidth, int textZeroHeight)
    : cUpdateable(false), rowHeight(textZeroHeight + 3), data(data), prompts(prompts) {
  // Widths are multiples of the zero's width and so follow the font: a zero of 6 pixels gives 60
  // per column and 36 for the row number.
  columnWidth.fill(10 * textZeroWidth);
  columnWidth[kNumberWidthIndex] = 6 * textZeroWidth;
  Reset();
}

cReportCore::~cReportCore() { Unsubscribe(); }

int cReportCore::GetRowCount() const { return data.ReportRowCount(); }

// Does not check the range: row must lie from 0 to GetRowCount() - 1.
const cReportRow& cReportCore::Row(int row) const { return *data.ReportRows()[size_t(row)]; }

// Two steps: the row's reportLine indexes the report lines, and the entry found there is the
// position of the row's first record in the data.
int cReportCore::FirstPositionOfRow(int row) const { return data.ReportLines()[size_t(Row(row).reportLine)]; }

const cRecord* cReportCore::FirstRecordOfRow(int row) const { return data.Entries().Item(FirstPositionOfRow(row)); }

bool cReportCore::IsMeasureRow(int row) const { return Row(row).measureRow; }

int32_t cReportCore::FirstRecordType(int row) const { return FirstRecordOfRow(row)->GetTypeCode(); }

// NewLine hands over a plain pointer; the unique_ptr frees the line after its cells have been
// moved out.
cExportLine cReportCore::BuildLine(int row) const {
  const std::unique_ptr<cReportLine> line(NewLine(row, Row(row).measureRow));
  return {line->entryTime, std::move(line->cells)};
}

bool cReportCore::IsMultiEntryRow(int row) const {
  if (row < 0 || row >= GetRowCount()) return false;
  const cReportRow& item = Row(row);
  return item.measureRow && item.count > 1;
}

// The fixed columns carry channel -1, which is below channels from 0 up, so RebuildColumns appends
// the first device after them. fixedWidth is right only because no value column exists at this
// point.
void cReportCore::ResetColumns() {
  columnType.assign(kFixedColumns, kMarkType);
  columnChannel.assign(kFixedColumns, -1);
  columnCount = kFixedColumns;
  ComputeTotalWidth();
  fixedWidth = totalWidth;
  textOverflow = 0;
}

void cReportCore::ComputeTotalWidth() {
  totalWidth = 0;
  for (int c = 0; c < columnCount; ++c) totalWidth += ColumnWidthAt(c);
}

// Keeps the columns in ascending channel order, whatever the order of the devices, so that one
// channel's columns stay together as ForEachValueCell needs. With device 3 first and then 1,
// channel 1 is below the last column's 3, so its columns go in at index 5 and those of 3 move
// right.
void cReportCore::RebuildColumns() {
  columnType.resize(kFixedColumns);
  columnChannel.resize(kFixedColumns);
  const std::vector<int> shown = ShownValueTypes();
  for (const cReportDevice& device : ReportDevices()) {
    if (!IsChannelShown(device.channel)) continue;
    size_t at = columnChannel.size();
    if (device.channel < columnChannel.back()) {
      at = kFixedColumns;
      while (at < columnChannel.size() && columnChannel[at] < device.channel) ++at;
    }
    std::vector<int> types;
    if (showMark) types.push_back(kMarkType);
    // The order is that of the shown types, not the device's. A shown type the device does not
    // deliver gets no column.
    for (int type : shown)
      for (int delivered : device.valueTypes)
        if (delivered == type) types.push_back(type);
    columnType.insert(columnType.begin() + long(at), types.begin(), types.end());
    columnChannel.insert(columnChannel.begin() + long(at), types.size(), device.channel);
  }
  columnCount = int(columnType.size());
  ComputeTotalWidth();
}

// 0 can mean "no column" because index 0 is a fixed column.
int cReportCore::FirstColumnOfChannel(int channel) const {
  for (int c = kFixedColumns; c < columnCount; ++c)
    if (columnChannel[size_t(c)] == channel) return c;
  return 0;
}

// Searches from the entry after position and leaves position on the hit, so the next call goes on
// from there. Records of other measure numbers in between are passed over.
const cRecord* cReportCore::NextMeasureOfRow(int& position, int measureNumber) const {
  const cDataEntryList& entries = data.Entries();
  // Only slow measures make report rows: the row's count of records leaves the online records out.
  while (++position < entries.GetCount()) {
    const cRecord* record = entries.Item(position);
    if (!IsSlowMeasure(record->GetTypeCode())) continue;
    const auto* measure = dynamic_cast<const cMeasure*>(record);
    if (measure && measure->GetMeasureNumber() == measureNumber) return record;
  }
  return nullptr;
}

template <class Fill>
void cReportCore::ForEachValueCell(int row, size_t cellCount, Fill&& fill) const {
  const cReportRow& item = Row(row);
  if (!item.measureRow) return;
  int position = FirstPositionOfRow(row);
  const cRecord* record = data.Entries().Item(position);
  for (int n = 0; n < item.count && record; ++n) {
    if (n > 0) record = NextMeasureOfRow(position, item.measureNumber);
    const auto* measure = dynamic_cast<const cMeasure*>(record);
    if (!measure) continue;
    const int channel = measure->GetDeviceNumber();
    const int first = FirstColumnOfChannel(channel);
    // The channel is hidden or has no columns, but later measures of the row may belong to a shown
    // one, so the walk goes on.
    if (first == 0) continue;
    for (int c = first; c < columnCount && columnChannel[size_t(c)] == channel; ++c) {
      if (size_t(c) >= cellCount) break;
      fill(size_t(c), *measure, columnType[size_t(c)]);
    }
  }
}

void cReportCore::FillValueCells(cReportLine& line, int row) const {
  ForEachValueCell(row, line.cells.size(), [&](size_t c, const cMeasure& measure, int type) {
    wxString& cell = line.cells[c];
    if (type == kMarkType) {
      const char mark = measure.GetMark();
      // A blank mark replaces only the "-" of an empty cell. If a channel has two records in the
      // row, marks A then blank leave A, and A then B leave B. A value cell is likewise kept when
      // a later record lacks the type.
      if (cell == L"-" || mark != ' ') cell = wxString(CodePageChar(uint8_t(mark)));
    } else if (measure.HasValueType(type)) {
      cell = measure.FormatValue(type, false);
    }
  });
}

void cReportCore::BuildExportCells(int row, cExportCells& cells) const {
  const cReportRow& item = Row(row);
  if (!item.measureRow) return cExportRows::BuildExportCells(row, cells);
  const cRecord& entry = *FirstRecordOfRow(row);
  const auto* first = dynamic_cast<const cMeasure*>(&entry);
  cells.Clear(entry.GetTime());
  // Empty cells hold places 0 to 2, so the tag lands in cell 3 and the measure number in cell 4,
  // as in the column order.
  for (int c = 0; c < 3; ++c) cells.AddText(std::string_view());
  cells.AddText(static_cast<const wxString&>(item.tag));
  cells.AddNumber(first ? first->GetMeasureNumber() : 0, 0, false, false);
  // Must come before the values are filled in, since SetText and SetNumber replace existing cells
  // and add none.
  cells.FillNone(std::max<size_t>(size_t(columnCount), kFixedColumns));
  const cValueTypes& types = GetValueTypes();
  ForEachValueCell(row, cells.Size(), [&](size_t c, const cMeasure& measure, int type) {
    if (type == kMarkType) {
      const char mark = measure.GetMark();
      if (!cells[c].IsNone() && mark == ' ') return;
      if (mark > 0)  // ASCII: its own code page character and UTF-8 byte
        cells.SetText(c, std::string_view(&mark, 1));
      else
        cells.SetText(c, ToStrictUtf8(wxString(CodePageChar(uint8_t(mark)))));
      return;
    }
    if (!measure.HasValueType(type)) return;
    // The value's text as FormatValue writes it in the stored unit: its number, with "~" when calculated.
    const int places = types.GetDecimals(type);
    // The stored integer can stand for the text only if no group conversion changes it and its
    // decimals fit AddNumber's 0 to 9. So 1234 with 3 places goes out as a number, while other
    // values go out as formatted text.
    if (places >= 0 && places <= 9 && !types.IsGroupConverted(types.GetScaleGroup(type)))
      cells.SetNumber(c, measure.GetValue(type), places, measure.IsValueCalculated(type), true);
    else
      cells.SetText(c, ToStrictUtf8(measure.FormatValue(type, false)));
  });
}

// How far a line's text runs past the fixed columns. Text-only lines start in column 1 and first
// use up the fixed width beyond the number column: with a fixedWidth of 276 and a number column of
// 36, a text of 300 reaches 60, and one of 100 gives -140, which the callers ignore.
int cReportCore::TextReach(const cReportLine& line) const {
  switch (line.GetKind()) {
    case cReportLine::k_Text: return TextWidth(line.cells[5]) + TextWidth(line.cells[6]);
    case cReportLine::k_TextOnly: return TextWidth(line.cells[1]) - (fixedWidth - columnWidth[kNumberWidthIndex]);
    default: return 0;
  }
}

int cReportCore::ContentWidth() const { return std::max(totalWidth, fixedWidth + textOverflow); }

// The overflow only grows here, and the scroll bar is reset only once the text passes the value
// columns too.
void cReportCore::WidenForText(const cReportLine& line) {
  const int reach = TextReach(line);
  if (reach <= textOverflow) return;
  textOverflow = reach;
  if (fixedWidth + textOverflow > totalWidth) SetScrollBars(false, true, true);
}

// The caller takes over the line returned.
cReportLine* cReportCore::NewLine(int row, bool measureRow) const {
  const cRecord& entry = *FirstRecordOfRow(row);
  if (measureRow) {
    auto* line = new cReportColumnsLine(entry, row, Row(row).tag, size_t(columnCount));
    FillValueCells(*line, row);
    return line;
  }
  if (entry.GetTypeCode() == kSyncUserComment) return new cReportTextLineOnly(entry, row);
  return new cReportTextLine(entry, row);
}

// Returns whether the cache dropped a line at its other end. With firstRow 10 and 5 cached lines,
// row 15 is added at the end or row 9 at the front. False also stands for a failure in which no
// line was added.
bool cReportCore::DoAddLine(bool atEnd) {
  const int row = atEnd ? firstRow + CacheSize() : firstRow - 1;
  if (row < 0 || row >= GetRowCount()) {
    SendError("Report: Fehler bei DoAddLine");
    return false;
  }
  const bool measureRow = Row(row).measureRow;
  // A type code above 14 must go with a measure row. If the two disagree, the index is stale: it
  // is rebuilt and no line is added.
  if ((FirstRecordOfRow(row)->GetTypeCode() > 14) != measureRow) {
    SendError("Report Index wrong; updating Indices in Data");
    Reset();
    data.RebuildIndexes(true);
    return false;
  }
  cReportLine* line = NewLine(row, measureRow);
  textOverflow = std::max(textOverflow, TextReach(*line));
  if (atEnd) {
    const bool dropped = cache.Push(line);
    // Dropping the front line moves firstRow up and topIndex down, so their sum, the row at the
    // top, stays the same: 10 + 3 becomes 11 + 2.
    if (dropped) {
      ++firstRow;
      topIndex = std::max(0, topIndex - 1);
    }
    return dropped;
  }
  const bool dropped = cache.PushFront(line);
  --firstRow;
  return dropped;
}

bool cReportCore::InsertLine(int row) {
  const int position = row - firstRow;
  if (row < 0 || row >= GetRowCount() || position < 0 || position > CacheSize()) return false;
  cReportLine* line = NewLine(row, Row(row).measureRow);
  textOverflow = std::max(textOverflow, TextReach(*line));
  // Taken before Insert, which can change CacheSize. Only an insertion at the end pushes out the
  // front line and so moves firstRow.
  const bool atEnd = position == CacheSize();
  const bool dropped = cache.Insert(line, size_t(position));
  if (dropped && atEnd) {
    ++firstRow;
    topIndex = std::max(0, topIndex - 1);
  }
  return dropped;
}

wxString cReportCore::GetColumnTitle(int column) const {
  static const wchar_t* const kFixedTitles[kFixedColumns] = {L"", L"Date", L"Time", L"Type", L"No."};
  if (column < kFixedColumns) return kFixedTitles[column];
  const int type = columnType[size_t(column)];
  wxString title = FormatFixedPoint(columnChannel[size_t(column)], 0, false) + ":" +
                   (type == kMarkType ? wxString("Mark") : GetValueTypes().GetLabel(type));
  // Shows a subscript two as a plain 2.
  title.Replace(L"\u2082", "2");
  return title;
}
