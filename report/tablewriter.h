// The table writers of the report export: cells are filled in any order, addressed by zero-based row and
// column, and the table goes out once at the end through Save (file targets) or CopyToClipboard. Texts are
// UTF-8 byte strings; a date and time comes as its local calendar fields.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "data/replacingfile.h"

namespace Export {

// Whether the cells may come in any order, or row by row: a file writer then streams each row out once a later
// row is written, so that it holds one row at a time. A cell for a row already gone is not written; the writer
// remembers it (MissedCells), and the table must be made again with a writer that takes any order. So is a
// cell that the streamed file could not hold as the file of the whole table does.
enum eRowOrder { ro_AnyOrder, ro_RowsInOrder };

// How a date-time cell looks.
enum eDateTimeFormat : uint32_t {
  dt_Date = 0,                  // yy-mm-dd
  dt_Time = 1,                  // hh:mm:ss
  dt_TimeWithMilliseconds = 2,  // hh:mm:ss.000
};

class cExport {
 public:
  virtual ~cExport() = default;

  virtual void SetText(uint32_t row, uint32_t col, const std::string& text) = 0;
  // decimals: how many places a workbook shows; the text writers always write the shortest exact text.
  virtual void SetNumber(uint32_t row, uint32_t col, double value, uint32_t decimals) = 0;
  virtual void SetNumber(uint32_t row, uint32_t col, double value) = 0;
  // The fixed-point number value / 10^decimals shown with those places: the double nearest it, as
  // SetNumber takes it. NO_VALUE is SetNumber's NO_VALUE. A text writer writes its digits without the double.
  virtual void SetFixedPoint(uint32_t row, uint32_t col, int32_t value, uint32_t decimals);
  // month counts from 0 (January), as the C library's broken-down time does.
  virtual void SetDateTime(uint32_t row, uint32_t col, uint32_t year, uint32_t month, uint32_t day, uint32_t hour,
                           uint32_t minute, uint32_t second, uint32_t millisecond, uint32_t format) = 0;
  // In the workbook's character units; the text writers have no widths.
  virtual void SetColumnWidth(uint32_t col, uint32_t width) = 0;
  virtual bool Save() = 0;
  virtual bool CopyToClipboard() = 0;
  // A writer of rows in order was given a cell for a row it had already written out, and left it out.
  virtual bool MissedCells() const { return false; }
};

// A ';' (or any separator) file, or TAB-separated text for the clipboard with an empty file name. whose tells
// whether the user named the file or the program did (cReplacingFile).
std::unique_ptr<cExport> CreateCsv(const std::string& fileName, const std::string& separator,
                                   eRowOrder order = ro_AnyOrder, eReplaceTarget whose = rt_UsersFile);
// A workbook of one sheet, written to fileName by Save.
std::unique_ptr<cExport> CreateXlsx(const std::string& fileName, eRowOrder order = ro_AnyOrder,
                                    eReplaceTarget whose = rt_UsersFile);

}  // namespace Export
