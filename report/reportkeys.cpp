// The caret over the report's cells and the keys that move it and edit comment texts in place.
#include <algorithm>

#include "core/tools/codepage.h"
#include "data/data.h"
#include "data/sync.h"
#include "report/reportcore.h"

namespace {

// Moves the caret through the cells and edits texts, starting from HandleKey, which picks a method
// per key. These methods find the cell under caretX with ColumnAtX and the place between two
// characters with CaretPosInCell, whose k is the index of the character left of the caret, -1
// before the first and -2 to the right of a left-aligned text. They then set caretX and desiredX,
// both in content coordinates without hOffset, and mostly end in FinishMove or FinishEdit, which
// scroll and redraw as needed. Edits go both to the cached line and through SetRowText.
wxString CellText(const cReportLine& line, int column) {
  return column >= 0 && size_t(column) < line.cells.size() ? line.cells[size_t(column)] : wxString();
}

}  // namespace

// Returns the x of the character boundary nearest to x, and in k the character before it. With
// three characters of 10 pixels the middles lie at 5, 15 and 25: x 4 gives k -1 and 0, x 16 gives
// k 1 and 20, x 26 gives k 2 and 30.
int cReportCore::NearestBoundary(const wxString& text, int x, int& k) const {
  const int length = int(text.length());
  if (length == 0 || x < TextWidth(text.Left(1)) / 2) {
    k = -1;
    return 0;
  }
  if (length == 1) {
    k = 0;
    return TextWidth(text);
  }
  const int width = TextWidth(text);
  if (x > width - TextWidth(text.Right(1)) / 2) {
    k = length - 1;
    return width;
  }
  // The last character whose middle x has passed.
  auto middle = [&](int i) { return TextWidth(text.Left(size_t(i))) + TextWidth(text.Mid(size_t(i), 1)) / 2; };
  int low = 0, high = length - 2;
  while (low < high) {
    // Rounds up, because low = mid would otherwise stay put forever once high is low + 1. The last
    // character is settled above, so the search ends at length - 2.
    const int mid = (low + high + 1) / 2;
    if (middle(mid) <= x)
      low = mid;
    else
      high = mid - 1;
  }
  k = low;
  return TextWidth(text.Left(size_t(k + 1)));
}

int cReportCore::CaretPosInCell(const cReportLine& line, int column, int x, int& k) const {
  const wxString text = CellText(line, column);
  const int kind = line.GetKind();
  const bool left = (column > 4 && kind == cReportLine::k_Text) || (column == 1 && kind == cReportLine::k_TextOnly) ||
                    leftAligned[size_t(kind == cReportLine::k_Columns ? WidthIndex(column)
                                                                       : kNumberWidthIndex + std::min(column, 4))] != 0;
  if (left) {
    if (text.empty()) {
      k = -1;
      return 0;
    }
    const int width = TextWidth(text);
    // Only an x strictly beyond the text gives -2; an x exactly at its end falls through and gives
    // length - 1. Callers have to treat both as the end of the text.
    if (width < x) {
      k = -2;
      return width;
    }
    return NearestBoundary(text, x, k);
  }
  const int cellWidth = kind == cReportLine::k_Columns ? ColumnWidthAt(column) : ColumnWidthAt(std::min(column, 4));
  // g is where DrawRow starts a right-aligned text, and the caret stands 2 pixels left of a
  // boundary. The + 2 on the way in undoes the - 2 on the way out, so a placed caret keeps its
  // position: cell 60, text 30 wide and g 29 turn x 47 into 20, a boundary, and back into 47.
  const int g = cellWidth - TextWidth(text) - 1;
  if (x > g) return g + NearestBoundary(text, x - g + 2, k) - 2;
  k = -1;
  return g - 2;
}

// Returns the index of the cell at content x and its left edge in start; right of the last column
// of a column line it returns columnCount. A text line ends in prefix 5 and text 6: if the prefix
// runs from 300 to 340, x 339 is in cell 5 and x 340 in cell 6.
int cReportCore::ColumnAtX(int x, const cReportLine& line, int& start) const {
  const int numberWidth = columnWidth[kNumberWidthIndex];
  if (line.GetKind() == cReportLine::k_TextOnly) {
    start = x < numberWidth ? 0 : numberWidth;
    return x < numberWidth ? 0 : 1;
  }
  const int columns = line.GetKind() == cReportLine::k_Text ? kFixedColumns : columnCount;
  int sum = 0, column = columns;
  for (int c = 0; c < columns; ++c) {
    const int width = ColumnWidthAt(c);
    if (x < sum + width) {
      column = c;
      break;
    }
    sum += width;
  }
  start = sum;
  if (line.GetKind() == cReportLine::k_Text && column == kFixedColumns) {
    const int prefixEnd = sum + TextWidth(CellText(line, 5));
    if (x >= prefixEnd) {
      start = prefixEnd;
      return 6;
    }
  }
  return column;
}

// Also changes caretRow: it is forced into the visible rows and to at most the row count, so
// callers must read it again. Without a cached line the result is 0.
int cReportCore::CaretXForRow(int x) {
  if (visibleRows > 0) caretRow = std::clamp(caretRow, FirstVisibleRow(), FirstVisibleRow() + visibleRows - 1);
  caretRow = std::min(caretRow, GetRowCount());
  const cReportLine* line = CachedLine(caretRow);
  if (!line) return 0;
  const int numberWidth = columnWidth[kNumberWidthIndex];
  if (x <= numberWidth) x = numberWidth + 1;
  int start = 0;
  const int column = ColumnAtX(x, *line, start);
  if (line->GetKind() == cReportLine::k_Columns && column >= columnCount) {
    const int last = columnCount - 1;
    if (leftAligned[size_t(WidthIndex(last))] == 0) return totalWidth - 3;
    return totalWidth + TextWidth(CellText(*line, last)) - ColumnWidthAt(last) + 3;
  }
  int k = 0;
  return start + CaretPosInCell(*line, column, x - start, k);
}

void cReportCore::PlaceCaretAt(int slot, int contentX) {
  const int rowCount = GetRowCount();
  int row = FirstVisibleRow() + std::max(0, slot);
  const int oldRow = caretRow, oldX = caretX;
  int x = 0;
  if (row >= rowCount) {
    row = rowCount;
  } else {
    // CaretXForRow works on caretRow, so the row has to be set before the call and read back after
    // it.
    caretRow = row;
    x = CaretXForRow(contentX);
    row = caretRow;
  }
  caretRow = row;
  if (row == oldRow && x == oldX) return;
  caretX = desiredX = x;
  MoveCaret(x - hOffset, CaretY() + 1);
}

// Scrolls until the caret is in view and returns whether anything moved; the caller then has to
// redraw. Sideways it leaves 50 pixels of margin: caretX 650 in a canvas 600 wide moves hOffset
// from 0 to 100, if the scroll range allows.
bool cReportCore::EnsureCaretVisible() {
  bool scrolled = false;
  const int width = CanvasWidth();
  const int oldOffset = hOffset;
  if (caretX <= hOffset) {
    hOffset = std::max(0, caretX - 50);
  } else if (caretX >= hOffset + width) {
    const cReportScroll bar = HorizontalScroll();
    hOffset = std::max(0, std::min(caretX + 50 - width, bar.range - bar.thumb));
  }
  if (hOffset != oldOffset) {
    scrolled = true;
    SetScrollBars(false, true, true);
    RefreshHeader();
  }
  caretRow = std::max(0, caretRow);
  const int rowCount = GetRowCount();
  if (caretRow < FirstVisibleRow()) {
    while (caretRow < firstRow && firstRow > 0)
      if (!DoAddLine(false) && CacheSize() == 0) break;
    topIndex = std::max(0, caretRow - firstRow);
    scrolled = true;
  } else if (visibleRows > 0 && caretRow > FirstVisibleRow() + visibleRows - 1) {
    const int row = std::min(caretRow, rowCount);
    // Moves the view down by as many rows as the caret lies below it: first visible row 10, 20
    // visible rows and caret row 32 give 3. The cache is then filled to the new lower edge.
    topIndex += row - (FirstVisibleRow() + visibleRows - 1);
    while (firstRow + CacheSize() < std::min(rowCount, FirstVisibleRow() + visibleRows))
      if (!DoAddLine(true) && CacheSize() == 0) break;
    scrolled = true;
  }
  if (scrolled) SetScrollBars(true, false, true);
  return scrolled;
}

void cReportCore::FinishMove() {
  if (EnsureCaretVisible())
    RedrawAll(true);
  else
    MoveCaret(caretX - hOffset, CaretY() + 2);
}

// The line must be the one at caretRow and have an editable cell. The caret is set before
// EnsureCaretVisible, which scrolls to the new position.
void cReportCore::FinishEdit(cReportLine& line, const wxString& text, int newX) {
  line.cells[size_t(line.EditableCell())] = text;
  SetRowText(caretRow, text);
  caretX = desiredX = newX;
  if (EnsureCaretVisible()) {
    RedrawAll(true);
    return;
  }
  if (CachedLine(caretRow)) RedrawLine(caretRow - firstRow);
  MoveCaret(caretX - hOffset, CaretY() + 2);
}

int cReportCore::CaretInEditableCell(const cReportLine& line, int& start) const {
  const int editable = line.EditableCell();
  if (editable < 0) return -1;
  return ColumnAtX(caretX, line, start) == editable ? editable : -1;
}

// The first EnsureCaretVisible brings the new row into view, so that CaretXForRow finds its line
// and does not push caretRow back; the second follows the new x sideways. desiredX stays as it is,
// so passing a short row does not lose the column.
bool cReportCore::StepCaretRow(int step) {
  caretRow += step;
  const bool first = EnsureCaretVisible();
  caretX = caretRow < GetRowCount() ? CaretXForRow(desiredX) : 0;
  const bool second = EnsureCaretVisible();
  if (first || second)
    RedrawAll(true);
  else
    MoveCaret(caretX - hOffset, CaretY() + 2);
  return false;
}

void cReportCore::KeyPage(bool down) {
  const int rowCount = GetRowCount();
  if (down) {
    const int page = std::min(VerticalScroll().thumb, rowCount - FirstVisibleRow() + 2);
    // Cached rows below the view, counted before topIndex moves. With 100 cached rows, topIndex 60
    // and 30 visible there are 10, so a page of 30 loads 20 more.
    const int below = std::max(0, CacheSize() - topIndex - visibleRows);
    if (page <= 0) return;
    caretRow += page;
    topIndex += page;
    for (int n = std::max(0, page - below); n > 0 && firstRow + CacheSize() < rowCount; --n)
      if (!DoAddLine(true) && CacheSize() == 0) break;
  } else {
    int page = std::min(VerticalScroll().thumb, FirstVisibleRow());
    caretRow -= page;
    while (page > 0) {
      if (topIndex > 0) {
        --topIndex;
        --page;
        continue;
      }
      for (; page > 0 && firstRow > 0; --page)
        if (!DoAddLine(false) && CacheSize() == 0) break;
      break;
    }
  }
  caretRow = std::clamp(caretRow, 0, rowCount);
  caretX = CaretXForRow(desiredX);
  SetScrollBars(true, false, true);
  EnsureCaretVisible();
  RedrawAll(true);
}

void cReportCore::KeyLeft(cReportLine& line) {
  int start = 0, k = 0;
  const int column = ColumnAtX(caretX, line, start);
  if (column == columnCount && line.GetKind() != cReportLine::k_Text) return;
  const wxString text = CellText(line, column);
  const int x = CaretPosInCell(line, column, caretX - start, k);
  if (k >= 0) {
    caretX = start + x - TextWidth(text.Mid(size_t(k), 1));
  } else if (k == -2) {
    caretX = start + x - TextWidth(text.Right(1));
  } else if (column > 1) {
    // At the start of cell 6 the caret stays there and does not enter the prefix.
    if (line.GetKind() == cReportLine::k_Text && column == 6) {
      caretX = start;
    } else {
      const int previousWidth = ColumnWidthAt(column - 1);
      caretX = start - previousWidth + CaretPosInCell(line, column - 1, previousWidth - 1, k);
    }
  }
  desiredX = caretX;
  FinishMove();
}

void cReportCore::KeyRight(cReportLine& line) {
  int start = 0, k = 0;
  const int kind = line.GetKind();
  const int column = ColumnAtX(caretX, line, start);
  if (column == columnCount && !(kind == cReportLine::k_Text && column > 4)) return;
  const wxString text = CellText(line, column);
  const int length = int(text.length());
  const int x = CaretPosInCell(line, column, caretX - start, k);
  if (k == -1 && length > 0) {
    caretX = start + x + TextWidth(text.Left(1));
  } else if (k >= 0 && k < length - 1) {
    caretX = start + x + TextWidth(text.Mid(size_t(k + 1), 1));
  } else {
    const int last = kind == cReportLine::k_Text ? 6 : kind == cReportLine::k_TextOnly ? 1 : columnCount - 1;
    if (column >= last) return FinishMove();
    int next = 0, nextColumn = column + 1;
    // Cell 6 starts after the prefix's text, not after a column width.
    if (kind == cReportLine::k_Text && column == 5)
      next = start + TextWidth(text);
    else
      next = start + (kind == cReportLine::k_TextOnly ? columnWidth[kNumberWidthIndex] : ColumnWidthAt(column));
    caretX = next + CaretPosInCell(line, nextColumn, 1, k);
  }
  desiredX = caretX;
  FinishMove();
}

// Removes the character right of the caret, which stays where it is: "abc" with k 0 becomes "ac".
// At the end of the text nothing happens, and the row below is not joined.
void cReportCore::KeyDelete(cReportLine& line) {
  int start = 0, k = 0;
  const int column = CaretInEditableCell(line, start);
  if (column < 0) return;
  wxString text = CellText(line, column);
  if (text.empty()) return;
  CaretPosInCell(line, column, caretX - start, k);
  if (k == -1)
    text.erase(0, 1);
  else if (k >= 0 && k < int(text.length()) - 1)
    text.erase(size_t(k + 1), 1);
  else
    return;
  desiredX = caretX;
  line.cells[size_t(column)] = text;
  SetRowText(caretRow, text);
  RedrawLine(caretRow - firstRow);
}

bool cReportCore::KeyBackspace(cReportLine* line) {
  if (!line || line->EditableCell() < 0) return false;
  int start = 0, k = 0;
  const int column = CaretInEditableCell(*line, start);
  if (column < 0) return false;
  wxString text = CellText(*line, column);
  const bool textOnly = line->GetKind() == cReportLine::k_TextOnly;
  if (text.empty()) {
    if (!textOnly) return false;
    if (caretRow > 0) {
      --caretRow;
      caretX = desiredX = EndOfRowX();
      RemoveRow(caretRow + 1);
    }
    return true;
  }
  CaretPosInCell(*line, column, caretX - start, k);
  const int length = int(text.length());
  if (k == -2 || k == length - 1) {
    text.RemoveLast();
    FinishEdit(*line, text, start + TextWidth(text));
    return false;
  }
  if (k >= 0) {
    text.erase(size_t(k), 1);
    // The caret lands where the removed character began: "abcd" with k 1 becomes "acd", with the
    // caret after "a".
    FinishEdit(*line, text, start + TextWidth(text.Left(size_t(k))));
    return false;
  }
  if (!textOnly) return false;
  // Before the first character of a comment: it joins the line above.
  if (caretRow == firstRow && firstRow > 0) DoAddLine(false);
  cReportLine* above = caretRow > 0 ? CachedLine(caretRow - 1) : nullptr;
  if (!above || above->GetKind() == cReportLine::k_Columns) return false;
  const int aboveCell = above->EditableCell();
  const wxString joined = above->cells[size_t(aboveCell)] + text;
  if (above->IsDeviceLine() && joined.length() > cReportTextLine::kDeviceTextLimit) {
    Beep();
    return false;
  }
  // Taken before the cell receives the joined text, so it marks the seam, the end of the old text
  // above.
  const int joinX = above->GetKind() == cReportLine::k_Text
                        ? fixedWidth + TextWidth(above->cells[5]) + TextWidth(above->cells[6])
                        : columnWidth[kNumberWidthIndex] + TextWidth(above->cells[1]);
  above->cells[size_t(aboveCell)] = joined;
  SetRowText(caretRow - 1, joined);
  caretX = desiredX = joinX;
  --caretRow;
  RemoveRow(caretRow + 1);
  return false;
}

// Splits the text at the caret and adds the rest as a comment after this row: "hello world" with k
// 4 leaves "hello" and passes on " world". A device line, or a caret outside the editable cell,
// stays whole and an empty comment is added.
bool cReportCore::KeyReturn() {
  const int rowCount = GetRowCount();
  if (rowCount == 0 || caretRow < 0 || caretRow >= rowCount) return true;
  cReportLine* line = CachedLine(caretRow);
  if (!line) return false;
  wxString rest;
  int start = 0;
  const int column = line->IsDeviceLine() ? -1 : CaretInEditableCell(*line, start);
  if (column >= 0) {
    wxString text = CellText(*line, column);
    int k = 0;
    CaretPosInCell(*line, column, caretX - start, k);
    bool changed = false;
    if (k == -1 && !text.empty()) {
      rest = text;
      text.clear();
      changed = true;
    } else if (k >= 0 && k < int(text.length()) - 1) {
      rest = text.Mid(size_t(k + 1));
      text = text.Left(size_t(k + 1));
      changed = true;
    }
    if (changed) {
      line->cells[size_t(column)] = text;
      SetRowText(caretRow, text);
    }
  }
  AddComment(caretRow, rest);
  caretX = desiredX = columnWidth[kNumberWidthIndex] + 1;
  ++caretRow;
  // Shifts the first row just enough to keep the caret's row above the lower edge: first visible
  // row 10, 20 visible rows and caret row 29 give 11, while caret row 28 leaves 10.
  Rebuild(FirstVisibleRow() + std::max(0, caretRow - FirstVisibleRow() - visibleRows + 2));
  RedrawAll(true);
  return false;
}

bool cReportCore::KeyCharacter(int keyCode) {
  const wxString character(keyCode < 128 ? wchar_t(keyCode) : CodePageChar(uint8_t(keyCode)));
  const int numberWidth = columnWidth[kNumberWidthIndex];
  // Below the last row there is no line to edit, so the character becomes a new comment, posted as
  // a command, and the caret is set to stand behind it.
  if (caretRow >= GetRowCount()) {
    auto comment = std::make_unique<cSync>(data.Now(), kSyncUserComment, wxString(), character);
    caretX = desiredX = numberWidth + TextWidth(character) + 1;
    Post(std::make_unique<cDataDeliveryCommand>(std::move(comment)));
    return true;
  }
  cReportLine* line = CachedLine(caretRow);
  int start = 0;
  const int column = line ? CaretInEditableCell(*line, start) : -1;
  if (column < 0) return true;
  wxString text = CellText(*line, column);
  if (line->IsDeviceLine() && text.length() >= cReportTextLine::kDeviceTextLimit) {
    Beep();
    return true;
  }
  int k = 0;
  CaretPosInCell(*line, column, caretX - start, k);
  size_t at = 0;
  if (text.empty() || k == -1)
    at = 0;
  else if (k == -2 || k == int(text.length()) - 1)
    at = text.length();
  else
    at = size_t(k + 1);
  text.insert(at, character);
  line->cells[size_t(column)] = text;
  // Needs the new text already in the cell, since it is given nothing but the line.
  WidenForText(*line);
  FinishEdit(*line, text, start + TextWidth(text.Left(at + 1)));
  return true;
}

// Returns true when the key is to go no further. Many handled keys still return false, so the
// result does not tell whether anything changed.
bool cReportCore::HandleKey(int keyCode, bool shift, bool ctrl, bool alt) {
  (void)shift;
  if (alt) return false;
  const int rowCount = GetRowCount();
  switch (keyCode) {
    case key_Down: return CachedLine(caretRow) ? StepCaretRow(1) : false;
    case key_Up: return caretRow > 0 ? StepCaretRow(-1) : false;
    case key_PageDown: KeyPage(true); return false;
    case key_PageUp: KeyPage(false); return false;
    case key_Home:
      if (ctrl) {
        ScrollTo(0, true);
      } else {
        // desiredX stays 0 while caretX takes the place found in this row, so Up and Down after
        // Home aim at the start of the next row too.
        desiredX = 0;
        caretX = CaretXForRow(0);
        FinishMove();
      }
      return false;
    case key_End:
      if (ctrl) {
        ScrollTo(rowCount, true);
      } else {
        caretX = desiredX = EndOfRowX();
        FinishMove();
      }
      return false;
    case key_Left:
      if (cReportLine* line = CachedLine(caretRow)) KeyLeft(*line);
      return false;
    case key_Right:
      if (cReportLine* line = CachedLine(caretRow)) KeyRight(*line);
      return false;
    case key_Delete:
      if (cReportLine* line = CachedLine(caretRow)) KeyDelete(*line);
      return false;
    case key_Back: return KeyBackspace(CachedLine(caretRow));
    case key_Return: return KeyReturn();
    default: break;
  }
  if (keyCode >= 32 && keyCode <= 254 && keyCode != key_Delete) return KeyCharacter(keyCode);
  return false;
}
