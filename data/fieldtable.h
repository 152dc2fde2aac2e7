// The lines of a data file split into fields: ';' outside double quotes separates, a double quote switches
// quoting and is dropped, a doubled double quote inside quotes is one double quote, and an empty last field
// is dropped (so an empty line has no fields). The table holds the file as UTF-8 bytes and hands out views of
// its fields, so a large file is read without a text object per field.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

class cFieldTable {
 public:
  cFieldTable() = default;
  explicit cFieldTable(const wxArrayString& lines);
  // The bytes of a data file: UTF-8 (a byte-order mark dropped) when they are valid UTF-8, else Windows-1252;
  // cut into lines at CR LF, LF or CR. A last line without line end counts, an empty one does not.
  static cFieldTable FromFileBytes(std::string_view bytes);
  // FromFileBytes without a copy of bytes that are UTF-8 already.
  static cFieldTable TakeFileBytes(std::string&& bytes);

  // Appends one more line, for readers that split as they go.
  void AddLine(const wxString& line);
  int LineCount() const { return int(lines.size()); }
  // 0 for a line out of range.
  int FieldCount(int row) const;
  // The field's UTF-8 bytes, with trim without blanks, tabs and other ASCII white space at both ends; empty
  // when out of range. Valid as long as the table.
  std::string_view View(int row, int column, bool trim) const;
  // View as text.
  wxString Field(int row, int column, bool trim) const;
  // The line as the file holds it, quotes and separators included.
  wxString LineText(int row) const;
  wxArrayString Lines() const;

 private:
  struct cSpan {
    uint32_t offset;
    uint32_t length;
  };
  // Cuts text[from, to) into fields, and into lines at line ends when lineEnds.
  void Split(size_t from, size_t to, bool lineEnds);

  std::string text;                                   // every line, UTF-8, one after the other
  static constexpr uint32_t kUnquoted = 0x80000000u;  // a field's length flag: the span is in unquoted
  std::string unquoted;                               // the fields that had quotes, without them
  std::vector<cSpan> lines;                           // into text
  std::vector<cSpan> fields;                          // into text, or into unquoted
  std::vector<uint32_t> firstField{0};                // per line, and one past the last
};

// The fields of one line by the rule above.
wxArrayString SplitDataFileLine(const wxString& line);
// Text from UTF-8 bytes that the table has checked.
wxString FieldText(std::string_view utf8);
// The bytes widened one to one into scratch: the number parsers act on ASCII characters only, so they read the
// same from it as from the decoded text, without a text object per number.
const wxString& NumberText(std::string_view bytes, wxString& scratch);
