// The output strip under a batch page's editor: printed text, errors and warnings as plain lines, the newest
// on the bottom row, error lines in dark red. It takes no input and has no scroll bar; only its rows are ever
// seen, so it keeps just the lines that fill them.
#pragma once
#include <cstdint>
#include <deque>
#include <wx/string.h>

#include "ui/widgets/graphicpanel.h"

class cConsole : public cGraphicPanel {
 public:
  // kind 0 is an ordinary line, any other an error line.
  static constexpr uint8_t kOrdinary = 0;
  static constexpr uint8_t kError = 1;

  cConsole(wxWindow* parent, int visibleLines);

  struct cLine {
    wxString text;
    uint8_t kind;
  };

  void AddLine(const wxString& text, uint8_t kind);
  void Clear();
  // Draws the rows into the back buffer and asks for a repaint; the base calls it on every resize too.
  void ClearBuffer() override;
  // The lines on the rows, the newest last.
  const std::deque<cLine>& Lines() const { return lines; }

 private:
  int RowHeight();

  std::deque<cLine> lines;  // the newest last, at most visibleLines
  int visibleLines;
};
