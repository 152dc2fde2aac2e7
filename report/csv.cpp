#include "report/csv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <span>
#include <utility>

#include "core/tools/novalue.h"
#include "data/replacingfile.h"

namespace Export {

namespace {

// Rows go out in pieces of about this size: one write call each, never the whole table in memory.
constexpr size_t kWriteSize = 1 << 16;

// The last width digits of value, zeros in front: 2015 in two digits is "15".
std::string FixedDigits(uint32_t value, int width) {
  std::string digits(size_t(width), '0');
  for (int i = width - 1; i >= 0; --i, value /= 10) digits[size_t(i)] = char('0' + value % 10);
  return digits;
}

// Whether the whole text reads as a finite number ("-3.5", "+2", "1e5").
bool ReadsAsNumber(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  double value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last && std::isfinite(value);
}

bool StartsFormula(const std::string& text) {
  if (text.empty()) return false;
  const char c = text.front();
  return (c == '=' || c == '+' || c == '-' || c == '@') && !ReadsAsNumber(text);
}

// One pass over the cell for the usual one-character separator: most cells are a few characters long, where
// a search per character sought costs more than the look at each character.
bool NeedsQuotes(const std::string& cell, const std::string& separator) {
  const char single = separator.size() == 1 ? separator[0] : '"';
  for (const char c : cell)
    if (c == '"' || c == '\r' || c == '\n' || c == single) return true;
  return separator.size() > 1 && cell.find(separator) != std::string::npos;
}

std::string Quoted(const std::string& cell) {
  std::string text = "\"";
  for (char c : cell) {
    if (c == '"') text += '"';
    text += c;
  }
  return text + '"';
}

void AppendBlanked(std::string& text, const std::string& cell) {
  for (char c : cell) text += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
}

}  // namespace

std::string NumberText(double value) {
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return std::string(text, result.ptr);
}

cCsv::cCsv(std::string fileName, std::string separator, eRowOrder order)
    : fileName(std::move(fileName)), separator(std::move(separator)), order(order) {
  if (order == ro_RowsInOrder) {
    stream = std::make_unique<cReplacingFile>(this->fileName);
    streamFailed = stream->Status() != fw_Ok;
  }
}

cCsv::cCsv(cCsv&&) noexcept = default;
cCsv& cCsv::operator=(cCsv&&) noexcept = default;
cCsv::~cCsv() = default;

void cCsv::StreamRowsBefore(uint32_t row) {
  AppendRow(streamed, std::span(rowCells.data(), rowSize), false);
  // Rows never written between the kept one and row: empty lines, as a grid grown to row holds them.
  streamed.append(size_t(row - firstRow - 1), '\n');
  rowSize = 0;
  firstRow = row;
  if (streamed.size() >= kWriteSize) {
    streamFailed = streamFailed || !stream->Write(streamed);
    streamed.clear();
  }
}

std::string& cCsv::Cell(uint32_t row, uint32_t col) {
  if (order == ro_RowsInOrder) {
    // After the save there is no file left to take cells.
    if (!stream || row < firstRow) {
      if (stream) missed = true;
      missedCell.clear();
      return missedCell;
    }
    if (row > firstRow) StreamRowsBefore(row);
    // The row's cells keep their room from row to row: no allocation for most cells of the next.
    if (rowCells.size() < size_t(col) + 1) rowCells.resize(size_t(col) + 1);
    for (; rowSize < size_t(col) + 1; ++rowSize) rowCells[rowSize].clear();
    return rowCells[col];
  }
  if (cells.size() < size_t(row) + 1) cells.resize(size_t(row) + 1);
  std::vector<std::string>& line = cells[row];
  if (line.size() < size_t(col) + 1) {
    // A row takes the widest row's room at once: growing it cell by cell leaves freed blocks of every size
    // behind, which slows each later allocation of a large table.
    widest = std::max(widest, size_t(col) + 1);
    if (line.capacity() < size_t(col) + 1) line.reserve(widest);
    line.resize(size_t(col) + 1);
  }
  return line[col];
}

void cCsv::SetText(uint32_t row, uint32_t col, const std::string& text) {
  Cell(row, col) = StartsFormula(text) ? "'" + text : text;
}

void cCsv::SetNumber(uint32_t row, uint32_t col, double value, uint32_t) { SetNumber(row, col, value); }

void cCsv::SetNumber(uint32_t row, uint32_t col, double value) {
  Cell(row, col) = value == double(NO_VALUE) ? std::string("-") : NumberText(value);
}

void cCsv::SetDateTime(uint32_t row, uint32_t col, uint32_t year, uint32_t month, uint32_t day, uint32_t hour,
                       uint32_t minute, uint32_t second, uint32_t millisecond, uint32_t format) {
  // Fields and the separators before them.
  const auto join = [](std::initializer_list<std::pair<uint32_t, int>> fields, char separator) {
    std::string text;
    for (const auto& [value, width] : fields) {
      if (!text.empty()) text += separator;
      text += FixedDigits(value, width);
    }
    return text;
  };
  std::string text;
  if (format == dt_Date) {
    text = join({{year, 2}, {month + 1, 2}, {day, 2}}, '-');
  } else {
    text = join({{hour, 2}, {minute, 2}, {second, 2}}, ':');
    if (format == dt_TimeWithMilliseconds) {
      text += '.';
      text += FixedDigits(millisecond, 3);
    }
  }
  Cell(row, col) = text;
}

void cCsv::SetColumnWidth(uint32_t, uint32_t) {}

void cCsv::AppendRow(std::string& text, std::span<const std::string> line, bool forClipboard) const {
  for (size_t i = 0; i < line.size(); ++i) {
    if (i) text += separator;
    if (forClipboard)
      AppendBlanked(text, line[i]);
    else if (NeedsQuotes(line[i], separator))
      text += Quoted(line[i]);
    else
      text += line[i];
  }
  text += '\n';
}

std::string cCsv::ClipboardText() const {
  if (order == ro_RowsInOrder) return std::string();
  // One block of the final size: a table of some hundred megabytes grown by doubling moves it many times.
  size_t size = 0;
  for (const std::vector<std::string>& line : cells) {
    size += line.empty() ? 1 : line.size();
    for (const std::string& cell : line) size += cell.size();
  }
  std::string text;
  text.reserve(size);
  for (const std::vector<std::string>& line : cells) AppendRow(text, line, true);
  return text;
}

bool cCsv::Save() {
  if (order == ro_RowsInOrder) {
    const std::unique_ptr<cReplacingFile> file = std::move(stream);
    if (!file || streamFailed || missed) return false;
    if (rowSize > 0) AppendRow(streamed, std::span(rowCells.data(), rowSize), false);
    rowSize = 0;
    cFileIdentity identity;
    return file->Write(streamed) && file->Commit(identity);
  }
  cReplacingFile file(fileName);
  if (file.Status() != fw_Ok) return false;
  std::string text;
  for (const std::vector<std::string>& line : cells) {
    AppendRow(text, line, false);
    if (text.size() >= kWriteSize) {
      if (!file.Write(text)) return false;
      text.clear();
    }
  }
  cFileIdentity identity;
  return file.Write(text) && file.Commit(identity);
}

std::unique_ptr<cExport> CreateCsv(const std::string& fileName, const std::string& separator, eRowOrder order) {
  return std::make_unique<cCsv>(fileName, separator, order);
}

}  // namespace Export
