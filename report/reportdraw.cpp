// Drawing the report into its back buffer, the canvas that shows it and takes mouse and keys, and the
// header strip.
#include <wx/caret.h>
#include <wx/dcclient.h>

#include "core/tools/codepage.h"
#include "report/report.h"

namespace {

// Paints report rows through the memory DC measure into the bitmap backBuffer; the canvas's paint
// handler then copies that bitmap to the window. DrawAll repaints the visible rows, DrawLine a
// single one and RepaintNumberColumn the leftmost column, and all three place a row by its
// distance from topIndex. The header strip is drawn straight to its own window with the same
// hOffset, so both scroll together. The canvas turns mouse positions into row slots and content x,
// and keys into codes, and passes them to the report.
const wxColour kSelectedRow(150, 150, 255);
const wxColour kFixedCell(255, 255, 195);

}  // namespace

// --- Back buffer ----------------------------------------------------------------------------------------

bool cReport::IsSelected(int row) const {
  // Both ends count as selected and may stand in either order, since a drag can run upwards: with
  // selectionFirst 9 and selectionLast 4, rows 4 to 9 are selected.
  return hasSelection && row >= std::min(selectionFirst, selectionLast) && row <= std::max(selectionFirst, selectionLast);
}

void cReport::DrawAll(bool placeCaret) {
  const wxSize size = canvas->GetClientSize();
  // One bitmap while the canvas keeps its size.
  if (!backBuffer.IsOk() || backBuffer.GetSize() != size) {
    // The DC keeps the bitmap selected between draws, so the old one is taken out before it is
    // replaced. The new one measures at least 1 by 1 pixel, because a bitmap of zero size is
    // invalid.
    measure.SelectObject(wxNullBitmap);
    backBuffer = wxBitmap(std::max(1, size.x), std::max(1, size.y));
    measure.SelectObject(backBuffer);
  }
  measure.SetBackground(*wxWHITE_BRUSH);
  measure.Clear();
  // y runs up to and including the height, so a row cut off by the lower edge is drawn too: height
  // 100 and rowHeight 16 give seven rows, y 0 to 96. Clear has just whitened the bitmap, hence no
  // erasing per row.
  for (int y = 0, p = topIndex; y <= size.y; y += rowHeight, ++p)
    if (p < CacheSize()) DrawRow(p, false);
  headline->Refresh();
  if (placeCaret && canvas->GetCaret()) canvas->GetCaret()->Show();
  canvas->Refresh(false);
}

// position counts from the start of the cache, not of the report; a caller holding a report row
// subtracts firstRow. Positions outside the cache are ignored.
void cReport::DrawLine(int position) {
  if (position < 0 || position >= CacheSize()) return;
  DrawRow(position, true);
  canvas->Refresh(false);
}

void cReport::DrawRow(int position, bool erase) {
  const wxSize size = backBuffer.GetSize();
  const int y = (position - topIndex) * rowHeight;
  const bool selected = IsSelected(firstRow + position);
  const bool top = position == topIndex;
  wxDC& dc = measure;
  dc.SetPen(*wxTRANSPARENT_PEN);
  if (selected) {
    dc.SetBrush(wxBrush(kSelectedRow));
    // The top row fills from y, the others from y + 1, and both end at y + rowHeight: with
    // rowHeight 16 the top row covers 0 to 16, the third one 33 to 48.
    dc.DrawRectangle(0, top ? y : y + 1, size.x, rowHeight + (top ? 1 : 0));
  } else if (erase) {
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(1, y + 1, size.x - 2, rowHeight - 1);
  }
  dc.SetPen(*wxBLACK_PEN);
  const cReportLine* line = LineAt(position);
  if (!line) return;
  dc.SetTextForeground(*wxBLACK);
  const int kind = line->GetKind();
  // The loop draws all cells of a column line, the five fixed ones of a text line and just the
  // number for other kinds. Free text follows after the loop, from the x where it ended.
  const size_t normalCells = kind == cReportLine::k_Columns ? line->cells.size() : kind == cReportLine::k_Text ? 5 : 1;
  int x = 0;
  for (size_t c = 0; c < normalCells; ++c) {
    const int index = kind == cReportLine::k_Columns && c > 4 ? columnType[c] : kNumberWidthIndex + int(c);
    const int width = columnWidth[size_t(index)];
    // Window x of the cell's right edge. With x 80, width 60 and hOffset 100 it is 40, so the
    // cell's right part shows; at 0 or less the cell is skipped, though x still advances.
    const int right = x + width - hOffset;
    if (right > 0) {
      dc.DrawLine(right, y, right, y + rowHeight);
      dc.SetClippingRegion(x - hOffset, y + 1, width, rowHeight - 1);
      if (c == 0) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(*wxGREY_BRUSH);
        dc.DrawRectangle(x - hOffset, y + 1, width, rowHeight - 1);
        dc.SetPen(*wxBLACK_PEN);
        if (hOffset == 0) dc.DrawLine(0, y, 0, y + rowHeight);
      } else if (c <= 4 && !selected) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(kFixedCell));
        dc.DrawRectangle(x - hOffset + 1, y + 1, width - 1, rowHeight - 1);
        dc.SetPen(*wxBLACK_PEN);
      }
      const wxString& text = line->cells[c];
      if (leftAligned[size_t(index)])
        dc.DrawText(text, x + 3 - hOffset, y + 1);
      else
        dc.DrawText(text, right - 1 - TextWidth(text), y + 1);
      dc.DestroyClippingRegion();
    }
    x += width;
  }
  if (kind == cReportLine::k_Text) {
    if (!line->cells[5].empty() && !selected) {
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.SetBrush(wxBrush(kFixedCell));
      dc.DrawRectangle(x - hOffset + 1, y + 1, TextWidth(line->cells[5]) - 1, rowHeight - 1);
      dc.SetPen(*wxBLACK_PEN);
    }
    // Both parts go out as one string, so cell 6 begins where cell 5 ends; ColumnAtX counts on
    // that when it looks for the caret's cell.
    dc.DrawText(line->cells[5] + line->cells[6], x - hOffset + 1, y + 1);
  } else if (kind == cReportLine::k_TextOnly) {
    dc.DrawText(line->cells[1], x - hOffset + 1, y + 1);
  }
  const int end = kind == cReportLine::k_Columns ? std::min(totalWidth - hOffset, size.x)
                  : kind == cReportLine::k_Text  ? fixedWidth - hOffset
                                                 : columnWidth[kNumberWidthIndex];
  if (end > 0) {
    dc.DrawLine(0, y, end, y);
    dc.DrawLine(0, y + rowHeight, end, y + rowHeight);
  }
  if (kind == cReportLine::k_Columns && totalWidth - hOffset <= size.x)
    dc.DrawLine(totalWidth - hOffset, y, totalWidth - hOffset, y + rowHeight);
}

// Changes just the bitmap and requests no repaint itself, so the caller has to see to the canvas
// refresh.
void cReport::RepaintNumberColumn() {
  const int w = columnWidth[kNumberWidthIndex] - hOffset;
  if (w <= 0) return;
  const int h = backBuffer.GetHeight();
  wxDC& dc = measure;
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(*wxGREY_BRUSH);
  dc.DrawRectangle(0, 0, w - 1, h - 1);
  dc.SetPen(*wxBLACK_PEN);
  for (int p = topIndex; p < CacheSize(); ++p) {
    const int y = (p - topIndex) * rowHeight;
    if (y > h) break;
    if (const cReportLine* line = LineAt(p)) {
      dc.SetClippingRegion(0, y + 1, w - 1, rowHeight - 1);
      dc.DrawText(line->cells[0], w - 1 - TextWidth(line->cells[0]), y + 1);
      dc.DestroyClippingRegion();
    }
    dc.DrawLine(0, y, w, y);
    dc.DrawLine(0, y + rowHeight, w, y + rowHeight);
    dc.DrawLine(w, y, w, y + rowHeight);
  }
  if (hOffset == 0) dc.DrawLine(0, 0, 0, h);
}

void cReport::RefreshHeader() { headline->Refresh(); }

void cReport::MoveCaret(int x, int y) {
  if (wxCaret* caret = canvas->GetCaret()) caret->Move(x, y);
}

void cReport::PaintHeader(wxDC& dc) {
  const wxSize size = headline->GetClientSize();
  dc.SetBrush(*wxLIGHT_GREY_BRUSH);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(0, 0, size.x, size.y);
  dc.SetPen(*wxBLACK_PEN);
  dc.SetFont(wxFont(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
  int x = -hOffset;
  for (int c = 0; c < columnCount; ++c) {
    const int width = ColumnWidthAt(c);
    const int index = c < kFixedColumns ? kNumberWidthIndex + c : columnType[size_t(c)];
    dc.DrawLine(x + width, 0, x + width, rowHeight);
    dc.SetClippingRegion(x, 0, width - 1, 100);
    const wxString title = GetColumnTitle(c);
    if (leftAligned[size_t(index)])
      dc.DrawText(title, x + 2, 1);
    else
      dc.DrawText(title, x + width - 1 - dc.GetTextExtent(title).x, 1);
    dc.DestroyClippingRegion();
    x += width;
  }
}

// --- Header strip -----------------------------------------------------------------------------------------

cHeadlinePanel::cHeadlinePanel(wxWindow* parent, cReport& report, int height)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(100, height)), report(report) {
  Bind(wxEVT_PAINT, &cHeadlinePanel::OnPaint, this);
}

void cHeadlinePanel::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  report.PaintHeader(dc);
}

// --- Canvas -------------------------------------------------------------------------------------------------

cReportCanvas::cReportCanvas(wxWindow* parent, cReport& report, int caretHeight)
    : wxPanel(parent, cReport::id_Canvas, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, "panel"), report(report) {
  SetBackgroundColour(*wxWHITE);
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  auto* caret = new wxCaret(this, 2, caretHeight);
  SetCaret(caret);
  caret->Move(0, 1);
  Bind(wxEVT_PAINT, &cReportCanvas::OnPaint, this);
  Bind(wxEVT_CHAR, &cReportCanvas::OnChar, this);
  Bind(wxEVT_LEFT_DOWN, &cReportCanvas::OnLeftDown, this);
  Bind(wxEVT_LEFT_DCLICK, &cReportCanvas::OnLeftDouble, this);
  Bind(wxEVT_LEFT_UP, &cReportCanvas::OnLeftUp, this);
  Bind(wxEVT_MOTION, &cReportCanvas::OnMotion, this);
  Bind(wxEVT_RIGHT_DOWN, &cReportCanvas::OnRightDown, this);
  Bind(wxEVT_MOUSEWHEEL, &cReportCanvas::OnMouseWheel, this);
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent&) {
    if (GetCaret()) GetCaret()->Show();
  });
  Bind(wxEVT_KILL_FOCUS, [](wxFocusEvent&) {});
  Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent&) { SetWheelReceiver(); });
  Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) { ReleaseWheelReceiver(); });
}

// A window must not be destroyed while it holds the mouse capture, and a drag may still be under
// way.
cReportCanvas::~cReportCanvas() {
  if (HasCapture()) ReleaseMouse();
}

void cReportCanvas::OnPaint(wxPaintEvent&) {
  if (GetCaret()) GetCaret()->Hide();
  wxPaintDC dc(this);
  if (GetClientSize() != report.BackBuffer().GetSize()) report.RedrawAll(true);
  const wxSize size = report.BackBuffer().GetSize();
  dc.Blit(0, 0, size.x, size.y, &report.BufferDC(), 0, 0);
  if (GetCaret()) GetCaret()->Show();
}

void cReportCanvas::OnChar(wxKeyEvent& event) {
  int code = event.GetKeyCode();
  const wxChar character = event.GetUnicodeKey();
  // Printable characters replace the key code; keys without one, such as the arrows, keep theirs.
  // From 128 on the code page byte is used, and a character without a byte from 128 to 254 is
  // dropped.
  if (character != WXK_NONE && character >= 32 && code != WXK_DELETE) {
    uint8_t byte = 0;
    if (character < 128)
      code = int(character);
    else if (CodePageByte(wchar_t(character), byte) && byte >= 128 && byte <= 254)
      code = byte;
    else
      return;
  }
  // False lets the event travel on, and the report returns it even for keys it has acted on, such
  // as the arrows.
  if (!report.HandleKey(code, event.ShiftDown(), event.ControlDown(), event.AltDown())) event.Skip();
}

void cReportCanvas::OnLeftDown(wxMouseEvent& event) {
  CaptureMouse();
  if (event.ButtonDClick()) return;
  buttonHeld = true;
  const int slot = std::max(0, event.GetY()) / report.rowHeight;
  const int contentX = event.GetX() + report.hOffset;
  report.PlaceCaretAt(slot, contentX);
  // Takes report.caretRow instead of the slot, because PlaceCaretAt may have limited the row.
  report.StartSelection(report.caretRow, contentX);
}

void cReportCanvas::OnLeftDouble(wxMouseEvent& event) {
  const int row = report.FirstVisibleRow() + std::max(0, event.GetY()) / report.rowHeight;
  report.SelectRange(row, row);
}

void cReportCanvas::OnLeftUp(wxMouseEvent& event) {
  if (HasCapture()) ReleaseMouse();
  if (event.ButtonDClick()) return;
  SetFocus();
  buttonHeld = false;
  if (autoScrolling) report.StopAutoScroll();
  if (dragged)
    report.PlaceCaretAt(std::max(0, event.GetY()) / report.rowHeight, event.GetX() + report.hOffset);
  if (GetCaret()) GetCaret()->Show();
}

void cReportCanvas::OnMotion(wxMouseEvent& event) {
  // buttonHeld is set by a single press on this canvas, so a button pressed elsewhere, or held
  // after a double click, does not change the selection.
  if (!event.LeftIsDown() || !buttonHeld) return;
  const int y = event.GetY();
  if (y < 0) {
    if (!autoScrolling) report.StartAutoScroll(true);
    return;
  }
  if (y >= GetClientSize().y) {
    if (!autoScrolling) report.StartAutoScroll(false);
    return;
  }
  if (autoScrolling) report.StopAutoScroll();
  dragged = true;
  const int row = report.FirstVisibleRow() + y / report.rowHeight;
  report.ExtendSelectionTo(row, std::abs(event.GetX() + report.hOffset - report.caretX));
}

void cReportCanvas::OnRightDown(wxMouseEvent&) {
  if (!buttonHeld) report.ShowOptionsMenu();
}

void cReportCanvas::OnMouseWheel(wxMouseEvent& event) {
  // A delta of 0 would divide by zero, so 120 replaces it. A rotation of -120 at three lines per
  // action gives n = -3.
  const int delta = event.GetWheelDelta() ? event.GetWheelDelta() : 120;
  const int n = event.GetWheelRotation() / delta * event.GetLinesPerAction();
  report.WheelScroll(n, event.LeftIsDown());
}
