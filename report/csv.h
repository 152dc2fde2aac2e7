// The text table writer: every cell is kept as text until the table goes to a file or to the clipboard.
#pragma once
#include <string>
#include <vector>

#include "report/tablewriter.h"

namespace Export {

class cCsv : public cExport {
 public:
  cCsv(std::string fileName, std::string separator);

  // A text that a spreadsheet would run as a formula (a leading '=', '+', '-' or '@' on a text that is no
  // number) is stored with a "'" in front, since comments and device notes come from outside.
  void SetText(uint32_t row, uint32_t col, const std::string& text) override;
  void SetNumber(uint32_t row, uint32_t col, double value, uint32_t decimals) override;
  // The shortest text that reads back as the same double, never with an exponent; NO_VALUE gives "-".
  void SetNumber(uint32_t row, uint32_t col, double value) override;
  void SetDateTime(uint32_t row, uint32_t col, uint32_t year, uint32_t month, uint32_t day, uint32_t hour,
                   uint32_t minute, uint32_t second, uint32_t millisecond, uint32_t format) override;
  void SetColumnWidth(uint32_t col, uint32_t width) override;
  // One line per row, LF after each, UTF-8 without byte-order mark. A cell holding the separator, a quote or
  // a line break is quoted, inner quotes doubled, so that it stays one cell. The file replaces one of the same
  // name only once it is whole; a failed save leaves that as it was.
  bool Save() override;
  // The same rows with TAB and line breaks inside cells turned into blanks, since the clipboard's readers
  // know no quoting.
  bool CopyToClipboard() override;

  // The text that CopyToClipboard puts on the clipboard.
  std::string ClipboardText() const;

 private:
  // One row's line with its LF, as the file (quoted cells) or the clipboard (blanked cells) takes it.
  void AppendRow(std::string& text, const std::vector<std::string>& line, bool forClipboard) const;
  std::string& Cell(uint32_t row, uint32_t col);

  std::string fileName;
  std::string separator;
  std::vector<std::vector<std::string>> cells;
  size_t widest = 0;  // cells of the longest row so far
};

// The cell text of a number, as cCsv writes it.
std::string NumberText(double value);

}  // namespace Export
