/*
 * Splits a semicolon-separated line into fields, honouring double quotes, and hands them out one
 * by one. The constructor splits the whole line at once; the other methods read the stored fields
 * from the current position, which GetNextToken alone moves.
 */
#include "core/tools/linetokens.h"

#include "core/tools/codepage.h"

void SplitQuotedLine(const wxString& line, wxArrayString& fields) {
  const wxString text = BytesToText(TextToBytes(line));
  // The first field exists before any character is read, so an empty line still gives one empty
  // field.
  fields.Add(wxString());
  size_t last = fields.size() - 1;
  bool quoted = false;
  for (size_t i = 0; i < text.length(); ++i) {
    wxUniChar c = text[i];
    if (quoted) {
      if (c != '"') {
        fields[last] << c;
        continue;
      }
      if (i + 1 == text.length()) break;
      // For example, the line a;"b;""c" gives the two fields a and b;"c.
      if (text[i + 1] == '"') {
        fields[last] << '"';
        ++i;
        continue;
      }
      // A closing quote: the character after it is read outside quotes.
      quoted = false;
      c = text[++i];
    }
    if (c == ';') {
      fields.Add(wxString());
      last = fields.size() - 1;
    } else if (c == '"') {
      quoted = true;
    } else {
      fields[last] << c;
    }
  }
}

cLineTokens::cLineTokens(const wxString& line) { SplitQuotedLine(line, m_tokens); }

bool cLineTokens::HasMoreTokens() const { return int(m_tokens.size()) - m_position > 0; }

int cLineTokens::CountTokens() const {
  int left = int(m_tokens.size()) - m_position;
  return left > 0 ? left : 0;
}

wxString cLineTokens::GetNextToken() {
  if (!HasMoreTokens()) return wxString();
  return m_tokens[size_t(m_position++)];
}

wxArrayString cLineTokens::GetRemainingTokens() const {
  wxArrayString rest;
  for (size_t i = size_t(m_position < 0 ? 0 : m_position); i < m_tokens.size(); ++i) rest.Add(m_tokens[i]);
  return rest;
}
