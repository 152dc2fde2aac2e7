// The lines of a data file split into fields: ';' outside double quotes separates, a double quote switches
// quoting and is dropped, a doubled double quote inside quotes is one double quote, and an empty last field
// is dropped (so an empty line has no fields). The table holds the file as UTF-8 bytes with where each line
// lies; a reader splits one line at a time into a cLineFields that it reuses, so a large file is read
// without a table of all its fields and without a text object per field.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

// The fields of one line by the rule above. Line ends inside the line count as field bytes.
class cLineFields {
 public:
  cLineFields() = default;
  // A quoted line's fields lie in the object's own copy of them: a copy would point into the original's.
  cLineFields(const cLineFields&) = delete;
  cLineFields& operator=(const cLineFields&) = delete;
  // The views into line stay valid while its bytes do and until the next Split.
  void Split(std::string_view line) { Split(line, line.size()); }
  // Split where readable bytes from the line's first on may be read, readable >= the line's size: a line
  // of a table lies among the others, and its last bytes are read as a block with the bytes after it.
  void Split(std::string_view line, size_t readable);
  int Count() const { return int(count); }
  // The line's bytes from the field at column to its end, when the line holds no quote and does not end in ';'
  // and those bytes hold no byte up to the blank or above ASCII: those fields, trimmed or not, with ';' between
  // each two are then all of them. Empty otherwise.
  std::string_view TightTail(int column) const;
  // The line's bytes from the field at column to the end of the last field, when the line holds no quote: those
  // fields untrimmed, with one ';' between each two. Empty otherwise.
  std::string_view PlainRun(int column) const {
    if (!plain || unsigned(column) >= count) return {};
    const uint32_t from = ends[size_t(column)] + 1;
    return std::string_view(line + from, ends[count] - from);
  }
  // The fieldCount fields from column to the last, each of one to nine digits, read into out as
  // FixedPointFieldAsWritten reads them for no decimals; written is cleared for a field with a zero in front.
  // False, out partly written and written as it was, for any other fields, another number of them or a line with
  // quotes. A trace's samples are such fields: the run of them is checked sixteen bytes at a time.
  bool ShortDigitFields(int column, int32_t* out, size_t fieldCount, bool& written) const;
  // The field's bytes, with trim without blanks, tabs and other ASCII white space at both ends; empty when
  // out of range. Always inline: a reader asks for every field of every line.
  [[gnu::always_inline]] std::string_view View(int column, bool trim) const {
    if (unsigned(column) >= count) return {};
    const uint32_t from = ends[size_t(column)] + 1;
    const std::string_view field(line + from, ends[size_t(column) + 1] - from);
    // A line without blanks has nothing to trim. Every blank is a control character or the space, so most
    // fields of the others are passed by two comparisons.
    if (!trim || tight || field.empty() || (uint8_t(field.front()) > ' ' && uint8_t(field.back()) > ' ')) return field;
    return Trimmed(field);
  }

 private:
  static std::string_view Trimmed(std::string_view field);
  // Split of a line without quotes, noting whether the line holds a byte up to the blank or above ASCII (then
  // neither TightTail nor a trimmed View reads its bytes again); false when the line holds a quote after all,
  // for the general split to start over. Inline in Split, its one caller, which then saves its registers once.
  bool SplitPlain(std::string_view bytes, size_t readable);
  // Split of a line with quotes. Out of line: few lines have them.
  [[gnu::noinline]] void SplitQuoted(std::string_view bytes);
  // Room for least ends. Out of line: the split grows them only for a line longer than any before, and the
  // growth inlined would make every split save registers for it.
  [[gnu::noinline]] void GrowEnds(size_t least);
  // The line's bytes, or a quoted line's fields without their quotes, one ';' between each two.
  const char* line = nullptr;
  // The fields by where each ends in line, one number a field: field k runs from after ends[k] to ends[k + 1],
  // ends[0] being one before the line. The rest is room for a line of that many bytes.
  std::vector<uint32_t> ends;
  size_t count = 0;
  size_t length = 0;     // of the line's bytes
  size_t readable = 0;   // the bytes from the line's first on that may be read
  bool plain = false;    // the line holds no quote
  bool tight = false;    // a plain line holds no byte up to the blank or above ASCII
  std::string unquoted;  // a quoted line's fields
};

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
  // The line as the file holds it, UTF-8, quotes and separators included; empty when out of range.
  std::string_view LineBytes(int row) const {
    if (row < 0 || row >= LineCount()) return {};
    const cSpan span = lines[size_t(row)];
    return std::string_view(text.data() + span.offset, span.length);
  }
  // The bytes every line lies in, line ends included.
  std::string_view Bytes() const { return text; }
  // The bytes given up: the table holds no line after.
  std::string TakeBytes() && {
    lines.clear();
    split.row = -1;
    return std::move(text);
  }
  // The first line from row on whose bytes hold byte; LineCount() when none does. One search over the text,
  // not one a line, for bytes that few lines hold.
  int FindLineWith(char byte, int row) const;
  // Splits the line into fields; out of range gives none.
  void SplitLine(int row, cLineFields& fields) const {
    if (row < 0 || row >= LineCount()) return fields.Split({});
    const cSpan span = lines[size_t(row)];
    fields.Split(std::string_view(text.data() + span.offset, span.length), text.size() - span.offset);
  }

  // Reads of single fields, for callers that do not go line by line: each line is split when a field of it
  // is asked after a field of another line.
  // 0 for a line out of range.
  int FieldCount(int row) const;
  // cLineFields::View of the line's field. Valid until a field of another line is read.
  std::string_view View(int row, int column, bool trim) const;
  // View as text.
  wxString Field(int row, int column, bool trim) const;
  // LineBytes as text.
  wxString LineText(int row) const;
  wxArrayString Lines() const;

 private:
  struct cSpan {
    uint32_t offset;
    uint32_t length;
  };
  // The last line split for the single reads. It points into text, so a copied or moved table starts
  // without one.
  struct cSplitCache {
    cSplitCache() = default;
    cSplitCache(const cSplitCache&) {}
    cSplitCache& operator=(const cSplitCache&) {
      row = -1;
      return *this;
    }
    cLineFields fields;
    int row = -1;
  };
  const cLineFields& FieldsOf(int row) const;
  // Fills lines from text; true when the text is ASCII only.
  bool CutLines();

  std::string text;          // every line, UTF-8, one after the other
  std::vector<cSpan> lines;  // into text
  mutable cSplitCache split;
};

// Whether a field's bytes are text, or begin with it: the literal's length is known where they are used, so
// the comparison costs no call.
template <size_t N>
bool FieldIs(std::string_view field, const char (&text)[N]) {
  return field.size() == N - 1 && std::memcmp(field.data(), text, N - 1) == 0;
}
template <size_t N>
bool FieldStartsWith(std::string_view field, const char (&text)[N]) {
  return field.size() >= N - 1 && std::memcmp(field.data(), text, N - 1) == 0;
}

// The fields of one line by the rule above.
wxArrayString SplitDataFileLine(const wxString& line);
// Text from UTF-8 bytes that the table has checked.
wxString FieldText(std::string_view utf8);
// The bytes widened one to one into scratch: the number parsers act on ASCII characters only, so they read the
// same from it as from the decoded text, without a text object per number.
const wxString& NumberText(std::string_view bytes, wxString& scratch);
