/*
 * Small functions that turn one text into another: pieces of a list, quoted fields for data files,
 * and readable forms of raw input. They share no changing state and return a new value, leaving
 * the argument as it was. The message prefix builds on the kind's name, and the bounded quote on
 * the control-character escaping.
 */
#include "core/tools/texttools.h"

#include <wx/tokenzr.h>

wxArrayString ToStringArray(const std::vector<wxString>& texts, int start) {
  wxArrayString result;
  // A negative start counts as 0; cast to size_t it would be a huge index and give an empty
  // result.
  for (size_t i = start < 0 ? 0 : size_t(start); i < texts.size(); ++i) result.Add(texts[i]);
  return result;
}

wxArrayString SplitText(const wxString& text, const wxString& delimiters) {
  return wxStringTokenize(text, delimiters, wxTOKEN_STRTOK);
}

wxString DoubleQuotes(const wxString& text) {
  wxString result = text;
  result.Replace("\"", "\"\"");
  // CR LF has to go first: replaced one by one, the pair would leave two blanks.
  result.Replace("\r\n", " ");
  result.Replace("\r", " ");
  result.Replace("\n", " ");
  return result;
}

wxString ReplyCommandCode(const wxString& reply) {
  static const wxString kHexDigits = "0123456789abcdef";
  wxString code;
  // Only lower-case a-f count as digits, so an upper-case A to F is kept as a command letter. A
  // short reply just ends the loop early.
  for (size_t i = 2; i < 6 && i < reply.length(); ++i)
    if (kHexDigits.Find(reply[i]) == wxNOT_FOUND) code << reply[i];
  return code;
}

wxString MessageKindName(int kind) {
  switch (kind) {
    case 1: return "ERROR";
    case 2: return "BARCODE";
    default: return wxString();
  }
}

wxString MessageKindPrefix(int kind) {
  wxString name = MessageKindName(kind);
  return name.empty() ? name : name + ": ";
}

wxString ShowLineBreaks(const wxString& text) {
  wxString shown;
  size_t inGroup = 0;
  for (wxUniChar c : text) {
    if (c == '\n')
      shown << "<\\n>";
    else if (c == '\r')
      shown << "<\\r>";
    else
      shown << c;
    // Groups count source characters, not shown ones: an LF adds four characters to the output but
    // one to the group.
    if (++inGroup == 8) {
      shown << ' ';
      inGroup = 0;
    }
  }
  if (inGroup > 0) shown << ' ';
  return shown;
}

wxString EscapeControlCharacters(const wxString& text) {
  wxString shown;
  shown.reserve(text.length());
  for (wxUniChar c : text) {
    const unsigned code = unsigned(c.GetValue());
    if (code == '\r')
      shown << "\\r";
    else if (code == '\n')
      shown << "\\n";
    else if (code == '\t')
      shown << "\\t";
    else if (code < 0x20 || code == 0x7f)
      shown << wxString::Format("\\x%02x", code);
    else
      shown << c;
  }
  return shown;
}

wxString BoundedQuote(const wxString& text, size_t maxLength) {
  if (text.length() <= maxLength) return EscapeControlCharacters(text);
  // The cut comes before the escaping, so no escape is split, and the result can be longer than
  // maxLength.
  return EscapeControlCharacters(text.Left(maxLength)) + wxString::FromUTF8("\xe2\x80\xa6");
}

wxString BoundOutsideText(const wxString& text, size_t shown) {
  if (text.length() <= shown) return text;
  const size_t cut = text.length() - shown;
  return text.Left(shown) + wxString::Format("... (%zu character%s cut)", cut, cut == 1 ? "" : "s");
}
