// The text table writer: every cell is kept as text until the table goes to a file or to the clipboard, or,
// with the rows in order, each row until a later one begins.
#pragma once
#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/tablewriter.h"

class cReplacingFile;

namespace Export {

class cCsv : public cExport {
 public:
  // With ro_RowsInOrder the file is opened here and written as the rows pass; it still replaces the file of
  // its name only at a Save that finds it whole.
  cCsv(std::string fileName, std::string separator, eRowOrder order = ro_AnyOrder, eReplaceTarget whose = rt_UsersFile);
  cCsv(cCsv&&) noexcept;
  cCsv& operator=(cCsv&&) noexcept;
  ~cCsv() override;

  // A text that a spreadsheet would run as a formula (a leading '=', '+', '-' or '@' on a text that is no
  // number) is stored with a "'" in front, since comments and device notes come from outside.
  void SetText(uint32_t row, uint32_t col, const std::string& text) override;
  void SetNumber(uint32_t row, uint32_t col, double value, uint32_t decimals) override;
  // The shortest text that reads back as the same double, never with an exponent; NO_VALUE gives "-".
  void SetNumber(uint32_t row, uint32_t col, double value) override;
  // The digits of value / 10^decimals without trailing zeros: the text SetNumber writes for that double.
  void SetFixedPoint(uint32_t row, uint32_t col, int32_t value, uint32_t decimals) override;
  void SetDateTime(uint32_t row, uint32_t col, uint32_t year, uint32_t month, uint32_t day, uint32_t hour,
                   uint32_t minute, uint32_t second, uint32_t millisecond, uint32_t format) override;
  void SetColumnWidth(uint32_t col, uint32_t width) override;
  // One line per row, LF after each, UTF-8 without byte-order mark. A cell holding the separator, a quote or
  // a line break is quoted, inner quotes doubled, so that it stays one cell. The file replaces one of the same
  // name only once it is whole; a failed save leaves that as it was. A writer streaming its rows saves once,
  // and fails when a cell came for a row already written out.
  bool Save() override;
  // The same rows with TAB and line breaks inside cells turned into blanks, since the clipboard's readers
  // know no quoting. A writer streaming its rows has none.
  bool CopyToClipboard() override;
  bool MissedCells() const override { return missed; }

  // The text that CopyToClipboard puts on the clipboard.
  std::string ClipboardText() const;

 private:
  // One row's line with its LF, as the file (quoted cells) or the clipboard (blanked cells) takes it.
  void AppendRow(std::string& text, std::span<const std::string> line, bool forClipboard) const;
  // The cell as the file holds it: quoted when it holds the separator, a quote or a line break.
  void AppendFileCell(std::string& text, std::string_view cell) const;
  // number: the text holds only the characters of a number.
  void Put(uint32_t row, uint32_t col, std::string_view text, bool number = false);
  void PutStreamed(uint32_t row, uint32_t col, std::string_view text, bool number);
  // A streaming writer's rows before row go out.
  void StreamRowsBefore(uint32_t row);

  std::string fileName;
  std::string separator;
  eRowOrder order;
  eReplaceTarget whose;
  std::array<bool, 256> quoteFor{};             // the bytes that make a cell quoted
  bool numbersPlain = false;                    // whether no number's text needs quotes
  std::vector<std::vector<std::string>> cells;  // not streaming
  size_t widest = 0;  // cells of the longest row so far
  std::unique_ptr<cReplacingFile> stream;  // only while streaming
  // Streaming: the rows not yet written to the stream, the kept row (firstRow) last, its cells already in
  // the file's form; cellStarts holds where each of its rowSize cells begins, so that a cell written again
  // replaces its text there.
  std::string streamed;
  uint32_t firstRow = 0;
  std::vector<size_t> cellStarts;
  size_t rowSize = 0;
  bool missed = false;
  bool streamFailed = false;
};

// The cell text of a number, as cCsv writes it.
std::string NumberText(double value);
// The cell text of a fixed-point number value / 10^decimals, as cCsv writes it.
std::string FixedPointText(int32_t value, uint32_t decimals);

}  // namespace Export
