/*
 * Holds the newest lines in a queue and paints them all afresh after each change. AddLine and
 * Clear alter the queue and then call ClearBuffer, which draws from it.
 */
#include "engine/editor/console.h"

#include <algorithm>

cConsole::cConsole(wxWindow* parent, int visibleLines)
    : cGraphicPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxSUNKEN_BORDER),
      visibleLines(std::max(visibleLines, 1)) {
  SetClientSize(GetClientSize().x, this->visibleLines * RowHeight());
  SetMinSize(GetSize());
}

int cConsole::RowHeight() { return buffer.GetTextExtent("X").y; }

void cConsole::AddLine(const wxString& text, uint8_t kind) {
  lines.push_back({text, kind});
  if (lines.size() > static_cast<size_t>(visibleLines)) lines.pop_front();
  ClearBuffer();
}

void cConsole::Clear() {
  lines.clear();
  ClearBuffer();
}

void cConsole::ClearBuffer() {
  cGraphicPanel::ClearBuffer();
  const int h = RowHeight();
  // Drawing runs upward from the bottom row: with 5 rows of 16 pixels the newest line is at y = 64
  // and the one before it at 48.
  int y = h * (visibleLines - 1);
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    buffer.SetTextForeground(line->kind != kOrdinary ? wxColour(150, 0, 0) : wxColour(0, 0, 0));
    buffer.DrawText(line->text, 0, y);
    y -= h;
  }
  Refresh(true);
}
