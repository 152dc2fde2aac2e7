#include "data/fieldtable.h"

#include <string>

wxArrayString SplitDataFileLine(const wxString& line) {
  wxArrayString fields;
  const std::wstring& text = line.ToStdWstring();
  const size_t n = text.size();
  std::wstring field;
  bool quoted = false;
  size_t i = 0;
  while (i < n) {
    // The run up to the next quote or separator is copied in one piece.
    size_t end = i;
    while (end < n && text[end] != L'"' && (quoted || text[end] != L';')) ++end;
    field.append(text, i, end - i);
    if (end == n) break;
    if (text[end] == L'"') {
      if (quoted && end + 1 < n && text[end + 1] == L'"') field += L'"';
      quoted = !quoted;
    } else {
      fields.Add(wxString(field));
      field.clear();
    }
    i = end + 1;
  }
  if (!field.empty()) fields.Add(wxString(field));
  return fields;
}

cFieldTable::cFieldTable(const wxArrayString& lines) {
  rows.reserve(lines.size());
  for (const wxString& line : lines) rows.push_back(SplitDataFileLine(line));
}

void cFieldTable::AddLine(const wxString& line) { rows.push_back(SplitDataFileLine(line)); }

int cFieldTable::FieldCount(int row) const {
  return row >= 0 && row < LineCount() ? int(rows[size_t(row)].size()) : 0;
}

wxString cFieldTable::Field(int row, int column, bool trim) const {
  if (row < 0 || row >= LineCount() || column < 0 || size_t(column) >= rows[size_t(row)].size()) return wxString();
  wxString field = rows[size_t(row)][size_t(column)];
  if (trim) field.Trim(true).Trim(false);
  return field;
}
