// Semicolon-separated lines with double-quoted fields, read field by field.
#pragma once
#include <wx/arrstr.h>
#include <wx/string.h>

// Appends the line's fields to fields: semicolons inside double quotes belong to the field, "" inside quotes
// is one double quote. Characters above 127 pass through the fixed code page.
void SplitQuotedLine(const wxString& line, wxArrayString& fields);

class cLineTokens {
 public:
  explicit cLineTokens(const wxString& line);

  bool HasMoreTokens() const;
  int CountTokens() const;
  // The next field, or "" when none is left.
  wxString GetNextToken();
  wxArrayString GetRemainingTokens() const;

 private:
  wxArrayString m_tokens;
  int m_position = 0;
};
