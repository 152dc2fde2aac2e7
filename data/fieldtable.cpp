#include "data/fieldtable.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/tools/codepage.h"
#include "core/tools/novalue.h"
#include "core/tools/utf8text.h"

namespace {

// Offsets and lengths are 31 bits: a file is read up to 2 GiB.
constexpr size_t kMaxBytes = std::numeric_limits<int32_t>::max();

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// A bit for each CR and LF among the count bytes at in (at most 64), the first byte the lowest bit; highs is
// set non-zero when one of them is above ASCII. Sixty-four bytes are read as four blocks: a file is cut by
// its line ends' bits, a few instructions a line instead of a test a block.
uint64_t LineEndBits(const char* in, size_t count, uint64_t& highs) {
  uint64_t bits = 0;
  size_t i = 0;
#if defined(__SSE2__)
  if (count == 64) {
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    __m128i high = _mm_setzero_si128();
    for (; i < 64; i += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
      high = _mm_or_si128(high, block);
      bits |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr)))))
              << i;
    }
    highs |= uint64_t(_mm_movemask_epi8(high));
    return bits;
  }
#endif
  for (; i < count; ++i) {
    highs |= uint64_t(uint8_t(in[i]) & 0x80);
    if (in[i] == '\r' || in[i] == '\n') bits |= uint64_t(1) << i;
  }
  return bits;
}

#if defined(__SSE2__)
// From offset 16 - n on, sixteen lanes of which the first n are set: the bytes of a block that are in the line.
alignas(32) constexpr char kInLineLanes[32] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
#else
// The high bit of every byte of word that equals c, and no other bit.
uint64_t BytesEqual(uint64_t word, char c) {
  constexpr uint64_t kLows = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t x = word ^ (0x0101010101010101ull * uint8_t(c));
  return ~(((x & kLows) + kLows) | x | kLows);
}
#endif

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
    const cUtf8Lead rule = Utf8LeadOf(lead);
    if (rule.follow < 0) return false;
    const size_t length = size_t(rule.follow) + 1;
    if (i + length > n || p[i + 1] < rule.low || p[i + 1] > rule.high) return false;
    for (size_t k = 2; k < length; ++k)
      if (!IsContinuation(p[i + k])) return false;
    i += length;
  }
  return true;
}

}  // namespace

void cLineFields::GrowEnds(size_t least) { ends.resize(std::max(ends.size() * 2, least)); }

[[gnu::always_inline]] inline bool cLineFields::SplitPlain(std::string_view bytes, size_t readable) {
  const char* in = bytes.data();
  const size_t n = bytes.size();
  // Room for the ends, at most one a byte and the one before the line, asked once a line.
  if (n + 2 > ends.size()) GrowEnds(n + 2);
  ends[0] = ~uint32_t(0);
  // Each separator ends a field: its place is all that is written for it.
  uint32_t* const first = ends.data() + 1;
  uint32_t* out = first;
  size_t i = 0;
#if defined(__SSE2__)
  // The separators of up to 64 bytes gather in one mask and are taken from it first byte first: one loop a
  // stretch, not one a block. Quotes and the bytes after the blank up to ASCII (a signed comparison) gather
  // as blocks and are looked at once a line: a line of only such bytes is tight, which TightTail and View
  // would otherwise read most lines a second time to know.
  const __m128i quote = _mm_set1_epi8('"'), separator = _mm_set1_epi8(';');
  const __m128i blank = _mm_set1_epi8(' ');
  __m128i quotes = _mm_setzero_si128(), printable = _mm_set1_epi8(-1);
  auto take = [&out](uint64_t bits, size_t from) {
    for (; bits != 0; bits &= bits - 1) *out++ = uint32_t(from + size_t(std::countr_zero(bits)));
  };
  // The separator bits of a block; its quotes and loose bytes gathered.
  auto block = [&](__m128i bytes16) {
    quotes = _mm_or_si128(quotes, _mm_cmpeq_epi8(bytes16, quote));
    printable = _mm_and_si128(printable, _mm_cmpgt_epi8(bytes16, blank));
    return uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes16, separator))));
  };
  auto load = [in](size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at)); };
  for (; i + 64 <= n; i += 64)
    take(block(load(i)) | block(load(i + 16)) << 16 | block(load(i + 32)) << 32 | block(load(i + 48)) << 48, i);
  uint64_t separators = 0;
  for (; i + 16 <= n; i += 16) separators |= block(load(i)) << (i & 63);
  if (i < n) {
    // The last bytes as one more block: read beyond the line where the bytes after it may be read, else
    // copied out; the bytes after the line are made digits, which are neither quotes nor separators and are
    // printable.
    const size_t rest = n - i;
    __m128i last;
    if (readable - i >= 16) {
      last = load(i);
    } else {
      alignas(16) char copy[16] = {};
      std::memcpy(copy, in + i, rest);
      last = _mm_load_si128(reinterpret_cast<const __m128i*>(copy));
    }
    const __m128i inLine = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kInLineLanes + 16 - rest));
    separators |= block(_mm_or_si128(_mm_and_si128(last, inLine), _mm_andnot_si128(inLine, _mm_set1_epi8('0'))))
                  << (i & 63);
    i = n;
  }
  if (_mm_movemask_epi8(quotes) != 0) return false;
  take(separators, (n - 1) & ~size_t(63));
  bool tightBytes = _mm_movemask_epi8(printable) == 0xFFFF;
#else
  (void)readable;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= n; i += 8) {
      uint64_t word;
      std::memcpy(&word, in + i, 8);
      if (BytesEqual(word, '"')) return false;
      for (uint64_t separators = BytesEqual(word, ';'); separators != 0; separators &= separators - 1)
        *out++ = uint32_t(i + size_t(std::countr_zero(separators)) / 8);
    }
  }
  // The bytes read as words are not looked at: the line counts as loose, TightTail reads them and View trims.
  bool tightBytes = i == 0;
  for (; i < n; ++i) {
    if (in[i] == '"') return false;
    if (in[i] == ';') *out++ = uint32_t(i);
    tightBytes &= uint8_t(in[i]) > ' ' && uint8_t(in[i]) < 0x80;
  }
#endif
  // An empty last field is dropped.
  if (n > size_t(out[-1] + 1)) *out++ = uint32_t(n);
  count = size_t(out - first);
  tight = tightBytes;
  return true;
}

namespace {

#if defined(__SSE2__)
// The lanes of the bytes that are digits: they are moved to the lowest signed bytes, -128 to -119, so that one
// signed comparison finds them.
__m128i DigitLanes(__m128i bytes) {
  return _mm_cmplt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(char(0x80 - '0'))), _mm_set1_epi8(char(0x80 + 10)));
}
#endif

// Whether every byte is a digit or ';', sixteen at a time.
bool DigitsAndSeparators(const char* in, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i separator = _mm_set1_epi8(';');
  auto block = [&](size_t at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
    return _mm_movemask_epi8(_mm_or_si128(DigitLanes(bytes), _mm_cmpeq_epi8(bytes, separator))) == 0xFFFF;
  };
  for (; i + 16 <= n; i += 16)
    if (!block(i)) return false;
  // The block that ends the run looks at some bytes again.
  if (i < n && n >= 16) return block(n - 16);
#endif
  for (; i < n; ++i)
    if (in[i] != ';' && unsigned(uint8_t(in[i])) - unsigned('0') > 9) return false;
  return true;
}

// The number that the first length bytes at in make (1 to 8 digits), when all eight bytes at in are digits or
// ';': the bytes behind the field are shifted out and the digits summed in pairs, fours and eights, three
// multiplications instead of one a digit.
uint32_t EightByteDigits(const char* in, uint32_t length) {
  uint64_t word;
  std::memcpy(&word, in, 8);
  // No byte is below '0', so the subtraction borrows nowhere; the first digit lands in the lowest kept byte.
  uint64_t digits = (word - 0x3030303030303030u) << (8 * (8 - length));
  digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFu;
  digits = (digits * 100 + (digits >> 16)) & 0x0000FFFF0000FFFFu;
  return uint32_t((digits * 10000 + (digits >> 32)) & 0xFFFFFFFFu);
}

#if defined(__SSE2__)
// The numbers of four fields of three digits that the sixteen bytes hold as "ddd;ddd;ddd;ddd;" (the last ';'
// not looked at): the digits are weighted 100, 10 and 1 in sixteen-bit lanes and each field's two sums added.
// zeroInFront is set for a field that begins with '0'.
void ThreeDigitValues(__m128i bytes, int32_t* out, bool& zeroInFront) {
  const __m128i digits = _mm_sub_epi8(bytes, _mm_set1_epi8('0')), zero = _mm_setzero_si128();
  // The separator's lane weighs nothing.
  const __m128i weights = _mm_setr_epi16(100, 10, 1, 0, 100, 10, 1, 0);
  const __m128 low = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpacklo_epi8(digits, zero), weights));
  const __m128 high = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpackhi_epi8(digits, zero), weights));
  const __m128i hundredsAndTens = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
  const __m128i ones = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi32(hundredsAndTens, ones));
  zeroInFront |= (_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('0'))) & 0x1111) != 0;
}

// When the four fields from start end at ends[0] to ends[3] as fields of three digits do (start + 3, + 7, + 11,
// + 15), ThreeDigitValues of the sixteen bytes at in, which are digits and ';'.
bool FourThreeDigitFields(const char* in, uint32_t start, const uint32_t* ends, int32_t* out, bool& zeroInFront) {
  const __m128i wanted = _mm_add_epi32(_mm_set1_epi32(int32_t(start)), _mm_setr_epi32(3, 7, 11, 15));
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ends)), wanted)) != 0xFFFF)
    return false;
  ThreeDigitValues(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), out, zeroInFront);
  return true;
}
#endif

}  // namespace

bool cLineFields::ShortDigitFields(int column, int32_t* out, size_t fieldCount, bool& written) const {
  if (!plain || fieldCount == 0 || column < 0 || size_t(column) + fieldCount != count) return false;
  bool zeroInFront = false;
  const uint32_t runEnd = ends[count];
  size_t k = 0;
#if defined(__SSE2__)
  // A trace's samples of three digits, four in each sixteen bytes, are read as the bytes stand: each block
  // is checked by its own bytes, digits with a ';' after every three, without the fields' ends. The last
  // four end the run, their block one byte beyond it, which is read where the bytes after the line may be.
  for (uint32_t start = ends[size_t(column)] + 1; k + 4 <= fieldCount; k += 4, start += 16) {
    const bool last = k + 4 == fieldCount;
    if ((last ? start + 15 != runEnd : start + 16 > runEnd) || start + 16 > readable) break;
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + start));
    const unsigned looked = last ? 0x7FFFu : 0xFFFFu;
    const auto digits = unsigned(_mm_movemask_epi8(DigitLanes(bytes)));
    const auto separators = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(';'))));
    if ((digits & looked) != 0x7777u || (separators & looked) != (0x8888u & looked)) break;
    ThreeDigitValues(bytes, out + k, zeroInFront);
  }
  if (k == fieldCount) {
    if (zeroInFront) written = false;
    return true;
  }
#endif
  // With only digits and separators in the rest of the run, each field is digits alone: they are summed
  // unchecked.
  const uint32_t from = ends[size_t(column) + k] + 1;
  if (!DigitsAndSeparators(line + from, runEnd - from)) return false;
  const uint32_t* end = ends.data() + column + 1 + k;
  for (; k < fieldCount; ++k, ++end) {
    const uint32_t start = end[-1] + 1, length = *end - start;
#if defined(__SSE2__)
    // Four fields of three digits each, the sixteen bytes at start in the run: read together.
    if (length == 3 && k + 4 <= fieldCount && start + 16 <= runEnd &&
        FourThreeDigitFields(line + start, start, end, out + k, zeroInFront)) {
      k += 3;
      end += 3;
      continue;
    }
#endif
    // None, or ten digits and more.
    if (length - 1 >= 9) return false;
    int32_t value = 0;
    if (std::endian::native == std::endian::little && length <= 8 && start + 8 <= runEnd) {
      value = int32_t(EightByteDigits(line + start, length));
    } else {
      for (const char* digit = line + start; digit != line + *end; ++digit) value = value * 10 + (*digit - '0');
    }
    out[k] = value;
    zeroInFront |= length > 1 && line[start] == '0';
  }
  if (zeroInFront) written = false;
  return true;
}

std::string_view cLineFields::TightTail(int column) const {
  if (!plain || unsigned(column) >= count || line[length - 1] == ';') return {};
  const uint32_t offset = ends[size_t(column)] + 1;
  const char* const from = line + offset;
  const size_t n = length - offset;
  if (tight) return std::string_view(from, n);
  size_t i = 0;
#if defined(__SSE2__)
  // A signed comparison: the bytes above ASCII are below zero.
  const __m128i firstPrintable = _mm_set1_epi8('!');
  __m128i loose = _mm_setzero_si128();
  auto take = [&](size_t at) {
    loose = _mm_or_si128(loose,
                         _mm_cmplt_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)), firstPrintable));
  };
  for (; i + 16 <= n; i += 16) take(i);
  // The block that ends the tail looks at some bytes again, which changes nothing.
  if (i < n && n >= 16) {
    take(n - 16);
    i = n;
  }
  if (_mm_movemask_epi8(loose) != 0) return {};
#endif
  for (; i < n; ++i)
    if (uint8_t(from[i]) <= ' ' || uint8_t(from[i]) >= 0x80) return {};
  return std::string_view(from, n);
}

void cLineFields::Split(std::string_view bytes, size_t readable) {
  line = bytes.data();
  length = bytes.size();
  this->readable = readable;
  plain = SplitPlain(bytes, readable);
  if (!plain) SplitQuoted(bytes);
}

void cLineFields::SplitQuoted(std::string_view bytes) {
  // The fields are copied without their quotes, one ';' between each two, and found there as in a plain line;
  // SplitPlain has made room for the ends.
  unquoted.clear();
  uint32_t* const first = ends.data() + 1;
  uint32_t* out = first;
  const char* in = bytes.data();
  const size_t to = bytes.size();
  size_t i = 0;
  bool quoted = false;
  for (;;) {
    size_t end = i;
    if (quoted)
      while (end < to && in[end] != '"') ++end;
    else
      while (end < to && in[end] != '"' && in[end] != ';') ++end;
    unquoted.append(in + i, end - i);
    i = end;
    if (i == to) break;
    if (in[i] == '"') {
      if (quoted && i + 1 < to && in[i + 1] == '"') {
        unquoted += '"';
        i += 2;
      } else {
        quoted = !quoted;
        ++i;
      }
    } else {
      *out++ = uint32_t(unquoted.size());
      unquoted += ';';
      ++i;
    }
  }
  // An empty last field is dropped.
  if (unquoted.size() > size_t(out[-1] + 1)) *out++ = uint32_t(unquoted.size());
  count = size_t(out - first);
  line = unquoted.data();
  tight = false;
}

std::string_view cLineFields::Trimmed(std::string_view field) {
  while (!field.empty() && IsBlank(field.front())) field.remove_prefix(1);
  while (!field.empty() && IsBlank(field.back())) field.remove_suffix(1);
  return field;
}

cFieldTable cFieldTable::FromFileBytes(std::string_view bytes) { return TakeFileBytes(std::string(bytes)); }

cFieldTable cFieldTable::TakeFileBytes(std::string&& bytes) {
  if (std::string_view(bytes).substr(0, 3) == "\xEF\xBB\xBF") bytes.erase(0, 3);
  cFieldTable table;
  table.text = std::move(bytes);
  // The lines are found as the bytes stand; only a file with bytes above ASCII is checked for UTF-8, and one
  // that is none is converted from Windows-1252 and cut into lines again. A file above the limit is checked
  // whole before it is cut to the limit.
  const bool fits = table.text.size() <= kMaxBytes;
  if (fits && table.CutLines()) return table;
  if (!IsValidUtf8(table.text)) table.text = BytesToText(table.text).utf8_string();
  if (table.text.size() > kMaxBytes) table.text.resize(kMaxBytes);
  table.lines.clear();
  table.CutLines();
  return table;
}

bool cFieldTable::CutLines() {
  const char* in = text.data();
  const size_t n = text.size();
  uint64_t highs = 0;
  // Generous for lines of records: pages of the reserve that are never written cost nothing.
  lines.reserve(n / 24 + 1);
  size_t start = 0;
  // The LF of a CR LF, which ends no line of its own; it may lie in the next stretch.
  size_t pairedLf = n;
  for (size_t at = 0; at < n; at += 64) {
    for (uint64_t bits = LineEndBits(in + at, std::min<size_t>(64, n - at), highs); bits != 0; bits &= bits - 1) {
      const size_t end = at + size_t(std::countr_zero(bits));
      if (end == pairedLf) continue;
      lines.push_back({uint32_t(start), uint32_t(end - start)});
      start = end + 1;
      if (in[end] == '\r' && start < n && in[start] == '\n') {
        pairedLf = start;
        ++start;
      }
    }
  }
  // A last line without line end counts, an empty one does not.
  if (start < n) lines.push_back({uint32_t(start), uint32_t(n - start)});
  // Line ends are ASCII: the bytes between the lines add no high bit.
  return highs == 0;
}

cFieldTable::cFieldTable(const wxArrayString& lines) {
  for (const wxString& line : lines) AddLine(line);
}

void cFieldTable::AddLine(const wxString& line) {
  const std::string utf8 = ToStrictUtf8(line);
  if (text.size() + utf8.size() > kMaxBytes) return;
  split.row = -1;
  lines.push_back({uint32_t(text.size()), uint32_t(utf8.size())});
  text += utf8;
}

int cFieldTable::FindLineWith(char byte, int row) const {
  while (row >= 0 && row < LineCount()) {
    const size_t from = lines[size_t(row)].offset;
    const void* found = std::memchr(text.data() + from, byte, text.size() - from);
    if (!found) break;
    const auto at = uint32_t(static_cast<const char*>(found) - text.data());
    // The last line that starts at or before the byte; a byte between lines (a line end) goes on after it.
    const auto after = std::upper_bound(lines.begin() + row, lines.end(), at,
                                        [](uint32_t offset, const cSpan& span) { return offset < span.offset; });
    row = int(after - lines.begin()) - 1;
    if (at < lines[size_t(row)].offset + lines[size_t(row)].length) return row;
    ++row;
  }
  return LineCount();
}

const cLineFields& cFieldTable::FieldsOf(int row) const {
  if (split.row != row) {
    SplitLine(row, split.fields);
    split.row = row;
  }
  return split.fields;
}

int cFieldTable::FieldCount(int row) const { return FieldsOf(row).Count(); }

std::string_view cFieldTable::View(int row, int column, bool trim) const { return FieldsOf(row).View(column, trim); }

wxString cFieldTable::Field(int row, int column, bool trim) const { return FieldText(View(row, column, trim)); }

wxString cFieldTable::LineText(int row) const { return FieldText(LineBytes(row)); }

wxArrayString cFieldTable::Lines() const {
  wxArrayString all;
  all.reserve(lines.size());
  for (int row = 0; row < LineCount(); ++row) all.Add(LineText(row));
  return all;
}

wxArrayString SplitDataFileLine(const wxString& line) {
  cLineFields split;
  const std::string utf8 = ToStrictUtf8(line);
  split.Split(utf8);
  wxArrayString fields;
  for (int column = 0; column < split.Count(); ++column) fields.Add(FieldText(split.View(column, false)));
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
