// The line cache over the report rows: filling, scrolling and patching it for single-row changes.
#include <algorithm>

#include "data/data.h"
#include "report/reportcore.h"

// Keeps a sliding window of built report lines in step with the rows: cache element 0 stands for
// row firstRow, the cached rows are consecutive, and firstRow + topIndex is the row at the top of
// the canvas. Rebuild and FillFrom empty the window and load it again, ScrollTo extends it at
// either end, and the two row handlers patch it after a change to a single row. A patch must move
// firstRow, topIndex and the stored row numbers together, or the view shows the wrong rows.
void cReportCore::Reset() {
  cache.Clear();
  firstRow = topIndex = hOffset = caretX = desiredX = caretRow = 0;
  selectionFirst = selectionLast = 0;
  hasSelection = false;
  ResetColumns();
}

cReportLine* cReportCore::CachedLine(int row) const {
  const int position = row - firstRow;
  if (position < 0 || position >= CacheSize()) return nullptr;
  return cache.At(size_t(position));
}

void cReportCore::EnsureCacheCapacity() {
  // The cache holds the visible lines, one below them and as many again above, so that a tall canvas
  // never drops the lines it shows.
  cache.Reserve(std::max(kMinCacheSlots, size_t(2 * std::max(0, visibleRows) + 2)));
}

// Each line keeps its row number as text in cell 0, so cached lines go stale when a row before
// them comes or goes.
void cReportCore::Renumber(int fromRow) {
  for (int row = std::max(fromRow, firstRow); row < firstRow + CacheSize(); ++row)
    if (cReportLine* line = cache.At(size_t(row - firstRow))) line->cells[0] = ReportRowNumber(row);
}

// The range is two above the row count, so with 100 rows and 20 visible the last position is 102 -
// 20 = 82, the limit that ScrollTo applies too.
cReportScroll cReportCore::VerticalScroll() const {
  return {firstRow + topIndex, visibleRows, GetRowCount() + 2, visibleRows - 1};
}

cReportScroll cReportCore::HorizontalScroll() const {
  return {hOffset, viewWidth, std::max(viewWidth, ContentWidth() + 50), viewWidth - 60};
}

void cReportCore::RedrawAll(bool placeCaret) {
  visibleRows = CanvasHeight() / rowHeight + 1;
  EnsureCacheCapacity();
  if (placeCaret) {
    caretX = CaretXForRow(desiredX);
    MoveCaret(caretX - hOffset, CaretY() + 2);
  }
  DrawAll(placeCaret);
}

void cReportCore::FillFrom(int row) {
  cache.Clear();
  topIndex = 0;
  firstRow = std::max(0, row);
  const int rowCount = GetRowCount();
  for (int r = firstRow; r <= firstRow + visibleRows && r < rowCount; ++r)
    if (!DoAddLine(true) && CacheSize() != r - firstRow + 1) break;
}

void cReportCore::Rebuild(int start) {
  totalWidth = textOverflow = 0;
  if (visibleRows == 0) visibleRows = CanvasHeight() / rowHeight + 1;
  EnsureCacheCapacity();
  cache.Clear();
  const int rowCount = GetRowCount();
  firstRow = rowCount + 1 > visibleRows ? std::max(0, std::min(start, rowCount - visibleRows + 1)) : 0;
  topIndex = 0;
  ResetColumns();
  RebuildColumns();
  if (start != 0) {
    // Near the end the start is pulled back to the last scroll position: with 100 rows, 20 visible
    // and start 95 the cache fills from 82.
    FillFrom(start + visibleRows > rowCount ? std::max(0, rowCount - visibleRows + 2) : start);
  } else {
    for (int n = std::min(visibleRows, rowCount); n > 0; --n)
      if (!DoAddLine(true) && CacheSize() == 0) break;
  }
  caretRow = std::min(caretRow, rowCount);
  if (caretX > ContentWidth()) caretX = desiredX = ContentWidth();
  hOffset = std::max(0, std::min(hOffset, ContentWidth() + 50 - viewWidth));
  SetScrollBars(true, true, true);
}

void cReportCore::ScrollTo(int row, bool placeCaret) {
  const int rowCount = GetRowCount();
  row = std::min(row, rowCount + 2 - visibleRows);
  const int delta = row - FirstVisibleRow();
  if (delta > 0) {
    if (row >= firstRow + CacheSize()) {
      FillFrom(row);
    } else {
      const int oldTop = topIndex;
      topIndex += delta;
      // Cached lines below the old view need no building: with delta 3, 25 cached, oldTop 4 and 20
      // visible, one is spare and two are added.
      int lines = delta - std::max(0, CacheSize() - oldTop - visibleRows);
      for (; lines > 0 && firstRow + CacheSize() < rowCount; --lines) DoAddLine(true);
    }
  } else if (delta < 0) {
    if (row + visibleRows <= firstRow) {
      FillFrom(row);
    } else if (-delta <= topIndex) {
      topIndex += delta;
    } else {
      const int oldTop = topIndex;
      topIndex = 0;
      for (int lines = -delta - oldTop; lines > 0 && firstRow > 0; --lines) DoAddLine(false);
    }
  }
  SetScrollBars(true, false, true);
  RedrawAll(placeCaret);
}

void cReportCore::Resized() {
  viewWidth = CanvasWidth();
  if (visibleRows != 0) {
    visibleRows = CanvasHeight() / rowHeight + 1;
    EnsureCacheCapacity();
    while (CacheSize() - topIndex < visibleRows + 1 && firstRow + CacheSize() < GetRowCount())
      if (!DoAddLine(true) && CacheSize() == 0) break;
  }
  SetScrollBars(true, true, false);
  RequestUpdate();
}

void cReportCore::RefreshRow(int row) {
  cReportLine* line = CachedLine(row);
  if (!line) return;
  const cRecord& entry = *FirstRecordOfRow(row);
  const int position = row - firstRow;
  if (line->GetKind() == cReportLine::k_Columns) {
    line->cells[3] = Row(row).tag;
    // The old values go first, since FillValueCells writes only the cells that a measure of the
    // row reaches.
    std::fill(line->cells.begin() + kFixedColumns, line->cells.end(), wxString("-"));
    FillValueCells(*line, row);
    RedrawLine(position);
  } else if (entry.GetTypeCode() < 13) {
    if (auto* text = dynamic_cast<cReportTextLine*>(line)) {
      text->ReadTexts(entry);
    } else {
      const auto* sync = dynamic_cast<const cSync*>(&entry);
      line->cells[1] = sync ? sync->GetText() : wxString();
    }
    RedrawLine(position);
  } else {
    // Rebuild clears the cache, so line must not be used after this call.
    Rebuild(FirstVisibleRow());
  }
}

void cReportCore::OnRowRemoved(int row) {
  // Unsigned, so that row -1 falls into the last case and changes nothing.
  const unsigned r = unsigned(row);
  const unsigned first = unsigned(firstRow);
  const unsigned size = unsigned(CacheSize());
  if (r < first) {
    --firstRow;
    Renumber(firstRow);
    RepaintNumberColumn();
  } else if (r < first + unsigned(topIndex) && r < first + size) {
    const int k = row - firstRow;
    cache.RemoveFirst(size_t(k + 1));
    firstRow = row;
    topIndex -= k + 1;
    Renumber(firstRow);
    RepaintNumberColumn();
  } else if (r <= first + unsigned(topIndex + visibleRows)) {
    cache.RemoveAt(size_t(row - firstRow));
    Renumber(row);
    if (firstRow + CacheSize() < GetRowCount()) DoAddLine(true);
    RedrawAll(true);
  } else if (r < first + size) {
    cache.RemoveLast(size_t(firstRow + CacheSize() - row));
  }
  SetScrollBars(true, false, true);
}

void cReportCore::OnRowChanged(int row, bool isNew) {
  const int rowCount = GetRowCount();
  // A notice marked new for a multi-entry row is handled as a change: the line is refreshed or
  // dropped, and no row number moves.
  if (!isNew || IsMultiEntryRow(row)) {
    if (row < firstRow) {
    } else if (topIndex != 0 && row < FirstVisibleRow()) {
      const int n = row - firstRow + 1;
      cache.RemoveFirst(size_t(n));
      topIndex -= n;
      firstRow = row + 1;
    } else if (row <= FirstVisibleRow() + visibleRows) {
      RefreshRow(row);
    } else if (CacheSize() > topIndex + visibleRows && row < firstRow + CacheSize()) {
      cache.RemoveLast(size_t(firstRow + CacheSize() - row));
    }
  } else if (row >= 0 && row < rowCount) {
    bool added = false;
    if (FirstVisibleRow() + visibleRows >= rowCount && row == rowCount - 1) {
      if (FirstVisibleRow() != 0) ++topIndex;
      DoAddLine(true);
      added = true;
    } else if (row == 0) {
      if (firstRow == 0 && topIndex == 0) {
        // The old row 0 is now row 1, and DoAddLine(false) builds the row before firstRow, which
        // is then the new row 0.
        firstRow = 1;
        DoAddLine(false);
        added = true;
      } else {
        ++firstRow;
      }
    } else if (row <= firstRow) {
      ++firstRow;
    } else if (row <= FirstVisibleRow() && topIndex != 0) {
      const int n = row - firstRow;
      cache.RemoveFirst(size_t(n));
      topIndex -= n;
      firstRow = row + 1;
    } else if (row < FirstVisibleRow() + visibleRows) {
      InsertLine(row);
      added = true;
    } else if (CacheSize() > topIndex + visibleRows && row < firstRow + CacheSize()) {
      cache.RemoveLast(size_t(firstRow + CacheSize() - row));
    }
    Renumber(std::max(row + 1, firstRow));
    if (row < firstRow + visibleRows && !added) RepaintNumberColumn();
  }
  SetScrollBars(true, false, true);
  // PullSelection can rebuild the cache, so the redraw has to follow it.
  PullSelection();
  RedrawAll(true);
}
