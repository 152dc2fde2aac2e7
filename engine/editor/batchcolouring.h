// The colouring of batch program text and the rules of its indentation, without a window: the source editor
// asks these for the style runs of a stretch of text and for the column of each line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include <wx/regex.h>
#include <wx/string.h>

// The editor styles that the colouring gives, by what they show.
namespace batchstyle {
inline constexpr int kWord = 13;      // keywords, identifiers, inc, dec
inline constexpr int kPlain = 14;     // numbers, times, operators, blanks, line ends
inline constexpr int kComment = 15;   // "//" to the end of the line
inline constexpr int kVariable = 16;  // numeric and string variables, channel references
inline constexpr int kString = 17;    // quotes, text and escapes of string literals
}  // namespace batchstyle

// The style of a token id of the batch scanner.
int StyleOfToken(int32_t token);

// One stretch of equal style, length in UTF-8 bytes (the editor's positions).
struct cStyleRun {
  size_t bytes;
  int style;
};

struct cColouring {
  std::vector<cStyleRun> runs;
  // UTF-8 offset of each line start after a line end that the scan reached, with whether the scanner stood in
  // its normal state there (no string, no channel reference open): a scan may start afresh at such a line.
  std::vector<std::pair<size_t, bool>> lineStarts;
  bool rejected = false;  // a character no rule takes ended the scan before the end of the text
};

// Scans text, which must be ISO-8859-15 throughout, from the scanner's normal state. A text with a character
// outside ISO-8859-15 gives no runs at all.
cColouring ColourBatchText(const wxString& text);

// The number of characters of the text that ISO-8859-15 cannot hold.
size_t CountNonIso885915(const wxString& text);

// Blocks open with a keyword or a label and close with their end word; "else" lines sit one level out.
class cBatchIndenter {
 public:
  cBatchIndenter();
  // The level of a line (its text without line end) given the depth before it; depth becomes the depth
  // after it. The level may be negative: the caller takes columns from max(level, 0).
  int LevelOf(const wxString& line, int& depth) const;

 private:
  wxRegEx opener;
  wxRegEx closer;
  wxRegEx middle;
};
