// The HTML table that the report prints: the rows of a range with the columns the report shows.
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/tools/fixedpoint.h"
#include "data/data.h"
#include "data/sync.h"
#include "report/reportcore.h"

// The text is built once, in the string that is handed on: a table of 100,000 rows is some hundred
// megabytes, and every copy of it or move to a larger block touches that much fresh memory again.
namespace {

// The mark-up characters and what prints them as themselves.
const wchar_t* Entity(wchar_t c) {
  switch (c) {
    case L'&': return L"&amp;";
    case L'<': return L"&lt;";
    case L'>': return L"&gt;";
    case L'"': return L"&quot;";
    case L'\'': return L"&#39;";
    default: return nullptr;
  }
}

// Cell texts come from data files and users: mark-up characters print as themselves. The runs between them
// go in whole.
void AppendEscaped(wxString& html, const wxString& text) {
  const wchar_t* run = text.wx_str();
  const wchar_t* const end = run + text.length();
  for (const wchar_t* at = run; at != end; ++at) {
    if (const wchar_t* entity = Entity(*at)) {
      html.append(run, size_t(at - run));
      html.append(entity);
      run = at + 1;
    }
  }
  html.append(run, size_t(end - run));
}

void AppendRightCell(wxString& html, const wxString& text) {
  html.append(L"<td align='right'>");
  AppendEscaped(html, text);
  html.append(L"</td>");
}

// The reserved block in huge pages where the system grants them on request: a fault per 4 KB page of a text
// of some hundred megabytes costs more than building it. Only a hint; the block stays the string's.
void AskForHugePages(const wxString& html) {
  constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
  const auto begin = reinterpret_cast<uintptr_t>(html.wx_str());
  const uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t last = (begin + html.capacity() * sizeof(wchar_t)) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// What a row takes at most, but for long texts: the cell mark-up and a number's characters in each column.
// Reserved room that stays unused is never touched, so the estimate may err large; one short of the rows'
// need moves the whole text once more.
constexpr size_t kCellReserve = 48;
constexpr size_t kRowReserve = 32;

}  // namespace

void cReportCore::AppendHtmlLine(wxString& html, const cReportLine& line) const {
  switch (line.GetKind()) {
    case cReportLine::k_TextOnly:
      html.append(L"<tr>");
      AppendRightCell(html, line.cells[0]);
      html.append(L"<td colspan='");
      html.append(FormatFixedPoint(columnCount - 1, 0, false));
      html.append(L"'>");
      AppendEscaped(html, line.cells[1]);
      html.append(L"</td></tr>");
      break;
    case cReportLine::k_Text:
      html.append(L"<tr>");
      for (int c = 0; c < kFixedColumns; ++c) AppendRightCell(html, line.cells[size_t(c)]);
      html.append(L"<td colspan='");
      html.append(FormatFixedPoint(columnCount - kFixedColumns, 0, false));
      html.append(L"'>");
      AppendEscaped(html, line.cells[5]);
      html.append(L" ");
      AppendEscaped(html, line.cells[6]);
      html.append(L"</td></tr>");
      break;
    default:
      html.append(L"<tr>");
      for (int c = 0; c < columnCount; ++c)
        AppendRightCell(html, size_t(c) < line.cells.size() ? line.cells[size_t(c)] : wxString());
      html.append(L"</tr>");
  }
}

wxString cReportCore::GetHtmlTable(int first, int end) const {
  wxString html;
  const int rows = std::max(0, std::min(end, GetRowCount()) - std::max(0, first));
  html.reserve(size_t(rows) * (size_t(std::max(columnCount, 0)) * kCellReserve + kRowReserve) + 256);
  AskForHugePages(html);
  html.append(L"<html><body><table border='1' cellspacing='0'><tr>");
  for (int c = 0; c < columnCount; ++c) {
    html.append(L"<th>");
    AppendEscaped(html, GetColumnTitle(c));
    html.append(L"</th>");
  }
  html.append(L"</tr>");
  for (int row = std::max(0, first); row < end && row < GetRowCount(); ++row) {
    if (const cReportLine* line = CachedLine(row)) {
      AppendHtmlLine(html, *line);
      continue;
    }
    // Outside the cache the line is built for this row alone; the cache stays as it is.
    std::unique_ptr<cReportLine> line(NewLine(row, Row(row).measureRow));
    AppendHtmlLine(html, *line);
  }
  html.append(L"</table>");
  return html;
}
