#include "data/fieldtable.h"

#include <array>
#include <cstring>
#include <limits>

#include "core/tools/codepage.h"
#include "core/tools/novalue.h"
#include "core/tools/utf8text.h"

namespace {

// Offsets and lengths are 31 bits: a file is read up to 2 GiB.
constexpr size_t kMaxBytes = std::numeric_limits<int32_t>::max();

// The bytes that end a run of plain field bytes, outside quotes and inside them.
struct cStops {
  std::array<bool, 256> outside{};
  std::array<bool, 256> inside{};
  cStops() {
    for (const char c : {'"', '\r', '\n'}) outside[uint8_t(c)] = inside[uint8_t(c)] = true;
    outside[uint8_t(';')] = true;
  }
};
const cStops stops;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    // Eight ASCII bytes at a time.
    if (i + 8 <= n) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    const uint8_t lead = p[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    size_t length;
    uint8_t low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (i + length > n || p[i + 1] < low || p[i + 1] > high) return false;
    for (size_t k = 2; k < length; ++k)
      if (!IsContinuation(p[i + k])) return false;
    i += length;
  }
  return true;
}

}  // namespace

cFieldTable cFieldTable::FromFileBytes(std::string_view bytes) { return TakeFileBytes(std::string(bytes)); }

cFieldTable cFieldTable::TakeFileBytes(std::string&& bytes) {
  if (std::string_view(bytes).substr(0, 3) == "\xEF\xBB\xBF") bytes.erase(0, 3);
  cFieldTable table;
  if (IsValidUtf8(bytes))
    table.text = std::move(bytes);
  else
    table.text = BytesToText(bytes).utf8_string();
  if (table.text.size() > kMaxBytes) table.text.resize(kMaxBytes);
  // Generous: pages of the reserve that are never written cost nothing.
  table.fields.reserve(table.text.size() / 2 + 1);
  table.lines.reserve(table.text.size() / 8 + 1);
  table.firstField.reserve(table.text.size() / 8 + 2);
  table.Split(0, table.text.size(), true);
  return table;
}

cFieldTable::cFieldTable(const wxArrayString& lines) {
  for (const wxString& line : lines) AddLine(line);
}

void cFieldTable::AddLine(const wxString& line) {
  const std::string utf8 = ToStrictUtf8(line);
  if (text.size() + utf8.size() > kMaxBytes) return;
  const size_t from = text.size();
  text += utf8;
  if (utf8.empty()) {
    lines.push_back({uint32_t(from), 0});
    firstField.push_back(uint32_t(fields.size()));
    return;
  }
  Split(from, text.size(), false);
}

void cFieldTable::Split(size_t from, size_t to, bool lineEnds) {
  const char* in = text.data();
  size_t i = from;
  while (i < to) {
    const size_t lineStart = i;
    bool quoted = false;
    // A field without quotes is a view of the line; one with quotes is copied without them.
    size_t fieldStart = i;
    bool copied = false;
    auto endField = [&](size_t end) {
      if (copied) {
        fields.push_back({uint32_t(fieldStart), uint32_t(unquoted.size() - fieldStart) | kUnquoted});
      } else {
        fields.push_back({uint32_t(fieldStart), uint32_t(end - fieldStart)});
      }
    };
    auto startCopy = [&](size_t end) {
      if (copied) return;
      const size_t at = unquoted.size();
      unquoted.append(in + fieldStart, end - fieldStart);
      fieldStart = at;
      copied = true;
    };
    for (;;) {
      const std::array<bool, 256>& stop = quoted ? stops.inside : stops.outside;
      size_t end = i;
      while (end < to && !stop[uint8_t(in[end])]) ++end;
      if (copied) unquoted.append(in + i, end - i);
      i = end;
      if (i == to) break;
      const char c = in[i];
      if (c == '\r' || c == '\n') {
        if (lineEnds) break;
        if (copied) unquoted += c;
        ++i;
      } else if (c == '"') {
        startCopy(i);
        if (quoted && i + 1 < to && in[i + 1] == '"') {
          unquoted += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        endField(i);
        ++i;
        fieldStart = i;
        copied = false;
      }
    }
    // An empty last field is dropped.
    if (copied ? unquoted.size() > fieldStart : i > fieldStart) endField(i);
    lines.push_back({uint32_t(lineStart), uint32_t(i - lineStart)});
    firstField.push_back(uint32_t(fields.size()));
    if (i < to) i += in[i] == '\r' && i + 1 < to && in[i + 1] == '\n' ? 2 : 1;
  }
}

int cFieldTable::FieldCount(int row) const {
  return row >= 0 && row < LineCount() ? int(firstField[size_t(row) + 1] - firstField[size_t(row)]) : 0;
}

std::string_view cFieldTable::View(int row, int column, bool trim) const {
  if (column < 0 || column >= FieldCount(row)) return {};
  const cSpan span = fields[firstField[size_t(row)] + size_t(column)];
  std::string_view field = span.length & kUnquoted
                               ? std::string_view(unquoted.data() + span.offset, span.length & ~kUnquoted)
                               : std::string_view(text.data() + span.offset, span.length);
  if (trim) {
    while (!field.empty() && IsBlank(field.front())) field.remove_prefix(1);
    while (!field.empty() && IsBlank(field.back())) field.remove_suffix(1);
  }
  return field;
}

wxString cFieldTable::Field(int row, int column, bool trim) const { return FieldText(View(row, column, trim)); }

wxString cFieldTable::LineText(int row) const {
  if (row < 0 || row >= LineCount()) return wxString();
  const cSpan span = lines[size_t(row)];
  return FieldText(std::string_view(text.data() + span.offset, span.length));
}

wxArrayString cFieldTable::Lines() const {
  wxArrayString all;
  all.reserve(lines.size());
  for (int row = 0; row < LineCount(); ++row) all.Add(LineText(row));
  return all;
}

wxArrayString SplitDataFileLine(const wxString& line) {
  cFieldTable table;
  table.AddLine(line);
  wxArrayString fields;
  for (int column = 0; column < table.FieldCount(0); ++column) fields.Add(table.Field(0, column, false));
  return fields;
}

wxString FieldText(std::string_view utf8) {
  // An empty view may point at the next field's bytes, which wx would take for a text that failed to decode.
  return utf8.empty() ? wxString() : wxString::FromUTF8Unchecked(utf8.data(), utf8.size());
}

const wxString& NumberText(std::string_view bytes, wxString& scratch) {
  wchar_t wide[64];
  if (bytes.size() <= std::size(wide)) {
    for (size_t i = 0; i < bytes.size(); ++i) wide[i] = wchar_t(uint8_t(bytes[i]));
    scratch.assign(wide, bytes.size());
  } else {
    std::wstring longer(bytes.size(), L'\0');
    for (size_t i = 0; i < bytes.size(); ++i) longer[i] = wchar_t(uint8_t(bytes[i]));
    scratch = longer;
  }
  return scratch;
}
