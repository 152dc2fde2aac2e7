// The reader's short ways through numbers and clock times, and the writer's number field: each must give what
// the general parser and formatter give, for the writer's forms and for everything around them; the reader
// knows the writer's form of a number when the formatter gives it back.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>
#include <gtest/gtest.h>

#include "core/tools/fixedpoint.h"
#include "core/tools/novalue.h"
#include "data/fieldnumber.h"
#include "data/fieldtable.h"

namespace fieldnumber_test {

// Every string of up to four bytes from a small alphabet that holds each byte the short way treats apart.
std::vector<std::string> SmallStrings() {
  const std::string alphabet = "0159.,- x";
  std::vector<std::string> all{""};
  for (size_t from = 0, length = 1; length <= 4; ++length) {
    const size_t to = all.size();
    for (size_t i = from; i < to; ++i)
      for (char c : alphabet) all.push_back(all[i] + c);
    from = to;
  }
  return all;
}

TEST(FieldNumber, FixedPointReadsAsTheGeneralParser) {
  std::vector<std::string> texts = SmallStrings();
  // Lengths around the short way's limit of ten bytes, values around the 32-bit limit, cut decimals.
  for (const char* text : {"2147483647", "2147483648", "9999999999", "999999999", "21474836.47", "21474836.48",
                           "214748364.8", "0000000001", "00000000001", "1.234567891", "0.0000000001", "12.3456",
                           "1.", ".5", ".", "0", "00", "-0", "2147483647.0", "214748.3647", "\xC3\xA4", "1\x80"})
    texts.emplace_back(text);
  std::mt19937 random(74);
  // Half the texts also hold the bytes next to the digits ('/' and ':') and a digit and the point with the
  // high bit set, which a range check one off or a check of the low seven bits would take for them.
  static constexpr char kBytes[] = "012345678.9 /:\xB0\xAE";
  std::uniform_int_distribution<int> length(1, 12), pick(0, 11), rare(0, 15);
  for (int i = 0; i < 40000; ++i) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += kBytes[i % 2 ? pick(random) : rare(random)];
    texts.push_back(text);
  }
  for (const std::string& text : texts)
    for (int decimals = -1; decimals <= 12; ++decimals) {
      const int32_t value = ParseFixedPointBytes(text, decimals);
      ASSERT_EQ(FixedPointField(text, decimals), value) << "\"" << text << "\" with " << decimals << " decimals";
      // The writer's form: what the formatter gives for the value, one from 0 up in ten bytes at most.
      bool written = true;
      ASSERT_EQ(FixedPointFieldAsWritten(text, decimals, written), value) << "\"" << text << "\" with " << decimals;
      char out[kMostFixedPointBytes];
      const bool formatted = decimals >= 0 && value >= 0 && text.size() <= 10 &&
                             std::string_view(out, size_t(PutFixedPointField(out, value, decimals) - out)) == text;
      ASSERT_EQ(written, formatted) << "\"" << text << "\" with " << decimals << " decimals";
    }
}

// A run of fields read in one pass must give each field's value and writer's form as the field-by-field read,
// or refuse the run: the refused ones are read field by field. Whole runs of short digits are never refused,
// wherever they stand in the eight-byte words the short way reads.
TEST(FieldNumber, DigitsRunReadsAsEachField) {
  const std::vector<std::string> fields = {"0",          "7", "00", "07", "10",  "500", "999999999", "1000000000",
                                           "2147483648", "",  " 5", "5 ", "5.0", "-5",  "x",         "\r",
                                           ":",          "5:"};
  std::vector<std::vector<std::string>> runs;
  // Long runs of random fields: each field at every place of the eight-byte words the short way reads.
  std::mt19937 random(11);
  std::uniform_int_distribution<int> length(1, 9), digit(0, 9), odd(0, 80);
  for (int i = 0; i < 3000; ++i) {
    std::vector<std::string> run;
    for (int n = length(random) * 3; n > 0; --n) {
      std::string field;
      for (int k = length(random); k > 0; --k) field += char('0' + digit(random));
      if (odd(random) == 0) field = fields[size_t(odd(random)) % fields.size()];
      // Now and then a zero in front.
      if (odd(random) == 1) field.insert(0, "0");
      run.push_back(field);
    }
    runs.push_back(run);
  }
  // Mostly samples of three digits, as a trace holds them, read four at a time: a field of another length, a
  // zero in front or an odd field at every place of the blocks of four.
  std::uniform_int_distribution<int> other(0, 12);
  for (int i = 0; i < 3000; ++i) {
    std::vector<std::string> run;
    for (int n = 1 + int(random() % 40); n > 0; --n) {
      std::string field;
      const int kind = other(random);
      const int digits = kind == 0 ? length(random) : 3;
      for (int k = digits; k > 0; --k) field += char('0' + digit(random));
      if (kind == 1) field[0] = '0';
      if (kind == 2 && odd(random) < 8) field = fields[size_t(odd(random)) % fields.size()];
      run.push_back(field);
    }
    runs.push_back(run);
  }
  for (const std::string& a : fields) {
    runs.push_back({a});
    for (const std::string& b : fields) {
      runs.push_back({a, b});
      runs.push_back({"500", a, "510", b});
    }
  }
  cLineFields split;
  for (const auto& run : runs) {
    // A line's empty last field is no field: such a run is no line's fields.
    if (run.back().empty()) continue;
    std::string bytes;
    std::vector<int32_t> expected;
    bool expectedWritten = true, allShort = true;
    for (const std::string& field : run) {
      if (&field != &run.front()) bytes += ';';
      bytes += field;
      expected.push_back(FixedPointFieldAsWritten(field, 0, expectedWritten));
      allShort =
          allShort && !field.empty() && field.size() <= 9 && field.find_first_not_of("0123456789") == std::string::npos;
    }
    // From the line's first field, and after a tag and an interval, as a trace stands in a pulse's line; the
    // line alone and in a table, where the bytes after it (a separator and digits) are read with its last block.
    for (const std::string& head : {std::string(), std::string("SG;10;"), std::string("T"), std::string("TSG;10;")}) {
      const bool inTable = !head.empty() && head.front() == 'T';
      const std::string line = inTable ? head.substr(1) + bytes : head + bytes;
      // A line end would cut the line in a table.
      if (inTable && line.find('\r') != std::string::npos) continue;
      const cFieldTable table = cFieldTable::FromFileBytes(line + ";5\r\n" + line);
      if (inTable)
        table.SplitLine(1, split);
      else
        split.Split(line);
      const int column = head.size() <= 1 ? 0 : 2;
      for (const bool startWritten : {true, false}) {
        std::vector<int32_t> values(run.size(), -7);
        bool written = startWritten;
        const bool read = split.ShortDigitFields(column, values.data(), values.size(), written);
        ASSERT_EQ(read, allShort) << "\"" << line << "\"";
        if (!read) {
          ASSERT_EQ(written, startWritten) << "\"" << line << "\"";
          continue;
        }
        ASSERT_EQ(values, expected) << "\"" << line << "\"";
        ASSERT_EQ(written, startWritten && expectedWritten) << "\"" << line << "\"";
      }
      // A count other than the fields to the line's end, or a column out of range, refuses them.
      std::vector<int32_t> room(run.size() + 1);
      bool written = true;
      ASSERT_FALSE(split.ShortDigitFields(column, room.data(), run.size() + 1, written)) << "\"" << line << "\"";
      if (run.size() > 1)
        ASSERT_FALSE(split.ShortDigitFields(column, room.data(), run.size() - 1, written)) << "\"" << line << "\"";
      ASSERT_FALSE(split.ShortDigitFields(-1, room.data(), run.size() + size_t(column) + 1, written));
      // The same fields with a quote in the line go field by field.
      const std::string quoted = "\"\"" + line;
      split.Split(quoted);
      ASSERT_FALSE(split.ShortDigitFields(column, room.data(), run.size(), written)) << "\"" << line << "\"";
      ASSERT_TRUE(written);
    }
  }
}

// The clock as the reader reads it part by part: three parts between colons, the seconds with an optional
// point and milliseconds, each part a whole number.
bool GeneralClock(std::string_view text, int64_t parts[4]) {
  std::string_view pieces[3];
  for (int i = 0; i < 2; ++i) {
    const size_t at = text.find(':');
    if (at == std::string_view::npos) return false;
    pieces[i] = text.substr(0, at);
    text.remove_prefix(at + 1);
  }
  if (text.find(':') != std::string_view::npos) return false;
  pieces[2] = text;
  const size_t point = pieces[2].find('.');
  const std::string_view seconds = pieces[2].substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : pieces[2].substr(point + 1);
  const std::string_view numbers[] = {pieces[0], pieces[1], seconds};
  for (int i = 0; i < 3; ++i) {
    parts[i] = ParseFixedPointBytes(numbers[i], 0);
    if (parts[i] == NO_VALUE) return false;
  }
  parts[3] = fraction.empty() ? 0 : ParseFixedPointBytes(fraction, 0);
  return parts[3] != NO_VALUE;
}

TEST(FieldNumber, ClockAgreesWithThePartByPartReading) {
  std::vector<std::string> texts = {
      "12:00:00",    "23:59:59.999", "00:00:00.5",    "12:00:00.25",  "12:00:00.",  "1:00:00",
      "12:0:00",     "12:00:0",      "12:00:00.1234", " 12:00:00",    "12:00:00 ",  "12-00-00",
      "12:00:00:00", "ab:cd:ef",     "12:00:00.x",    "99:99:99.999", "12:00:00,5", "",
      "12:00:0x.5",  "1x:00:00"};
  std::mt19937 random(1);
  std::uniform_int_distribution<int> pick(0, 14), change(0, 11);
  for (int i = 0; i < 50000; ++i) {
    // The writer's form with one byte changed, dropped or added.
    std::string text = "12:34:56.789";
    text.resize(size_t(std::uniform_int_distribution<int>(8, 12)(random)));
    const auto at = size_t(change(random)) % text.size();
    const char c = "0123456789:. x-"[pick(random)];
    switch (i % 3) {
      case 0: text[at] = c; break;
      case 1: text.erase(at, 1); break;
      default: text.insert(at, 1, c); break;
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    int64_t plain[4] = {-7, -7, -7, -7}, general[4];
    // The writer's form never goes the long way.
    const bool writerForm = (text.size() == 8 || (text.size() >= 10 && text.size() <= 12 && text[8] == '.')) &&
                            text.find_first_not_of("0123456789", 9) == std::string::npos &&
                            text.substr(0, 8).find_first_not_of("0123456789:") == std::string::npos &&
                            text[2] == ':' && text[5] == ':' && std::count(text.begin(), text.begin() + 8, ':') == 2;
    if (!PlainClockField(text, plain[0], plain[1], plain[2], plain[3])) {
      EXPECT_FALSE(writerForm) << "\"" << text << "\"";
      EXPECT_EQ(plain[0], -7) << "\"" << text << "\": nothing is set when the short way declines";
      continue;
    }
    ASSERT_TRUE(GeneralClock(text, general)) << "\"" << text << "\"";
    for (int i = 0; i < 4; ++i) ASSERT_EQ(plain[i], general[i]) << "\"" << text << "\" part " << i;
  }
  int64_t h, m, s, ms;
  ASSERT_TRUE(PlainClockField("07:08:09.5", h, m, s, ms));
  EXPECT_EQ(h * 10000000 + m * 100000 + s * 1000 + ms, 70809005) << ".5 counts 5 ms, as the digits stand";
}

TEST(FieldNumber, WrittenAsTheGeneralFormatter) {
  std::vector<int32_t> values = {0,           1,         -1,     5,         -5,           9,        10,         99,
                                 100,         12345,     -12345, INT32_MAX, NO_VALUE + 1, NO_VALUE, 1000000000, 999999,
                                 -1000000000, 2000000000};
  std::mt19937 random(3);
  for (int i = 0; i < 2000; ++i) values.push_back(int32_t(random()));
  for (int32_t value : values)
    for (int decimals = 0; decimals <= kMostFieldDecimals; ++decimals) {
      std::string expected;
      AppendFixedPointRaw(expected, value, decimals, true);
      char written[kMostFixedPointBytes + 8];
      char* end = PutFixedPointField(written, value, decimals);
      ASSERT_LE(size_t(end - written), kMostFixedPointBytes);
      ASSERT_EQ(std::string(written, size_t(end - written)), expected) << value << " with " << decimals << " decimals";
    }
}

TEST(FieldNumber, ZeroPaddedAsPrintf) {
  const std::vector<int> values = {0,    1,     9,      10, 59, 99,  100,  999,   1000,      1970,
                                   9999, 10000, 123456, -1, -5, -99, -100, -2021, INT32_MAX, INT32_MIN};
  for (int value : values)
    for (int width = 0; width <= 6; ++width) {
      char expected[32];
      const int length = std::snprintf(expected, sizeof expected, "%0*d", width, value);
      char written[32];
      const char* end = PutZeroPadded(written, value, width);
      ASSERT_EQ(std::string(written, size_t(end - written)), std::string(expected, size_t(length)))
          << value << " in width " << width;
    }
}

}  // namespace fieldnumber_test
