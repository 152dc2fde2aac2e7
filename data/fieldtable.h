// The lines of a data file split into fields: ';' outside double quotes separates, a double quote switches
// quoting and is dropped, a doubled double quote inside quotes is one double quote, and an empty last field
// is dropped (so an empty line has no fields).
#pragma once
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

class cFieldTable {
 public:
  explicit cFieldTable(const wxArrayString& lines);
  cFieldTable() = default;

  // Appends one more line, for readers that split as they go.
  void AddLine(const wxString& line);
  int LineCount() const { return int(rows.size()); }
  // 0 for a line out of range.
  int FieldCount(int row) const;
  // A copy of the field, trimmed of blanks and tabs at both ends with trim; empty when out of range.
  wxString Field(int row, int column, bool trim) const;
  const wxArrayString& Row(int row) const { return rows[size_t(row)]; }

 private:
  std::vector<wxArrayString> rows;
};

// The fields of one line by the rule above.
wxArrayString SplitDataFileLine(const wxString& line);
