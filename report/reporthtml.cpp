// The HTML table that the report prints: the rows of a range with the columns the report shows.
#include <string>

#include "core/tools/fixedpoint.h"
#include "data/data.h"
#include "data/sync.h"
#include "report/reportcore.h"

// The text grows in a standard wide string, which appends in amortised constant time.
namespace {

std::wstring Number(int value) { return FormatFixedPoint(value, 0, false).ToStdWstring(); }

// Cell texts come from data files and users: mark-up characters print as themselves.
void AppendEscaped(std::wstring& html, const wxString& text) {
  for (const wchar_t c : text.ToStdWstring()) {
    switch (c) {
      case L'&': html += L"&amp;"; break;
      case L'<': html += L"&lt;"; break;
      case L'>': html += L"&gt;"; break;
      case L'"': html += L"&quot;"; break;
      case L'\'': html += L"&#39;"; break;
      default: html += c;
    }
  }
}

void AppendRightCell(std::wstring& html, const wxString& text) {
  html += L"<td align='right'>";
  AppendEscaped(html, text);
  html += L"</td>";
}

}  // namespace

void cReportCore::AppendHtmlLine(std::wstring& html, const cReportLine& line) const {
  switch (line.GetKind()) {
    case cReportLine::k_TextOnly:
      html += L"<tr>";
      AppendRightCell(html, line.cells[0]);
      html += L"<td colspan='" + Number(columnCount - 1) + L"'>";
      AppendEscaped(html, line.cells[1]);
      html += L"</td></tr>";
      break;
    case cReportLine::k_Text:
      html += L"<tr>";
      for (int c = 0; c < kFixedColumns; ++c) AppendRightCell(html, line.cells[size_t(c)]);
      html += L"<td colspan='" + Number(columnCount - kFixedColumns) + L"'>";
      AppendEscaped(html, line.cells[5] + L" " + line.cells[6]);
      html += L"</td></tr>";
      break;
    default:
      html += L"<tr>";
      for (int c = 0; c < columnCount; ++c)
        AppendRightCell(html, size_t(c) < line.cells.size() ? line.cells[size_t(c)] : wxString());
      html += L"</tr>";
  }
}

wxString cReportCore::GetHtmlTable(int first, int end) const {
  std::wstring html = L"<html><body><table border='1' cellspacing='0'><tr>";
  // About what a row of "-" cells takes, so that a long range is not copied at every doubling.
  const int rows = std::max(0, std::min(end, GetRowCount()) - std::max(0, first));
  html.reserve(size_t(rows) * size_t(columnCount * 25 + 16) + 256);
  for (int c = 0; c < columnCount; ++c) {
    html += L"<th>";
    AppendEscaped(html, GetColumnTitle(c));
    html += L"</th>";
  }
  html += L"</tr>";
  for (int row = std::max(0, first); row < end && row < GetRowCount(); ++row) {
    if (const cReportLine* line = CachedLine(row)) {
      AppendHtmlLine(html, *line);
      continue;
    }
    // Outside the cache the line is built for this row alone; the cache stays as it is.
    std::unique_ptr<cReportLine> line(NewLine(row, Row(row).measureRow));
    AppendHtmlLine(html, *line);
  }
  html += L"</table>";
  return wxString(html);
}
