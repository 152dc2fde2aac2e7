// The HTML table that the report prints: the rows of a range with the columns the report shows.
#include "core/tools/fixedpoint.h"
#include "data/data.h"
#include "data/sync.h"
#include "report/reportcore.h"

namespace {

wxString Number(int value) { return FormatFixedPoint(value, 0, false); }

// Cell texts come from data files and users: mark-up characters print as themselves.
void AppendEscaped(wxString& html, const wxString& text) {
  for (wxUniChar c : text) {
    switch (c.GetValue()) {
      case '&': html += "&amp;"; break;
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      case '"': html += "&quot;"; break;
      case '\'': html += "&#39;"; break;
      default: html += c;
    }
  }
}

void AppendRightCell(wxString& html, const wxString& text) {
  html += "<td align='right'>";
  AppendEscaped(html, text);
  html += "</td>";
}

}  // namespace

void cReportCore::AppendHtmlLine(wxString& html, const cReportLine& line) const {
  switch (line.GetKind()) {
    case cReportLine::k_TextOnly:
      html += "<tr>";
      AppendRightCell(html, line.cells[0]);
      html += "<td colspan='" + Number(columnCount - 1) + "'>";
      AppendEscaped(html, line.cells[1]);
      html += "</td></tr>";
      break;
    case cReportLine::k_Text:
      html += "<tr>";
      for (int c = 0; c < kFixedColumns; ++c) AppendRightCell(html, line.cells[size_t(c)]);
      html += "<td colspan='" + Number(columnCount - kFixedColumns) + "'>";
      AppendEscaped(html, line.cells[5] + " " + line.cells[6]);
      html += "</td></tr>";
      break;
    default:
      html += "<tr>";
      for (int c = 0; c < columnCount; ++c)
        AppendRightCell(html, size_t(c) < line.cells.size() ? line.cells[size_t(c)] : wxString());
      html += "</tr>";
  }
}

wxString cReportCore::GetHtmlTable(int first, int end) const {
  wxString html = "<html><body><table border='1' cellspacing='0'><tr>";
  for (int c = 0; c < columnCount; ++c) {
    html += "<th>";
    AppendEscaped(html, GetColumnTitle(c));
    html += "</th>";
  }
  html += "</tr>";
  for (int row = std::max(0, first); row < end && row < GetRowCount(); ++row) {
    if (const cReportLine* line = CachedLine(row)) {
      AppendHtmlLine(html, *line);
      continue;
    }
    // Outside the cache the line is built for this row alone; the cache stays as it is.
    std::unique_ptr<cReportLine> line(BuildLine(row, Row(row).measureRow));
    AppendHtmlLine(html, *line);
  }
  html += "</table>";
  return html;
}
