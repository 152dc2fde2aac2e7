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
// Room for any double in positional form: 309 digits before the point, or 324 places after it.
constexpr size_t kNumberRoom = 400;

// The last width digits of value, zeros in front: 2015 in two digits is "15".
char* PutFixedDigits(char* out, uint32_t value, int width) {
  for (int i = width - 1; i >= 0; --i, value /= 10) out[i] = char('0' + value % 10);
  return out + width;
}

// Whether the whole text reads as a finite number ("-3.5", "+2", "1e5").
bool ReadsAsNumber(std::string_view text) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  double value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last && std::isfinite(value);
}

bool StartsFormula(std::string_view text) {
  if (text.empty()) return false;
  const char c = text.front();
  return (c == '=' || c == '+' || c == '-' || c == '@') && !ReadsAsNumber(text);
}

void AppendCsvQuoted(std::string& text, std::string_view cell) {
  text += '"';
  for (char c : cell) {
    if (c == '"') text += '"';
    text += c;
  }
  text += '"';
}

void AppendBlanked(std::string& text, const std::string& cell) {
  for (char c : cell) text += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
}

// The shortest positional text that reads back as value. A whole number below 2^53 is its integer's digits,
// which is what the general form gives it, only without the search for the shortest digits.
char* PutNumberChars(char* out, double value) {
  if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0 && !(value == 0 && std::signbit(value)))
    return std::to_chars(out, out + kNumberRoom, int64_t(value)).ptr;
  return std::to_chars(out, out + kNumberRoom, value, std::chars_format::fixed).ptr;
}

// value / 10^decimals (decimals up to 22) without its trailing zeros. It has at most ten significant digits,
// so no shorter text reads back as the double nearest it: this is the text that double's shortest form has.
char* PutFixedPointChars(char* out, int32_t value, uint32_t decimals) {
  uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
  while (decimals > 0 && magnitude % 10 == 0) {
    magnitude /= 10;
    --decimals;
  }
  char reversed[10];
  uint32_t count = 0;
  do {
    reversed[count++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *out++ = '-';
  if (count <= decimals) {
    *out++ = '0';
    *out++ = '.';
    for (uint32_t i = count; i < decimals; ++i) *out++ = '0';
    while (count > 0) *out++ = reversed[--count];
    return out;
  }
  const uint32_t whole = count - decimals;
  for (uint32_t i = 0; i < whole; ++i) *out++ = reversed[--count];
  if (count > 0) *out++ = '.';
  while (count > 0) *out++ = reversed[--count];
  return out;
}

}  // namespace

std::string NumberText(double value) {
  char text[kNumberRoom];
  return std::string(text, PutNumberChars(text, value));
}

std::string FixedPointText(int32_t value, uint32_t decimals) {
  char text[48];
  return std::string(text, PutFixedPointChars(text, value, decimals));
}

cCsv::cCsv(std::string fileName, std::string separator, eRowOrder order, eReplaceTarget whose)
    : fileName(std::move(fileName)), separator(std::move(separator)), order(order), whose(whose) {
  for (const char c : {'"', '\r', '\n'}) quoteFor[uint8_t(c)] = true;
  if (this->separator.size() == 1) quoteFor[uint8_t(this->separator[0])] = true;
  // A number's text is made of these; unless the separator is too, it never needs quotes.
  const std::string_view numberChars = "+-.0123456789";
  numbersPlain = this->separator.find_first_not_of(numberChars) != std::string::npos &&
                 std::none_of(numberChars.begin(), numberChars.end(), [&](char c) { return quoteFor[uint8_t(c)]; });
  if (order == ro_RowsInOrder) {
    stream = std::make_unique<cReplacingFile>(this->fileName, whose);
    streamFailed = stream->Status() != fw_Ok;
  }
}

cCsv::cCsv(cCsv&&) noexcept = default;
cCsv& cCsv::operator=(cCsv&&) noexcept = default;
cCsv::~cCsv() = default;

void cCsv::StreamRowsBefore(uint32_t row) {
  // Rows never written between the kept one and row: empty lines, as a grid grown to row holds them.
  streamed.append(size_t(row - firstRow), '\n');
  rowSize = 0;
  firstRow = row;
  if (streamed.size() >= kWriteSize) {
    streamFailed = streamFailed || !stream->Write(streamed);
    streamed.clear();
  }
}

void cCsv::AppendFileCell(std::string& text, std::string_view cell) const {
  bool quoted = false;
  for (const char c : cell) quoted |= quoteFor[uint8_t(c)];
  if (!quoted && separator.size() > 1) quoted = cell.find(separator) != std::string_view::npos;
  if (quoted)
    AppendCsvQuoted(text, cell);
  else
    text.append(cell);
}

void cCsv::PutStreamed(uint32_t row, uint32_t col, std::string_view text, bool number) {
  // After the save there is no file left to take cells.
  if (!stream || row < firstRow) {
    if (stream) missed = true;
    return;
  }
  if (row > firstRow) StreamRowsBefore(row);
  if (col >= rowSize) {
    // Cells in order go straight behind the row's last; a gap before them holds empty cells.
    if (cellStarts.size() < size_t(col) + 1) cellStarts.resize(size_t(col) + 1);
    for (; rowSize < size_t(col) + 1; ++rowSize) {
      if (rowSize > 0) streamed += separator;
      cellStarts[rowSize] = streamed.size();
    }
    if (number && numbersPlain)
      streamed.append(text);
    else
      AppendFileCell(streamed, text);
    return;
  }
  const size_t begin = cellStarts[col];
  const size_t end = size_t(col) + 1 < rowSize ? cellStarts[col + 1] - separator.size() : streamed.size();
  std::string cell;
  AppendFileCell(cell, text);
  streamed.replace(begin, end - begin, cell);
  for (size_t i = size_t(col) + 1; i < rowSize; ++i) cellStarts[i] = cellStarts[i] - (end - begin) + cell.size();
}

void cCsv::Put(uint32_t row, uint32_t col, std::string_view text, bool number) {
  if (order == ro_RowsInOrder) return PutStreamed(row, col, text, number);
  if (cells.size() < size_t(row) + 1) cells.resize(size_t(row) + 1);
  std::vector<std::string>& line = cells[row];
  if (line.size() < size_t(col) + 1) {
    // A row takes the widest row's room at once: growing it cell by cell leaves freed blocks of every size
    // behind, which slows each later allocation of a large table.
    widest = std::max(widest, size_t(col) + 1);
    if (line.capacity() < size_t(col) + 1) line.reserve(widest);
    line.resize(size_t(col) + 1);
  }
  line[col] = text;
}

void cCsv::SetText(uint32_t row, uint32_t col, const std::string& text) {
  if (StartsFormula(text))
    Put(row, col, "'" + text);
  else
    Put(row, col, text);
}

void cCsv::SetNumber(uint32_t row, uint32_t col, double value, uint32_t) { SetNumber(row, col, value); }

void cCsv::SetNumber(uint32_t row, uint32_t col, double value) {
  if (value == double(NO_VALUE)) return Put(row, col, "-");
  char text[kNumberRoom];
  const std::string_view digits(text, size_t(PutNumberChars(text, value) - text));
  // "nan" and "inf" are no digits.
  Put(row, col, digits, std::isfinite(value));
}

void cCsv::SetFixedPoint(uint32_t row, uint32_t col, int32_t value, uint32_t decimals) {
  if (value == NO_VALUE || decimals > 22) return cExport::SetFixedPoint(row, col, value, decimals);
  char text[48];
  Put(row, col, std::string_view(text, size_t(PutFixedPointChars(text, value, decimals) - text)), true);
}

void cCsv::SetDateTime(uint32_t row, uint32_t col, uint32_t year, uint32_t month, uint32_t day, uint32_t hour,
                       uint32_t minute, uint32_t second, uint32_t millisecond, uint32_t format) {
  char text[16];
  char* end = text;
  if (format == dt_Date) {
    end = PutFixedDigits(end, year, 2);
    *end++ = '-';
    end = PutFixedDigits(end, month + 1, 2);
    *end++ = '-';
    end = PutFixedDigits(end, day, 2);
  } else {
    end = PutFixedDigits(end, hour, 2);
    *end++ = ':';
    end = PutFixedDigits(end, minute, 2);
    *end++ = ':';
    end = PutFixedDigits(end, second, 2);
    if (format == dt_TimeWithMilliseconds) {
      *end++ = '.';
      end = PutFixedDigits(end, millisecond, 3);
    }
  }
  Put(row, col, std::string_view(text, size_t(end - text)));
}

void cCsv::SetColumnWidth(uint32_t, uint32_t) {}

void cCsv::AppendRow(std::string& text, std::span<const std::string> line, bool forClipboard) const {
  for (size_t i = 0; i < line.size(); ++i) {
    if (i) text += separator;
    if (forClipboard)
      AppendBlanked(text, line[i]);
    else
      AppendFileCell(text, line[i]);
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
    if (rowSize > 0) streamed += '\n';
    rowSize = 0;
    cFileIdentity identity;
    return file->Write(streamed) && file->Commit(identity);
  }
  cReplacingFile file(fileName, whose);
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

std::unique_ptr<cExport> CreateCsv(const std::string& fileName, const std::string& separator, eRowOrder order,
                                   eReplaceTarget whose) {
  return std::make_unique<cCsv>(fileName, separator, order, whose);
}

}  // namespace Export
