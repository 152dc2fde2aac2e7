#include "data/fieldtable.h"

wxArrayString SplitDataFileLine(const wxString& line) {
  wxArrayString fields;
  wxString field;
  bool quoted = false;
  const size_t n = line.length();
  for (size_t i = 0; i < n; ++i) {
    const wxUniChar c = line[i];
    if (c == '"') {
      if (quoted && i + 1 < n && line[i + 1] == '"') field << '"';
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      fields.Add(field);
      field.clear();
    } else {
      field << c;
    }
  }
  if (!field.empty()) fields.Add(field);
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
