// The workbook table writer: cells go straight into a one-sheet workbook of the xlsxwriter library, which
// writes the file on Save; with the rows in order the library streams each row into its temporary sheet once
// a later row begins, holding one row at a time instead of every cell.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "report/tablewriter.h"

class cReplacingFile;
struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace Export {

// The look of a cell; each distinct key is made once per workbook. The colour, when set, is the background.
struct cXlsxFormat {
  bool hasColour = false;                                                                  // not part of the order
  std::tuple<std::string, bool, uint8_t, uint8_t, uint8_t> key{"", false, 255, 255, 255};  // numFormat, bold, RGB

  bool operator<(const cXlsxFormat& other) const { return key < other.key; }
};

// The text as a workbook stores it: every "_" that starts a "_xHHHH_" becomes "_x005F_".
std::string StoredText(const std::string& text);
// "0" for 0 decimals, else "0." and that many zeros.
std::string DecimalsFormat(uint32_t decimals);
// "yy-mm-dd", "hh:mm:ss", "hh:mm:ss.000"; "" for any other format.
std::string DateTimeFormat(uint32_t format);

class cXlsx : public cExport {
 public:
  // The workbook goes into a temporary file beside fileName, and the library's own temporary files into the
  // same folder. A workbook the library cannot create leaves a writer that takes no cells and fails to save.
  explicit cXlsx(const std::string& fileName, eRowOrder order = ro_AnyOrder, eReplaceTarget whose = rt_UsersFile);
  // The workbook is the library's once Save has closed it; one never saved is freed here, unwritten.
  ~cXlsx() override;

  // An empty text leaves the cell as it is; a text the sheet cannot hold (over 32,767 characters) leaves it
  // empty. A "_xHHHH_" in the text, which a reader would take for an escaped character, keeps its underscore
  // as "_x005F_".
  void SetText(uint32_t row, uint32_t col, const std::string& text) override;
  // NO_VALUE, the number that stands for none, and NaN or an infinity, which the file format has no number
  // for, leave the cell empty.
  void SetNumber(uint32_t row, uint32_t col, double value, uint32_t decimals) override;
  void SetNumber(uint32_t row, uint32_t col, double value) override;
  // Every date-time cell holds the whole instant; the format only chooses what it shows.
  void SetDateTime(uint32_t row, uint32_t col, uint32_t year, uint32_t month, uint32_t day, uint32_t hour,
                   uint32_t minute, uint32_t second, uint32_t millisecond, uint32_t format) override;
  void SetColumnWidth(uint32_t col, uint32_t width) override;
  // Writes the file; only once, since the library releases the workbook then. The file at fileName is
  // replaced only by a workbook that reads back whole; otherwise it stays as it was.
  bool Save() override;
  bool CopyToClipboard() override;
  // Also true for a text with an escape look-alike given to a streaming writer, which leaves it out.
  bool MissedCells() const override { return missed; }

 private:
  lxw_format* GetFormat(const cXlsxFormat& format);
  lxw_worksheet* Sheet() const;
  // The sheet a cell of row goes to; none for a row a streaming library has written out.
  lxw_worksheet* SheetFor(uint32_t row);

  std::unique_ptr<cReplacingFile> file;
  lxw_workbook* workbook = nullptr;
  std::vector<lxw_worksheet*> sheets;
  std::vector<std::string> sheetNames;
  int currentSheet = 0;
  std::map<cXlsxFormat, lxw_format*> formats;
  bool inOrder = false;
  uint32_t lastRow = 0;  // the row the streaming library holds
  bool missed = false;
};

}  // namespace Export
