#include "report/xlsx.h"

#include <cmath>
#include <cstdio>
#include <xlsxwriter.h>

#include "core/tools/novalue.h"
#include "data/replacingfile.h"
#include "report/workbookcheck.h"

namespace Export {

namespace {

cXlsxFormat NumberFormatKey(const std::string& numFormat) {
  cXlsxFormat format;
  std::get<0>(format.key) = numFormat;
  return format;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A reader turns "_xHHHH_" into the character HHHH wherever it stands, also where the last "_" of one begins
// the next.
bool StartsEscape(const std::string& text, size_t at) {
  if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') return false;
  for (size_t i = at + 2; i < at + 6; ++i)
    if (!IsHexDigit(text[i])) return false;
  return true;
}

}  // namespace

std::string StoredText(const std::string& text) {
  if (text.find("_x") == std::string::npos) return text;
  std::string stored;
  stored.reserve(text.size() + 7);
  for (size_t i = 0; i < text.size(); ++i) {
    if (StartsEscape(text, i)) stored += "_x005F";
    stored += text[i];
  }
  return stored;
}

std::string DecimalsFormat(uint32_t decimals) {
  return decimals == 0 ? std::string("0") : "0." + std::string(decimals, '0');
}

std::string DateTimeFormat(uint32_t format) {
  switch (format) {
    case dt_Date: return "yy-mm-dd";
    case dt_Time: return "hh:mm:ss";
    case dt_TimeWithMilliseconds: return "hh:mm:ss.000";
    default: return std::string();
  }
}

cXlsx::cXlsx(const std::string& fileName, eRowOrder order, eReplaceTarget whose)
    : file(std::make_unique<cReplacingFile>(fileName, whose)), inOrder(order == ro_RowsInOrder) {
  if (file->Status() == fw_Ok) {
    lxw_workbook_options options{};
    options.tmpdir = const_cast<char*>(file->Folder().c_str());
    options.constant_memory = inOrder ? LXW_TRUE : LXW_FALSE;
    workbook = workbook_new_opt(file->TemporaryPath().c_str(), &options);
  }
  lxw_worksheet* sheet = workbook ? workbook_add_worksheet(workbook, nullptr) : nullptr;
  sheets.push_back(sheet);
  sheetNames.emplace_back();
}

cXlsx::~cXlsx() {
  // Dropped before Save: freed without writing a file.
  if (workbook) lxw_workbook_free(workbook);
}

lxw_worksheet* cXlsx::Sheet() const { return workbook ? sheets[size_t(currentSheet)] : nullptr; }

lxw_worksheet* cXlsx::SheetFor(uint32_t row) {
  lxw_worksheet* sheet = Sheet();
  if (!sheet || !inOrder) return sheet;
  if (row < lastRow) {
    missed = true;
    return nullptr;
  }
  lastRow = row;
  return sheet;
}

lxw_format* cXlsx::GetFormat(const cXlsxFormat& key) {
  const auto found = formats.find(key);
  if (found != formats.end()) return found->second;
  lxw_format* format = workbook_add_format(workbook);
  const auto& [numFormat, bold, red, green, blue] = key.key;
  if (format) {
    if (!numFormat.empty()) format_set_num_format(format, numFormat.c_str());
    if (key.hasColour) format_set_bg_color(format, lxw_color_t(red) * 65536 + lxw_color_t(green) * 256 + blue);
    if (bold) format_set_bold(format);
  }
  formats.emplace(key, format);
  return format;
}

void cXlsx::SetText(uint32_t row, uint32_t col, const std::string& text) {
  if (text.empty()) return;
  const std::string stored = StoredText(text);
  // A streamed sheet holds its texts in the cells, where some readers take an escaped underscore as it
  // stands while they read the same text of the shared table right: such a text needs the whole table.
  if (inOrder && stored.size() != text.size()) {
    missed = true;
    return;
  }
  lxw_worksheet* sheet = SheetFor(row);
  if (!sheet) return;
  worksheet_write_string(sheet, row, lxw_col_t(col), stored.c_str(), nullptr);
}

void cXlsx::SetNumber(uint32_t row, uint32_t col, double value, uint32_t decimals) {
  if (value == double(NO_VALUE) || !std::isfinite(value)) return;
  lxw_worksheet* sheet = SheetFor(row);
  if (!sheet) return;
  worksheet_write_number(sheet, row, lxw_col_t(col), value, GetFormat(NumberFormatKey(DecimalsFormat(decimals))));
}

void cXlsx::SetNumber(uint32_t row, uint32_t col, double value) { SetNumber(row, col, value, 0); }

void cXlsx::SetDateTime(uint32_t row, uint32_t col, uint32_t year, uint32_t month, uint32_t day, uint32_t hour,
                        uint32_t minute, uint32_t second, uint32_t millisecond, uint32_t format) {
  lxw_worksheet* sheet = SheetFor(row);
  if (!sheet) return;
  lxw_datetime when{int(year), int(month) + 1, int(day), int(hour), int(minute), second + millisecond / 1000.0};
  worksheet_write_datetime(sheet, row, lxw_col_t(col), &when, GetFormat(NumberFormatKey(DateTimeFormat(format))));
}

void cXlsx::SetColumnWidth(uint32_t col, uint32_t width) {
  lxw_worksheet* sheet = Sheet();
  if (!sheet) return;
  worksheet_set_column(sheet, lxw_col_t(col), lxw_col_t(col), double(width), nullptr);
}

bool cXlsx::Save() {
  if (!workbook) return false;
  lxw_workbook* closing = workbook;
  workbook = nullptr;
  std::unique_ptr<cReplacingFile> written = std::move(file);
  // The rows streamed so far lie in the library's temporary sheet, whose writes it does not check: one that
  // failed (a disk full for a while) could leave rows out of a sheet that still closes whole.
  bool streamedWhole = !missed;
  for (lxw_worksheet* sheet : sheets)
    if (sheet && sheet->optimize_tmpfile)
      streamedWhole = streamedWhole && std::fflush(sheet->optimize_tmpfile) == 0 && !std::ferror(sheet->optimize_tmpfile);
  if (!streamedWhole) {
    lxw_workbook_free(closing);
    return false;
  }
  cFileIdentity identity;
  return workbook_close(closing) == LXW_NO_ERROR && IsWholeWorkbook(written->TemporaryPath()) &&
         written->Commit(identity);
}

bool cXlsx::CopyToClipboard() { return false; }

std::unique_ptr<cExport> CreateXlsx(const std::string& fileName, eRowOrder order, eReplaceTarget whose) {
  return std::make_unique<cXlsx>(fileName, order, whose);
}

}  // namespace Export
