/*
 * Copies a built report line into reusable export cells, and gives a cell back as text.
 */
#include "report/exportrows.h"

#include "core/tools/fixedpoint.h"
#include "core/tools/utf8text.h"

std::string cExportCells::TextOf(const cExportCell& cell) const {
  if (!cell.IsNumber()) return std::string(Text(cell));
  // With marks kept, this "~" makes MeasureRow write the cell as text, not as a number.
  std::string text = cell.approximate ? "~" : "";
  AppendFixedPointRaw(text, cell.value, cell.decimals, cell.blankAfterMinus);
  return text;
}

void cExportCells::AddText(const wxString& text) { AddText(std::string_view(ToStrictUtf8(text))); }

void cExportRows::BuildExportCells(int row, cExportCells& cells) const {
  const cExportLine line = BuildLine(row);
  cells.Clear(line.time);
  for (const wxString& cell : line.cells) cells.AddText(cell);
}
