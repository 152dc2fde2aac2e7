// Cutting data files into lines and splitting the lines: quotes, doubled quotes, empty fields kept between
// separators, the empty last field dropped, and the table's out-of-range reads.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>
#include <gtest/gtest.h>

#include "core/tools/codepage.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/utf8text.h"
#include "data/fieldtable.h"

namespace fieldtable_test {

TEST(FieldTable, SplitsLines) {
  const struct {
    const char* name;
    const char* line;
    std::vector<const char*> fields;
  } rows[] = {
      {"quotes and doubled quotes", "a;\"b;c\";\"d\"\"e\";;f;", {"a", "b;c", "d\"e", "", "f"}},
      {"empty line", "", {}},
      {"one separator", ";", {""}},
      {"quote inside a field", "ab\"c;d\"e;f", {"abc;de", "f"}},
      {"unbalanced quote", "a;\"b;c", {"a", "b;c"}},
      {"blanks kept", " a ; b", {" a ", " b"}},
  };
  for (const auto& row : rows) {
    const wxArrayString fields = SplitDataFileLine(row.line);
    ASSERT_EQ(fields.size(), row.fields.size()) << row.name;
    for (size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(fields[i], row.fields[i]) << row.name << " field " << i;
  }
}

TEST(FieldTable, ReadsTrimmedAndOutOfRange) {
  wxArrayString lines;
  lines.Add(" 2021-03-04 ;\t12:30:05 ;F");
  lines.Add("");
  const cFieldTable table(lines);
  EXPECT_EQ(table.LineCount(), 2);
  EXPECT_EQ(table.FieldCount(0), 3);
  EXPECT_EQ(table.FieldCount(1), 0);
  EXPECT_EQ(table.FieldCount(-1), 0);
  EXPECT_EQ(table.FieldCount(2), 0);
  EXPECT_EQ(table.Field(0, 0, true), "2021-03-04");
  EXPECT_EQ(table.Field(0, 1, true), "12:30:05");
  EXPECT_EQ(table.Field(0, 0, false), " 2021-03-04 ");
  EXPECT_EQ(table.Field(0, 3, true), "");
  EXPECT_EQ(table.Field(5, 0, true), "");
}

TEST(FieldTable, ReadsFileBytes) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::vector<std::string>> rows;  // the fields of each line, UTF-8
  } cases[] = {
      {"CR LF, LF and CR end lines; a last line without end counts",
       "a;b\r\nc\nd\re",
       {{"a", "b"}, {"c"}, {"d"}, {"e"}}},
      {"an empty line between line ends stays, a last empty one does not", "a\r\n\r\nb\r\n", {{"a"}, {}, {"b"}}},
      {"byte-order mark dropped",
       "\xEF\xBB\xBF"
       "x;\xC3\xA4",
       {{"x", "\xC3\xA4"}}},
      {"not UTF-8: Windows-1252", "\xE4;\x80", {{"\xC3\xA4", "\xE2\x82\xAC"}}},
      {"an overlong form is no UTF-8", "\xC0\xAF", {{"\xC3\x80\xC2\xAF"}}},
      {"quotes do not join lines", "\"a;\r\nb\"", {{"a;"}, {"b"}}},
      {"quoted and plain fields side by side", "1;\"x\"\"y\";2;\"\"", {{"1", "x\"y", "2"}}},
  };
  for (const auto& c : cases) {
    const cFieldTable table = cFieldTable::FromFileBytes(c.bytes);
    ASSERT_EQ(table.LineCount(), int(c.rows.size())) << c.name;
    for (int row = 0; row < table.LineCount(); ++row) {
      std::vector<std::string> fields;
      for (int column = 0; column < table.FieldCount(row); ++column)
        fields.emplace_back(table.View(row, column, false));
      EXPECT_EQ(fields, c.rows[size_t(row)]) << c.name << " line " << row;
    }
  }
  const cFieldTable table = cFieldTable::FromFileBytes("a;\"b\";\xC3\xA4\r\nx");
  EXPECT_EQ(table.LineText(0), wxString::FromUTF8("a;\"b\";\xC3\xA4"));
  EXPECT_EQ(table.Field(0, 2, false), wxString::FromUTF8("\xC3\xA4"));
  EXPECT_EQ(table.Lines().size(), 2u);
}

// The lines of bytes cut byte by byte: CR LF, LF or CR end a line; a last line without end counts.
std::vector<std::string> ReferenceLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') {
      line += bytes[i];
      continue;
    }
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Line ends at every place of the sixty-four-byte stretches the table cuts by and of the blocks within them,
// a CR LF across two stretches, runs of empty lines and bytes above ASCII before and after them.
TEST(FieldTable, CutsLinesAsByteByByte) {
  std::vector<size_t> lengths;
  for (size_t length = 1; length <= 40; ++length) lengths.push_back(length);
  for (size_t length = 60; length <= 68; ++length) lengths.push_back(length);
  for (size_t length = 125; length <= 131; ++length) lengths.push_back(length);
  std::vector<std::string> texts;
  for (const size_t length : lengths)
    for (size_t at = 0; at < length; ++at)
      for (const char* end : {"\r\n", "\n", "\r", "\n\r", "\r\r\n\n"}) {
        std::string text(length, 'x');
        text.insert(at, end);
        texts.push_back(text);
        texts.push_back(text + "\xC3\xA4");
      }
  std::mt19937 random(16);
  std::uniform_int_distribution<int> length(0, 200), pick(0, 5);
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += "ab;\r\n\xE4"[pick(random)];
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    const cFieldTable table = cFieldTable::FromFileBytes(text);
    // A lone \xE4 is no UTF-8 (\xC3\xA4 is), so such a text is read as Windows-1252: the reference cuts
    // what the table holds then.
    const std::string held = text.find('\xE4') == std::string::npos ? text : ToStrictUtf8(BytesToText(text));
    const std::vector<std::string> expected = ReferenceLines(held);
    ASSERT_EQ(table.LineCount(), int(expected.size())) << "\"" << text << "\"";
    for (int row = 0; row < table.LineCount(); ++row)
      ASSERT_EQ(table.LineBytes(row), expected[size_t(row)]) << "\"" << text << "\" line " << row;
  }
}

std::vector<std::string> FieldsOf(const cLineFields& split, bool trim) {
  std::vector<std::string> fields;
  for (int column = 0; column < split.Count(); ++column) fields.emplace_back(split.View(column, trim));
  return fields;
}

// The splitting rule read character by character.
std::vector<std::string> ReferenceSplit(std::string_view line) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (line[i] == ';' && !quoted) {
      fields.push_back(field);
      field.clear();
    } else {
      field += line[i];
    }
  }
  if (!field.empty()) fields.push_back(field);
  return fields;
}

// A line without quotes is split the short way; the same line behind an empty pair of quotes, which adds
// nothing to its first field, goes the general way. Both must give the same fields, trimmed or not.
TEST(FieldTable, LinesWithoutQuotesSplitAsTheGeneralWay) {
  std::vector<std::string> lines = {
      "",
      ";",
      ";;",
      "a",
      "a;",
      ";a",
      "a;;b;",
      "2021-03-04;12:00:00.250;O;1;1;101;23.5;401",
      "2021-03-04;12:00:02.500;F;10;1; ;503;1000;250;0.497;52.2;23.5;0.84;~286;Spec:2;uPar1:12.5;uTemp:- 3.3",
      " a ;\tb\t; ;\v;\f",
      "a\rb;c\nd;\r\n",
      "\xE4;\x80\x81;\xC3\xA4;\xFF\xFE;;\x3B",
      std::string("nul\0inside;x", 12),
      "1234567;12345678;123456789",
  };
  // A separator at every place of lines that run over several eight-byte words and sixteen-byte blocks (the
  // last block of a line overlaps the one before it), and a long line.
  for (size_t length = 1; length <= 40; ++length)
    for (size_t at = 0; at < length; ++at) {
      std::string line(length, 'x');
      line[at] = ';';
      if (at + 3 < length) line[at + 3] = ';';
      lines.push_back(line);
    }
  std::string longLine;
  for (int i = 0; i < 20000; ++i) longLine += std::to_string(i) + (i % 7 ? ";" : ";;");
  lines.push_back(longLine);
  lines.push_back(std::string(100000, 'y'));
  cLineFields plain, general;
  for (const std::string& line : lines) {
    const std::string quoted = "\"\"" + line;
    plain.Split(line);
    general.Split(quoted);
    EXPECT_EQ(FieldsOf(plain, false), FieldsOf(general, false)) << "\"" << line.substr(0, 80) << "\"";
    EXPECT_EQ(FieldsOf(plain, true), FieldsOf(general, true)) << "\"" << line.substr(0, 80) << "\"";
    EXPECT_EQ(FieldsOf(plain, false), ReferenceSplit(line)) << "\"" << line.substr(0, 80) << "\"";
    EXPECT_EQ(plain.View(plain.Count(), true), "");
    EXPECT_EQ(plain.View(-1, false), "");
    // From any field on, the plain line's own bytes are its fields with ';' between; a quoted line gives none.
    std::string run;
    for (int column = plain.Count() - 1; column >= 0 && plain.Count() <= 64; --column) {
      run = std::string(plain.View(column, false)) + (column + 1 < plain.Count() ? ";" : "") + run;
      ASSERT_EQ(plain.PlainRun(column), run) << "\"" << line.substr(0, 80) << "\" from " << column;
      ASSERT_EQ(general.PlainRun(column), "") << "\"" << line.substr(0, 80) << "\"";
    }
    EXPECT_EQ(plain.PlainRun(plain.Count()), "");
    EXPECT_EQ(plain.PlainRun(-1), "");
  }
  // A quote in any word of a line, doubled or not, sends the whole line the general way.
  for (const char* inserted : {"\"x;y\"", "\"", "\"a\"\"b\""})
    for (size_t at = 0; at <= 20; ++at) {
      std::string line = "aa;bb;cc;dd;ee;ff;gg";
      line.insert(at, inserted);
      plain.Split(line);
      EXPECT_EQ(FieldsOf(plain, false), ReferenceSplit(line)) << line;
    }
}

// A line of a table is split with the bytes after it in reach: its last block is read with them. What follows
// a line (a quote, separators, blanks, bytes above ASCII in the next line) must change none of its fields,
// its tightness or its plain run, at every length around the blocks and stretches of the split, and for the
// file's last line, whose bytes end with the text.
TEST(FieldTable, TableLinesSplitAsTheyStandAlone) {
  std::vector<std::string> lines;
  for (size_t length = 0; length <= 140; ++length)
    for (const char odd : {'\0', ';', ' ', '"', '\x7F', '\t'}) {
      std::string line(length, '5');
      for (size_t at = 3; at < length; at += 7) line[at] = ';';
      lines.push_back(line);
      // The odd byte at the line's last places and at the start of each block.
      for (size_t at : {length - 1, length - 2, size_t(15), size_t(16), size_t(47), size_t(63), size_t(64)})
        if (odd != '\0' && at < length) {
          std::string changed = line;
          changed[at] = odd;
          lines.push_back(changed);
        }
    }
  cLineFields alone;
  for (const std::string& line : lines)
    for (const char* after : {"\r\n\";;\" ;;\xC3\xA4;\"", "\n;", "\r", ""}) {
      const cFieldTable table = cFieldTable::FromFileBytes("x\r\n" + line + after);
      if (line.empty()) continue;
      ASSERT_EQ(table.LineBytes(1), line);
      cLineFields fields;
      table.SplitLine(1, fields);
      alone.Split(std::string_view(table.LineBytes(1)));
      ASSERT_EQ(FieldsOf(fields, false), ReferenceSplit(line)) << "\"" << line << "\" before \"" << after << "\"";
      ASSERT_EQ(FieldsOf(fields, true), FieldsOf(alone, true)) << "\"" << line << "\"";
      for (int column = -1; column <= fields.Count(); ++column) {
        ASSERT_EQ(fields.TightTail(column), alone.TightTail(column)) << "\"" << line << "\" from " << column;
        ASSERT_EQ(fields.PlainRun(column), alone.PlainRun(column)) << "\"" << line << "\" from " << column;
      }
    }
  // Rows out of range split into no field.
  const cFieldTable table = cFieldTable::FromFileBytes("a;b");
  cLineFields fields;
  for (const int row : {-1, 1}) {
    table.SplitLine(0, fields);
    table.SplitLine(row, fields);
    EXPECT_EQ(fields.Count(), 0) << row;
  }
}

// The tail from a field on is given only when the line has no quote, does not end in ';' and the tail holds no
// blank, control byte or byte above ASCII; a loose byte before the field leaves the tail alone. One reused
// line object throughout: a tight line read after a loose one, and the other way round, must not take the
// verdict of the line before. The trimmed fields of the same lines, which a tight line gives untouched, are
// those of the general trim.
TEST(FieldTable, TightTailOnlyOfLinesWithoutLooseBytes) {
  auto reference = [](std::string_view line, const cLineFields& fields, int column) -> std::string_view {
    if (line.empty() || line.find('"') != std::string_view::npos || line.back() == ';' || column < 0 ||
        column >= fields.Count())
      return {};
    const std::string_view tail = line.substr(size_t(fields.View(column, false).data() - line.data()));
    for (char byte : tail)
      if (uint8_t(byte) <= ' ' || uint8_t(byte) >= 0x80) return {};
    return tail;
  };
  std::vector<std::string> lines = {"", ";", "a", "a;b", "a;b;", "\"a\";b", "2021-03-04;12:00:00.250;O;1;1;101;23.5;401"};
  // Quoted lines whose fields without the quotes are far shorter than the line: no tail of them is read.
  lines.push_back(std::string(40, '"') + "x;y");
  lines.push_back("\"" + std::string(70, '7') + "\";" + std::string(60, '"') + "8");
  // A loose byte at every place of lines under, at and over a block of sixteen, around the tail's field.
  for (const char loose : {' ', '\t', '\v', '\r', '\0', '\x1F', '\x7F', '\x80', '\xE4', '\xFF'})
    for (size_t length : {5u, 15u, 16u, 17u, 31u, 32u, 33u, 47u, 60u})
      for (size_t at = 0; at < length; ++at) {
        std::string line(length, '7');
        for (size_t separator = 2; separator + 1 < length; separator += 4) line[separator] = ';';
        lines.push_back(line);
        line[at] = loose;
        lines.push_back(line);
      }
  auto trimmed = [](std::string_view field) {
    constexpr std::string_view kBlanks = " \t\n\v\f\r";
    while (!field.empty() && kBlanks.find(field.front()) != kBlanks.npos) field.remove_prefix(1);
    while (!field.empty() && kBlanks.find(field.back()) != kBlanks.npos) field.remove_suffix(1);
    return field;
  };
  cLineFields fields;
  for (const std::string& line : lines) {
    fields.Split(line);
    for (int column = -1; column <= fields.Count(); ++column) {
      const std::string_view tail = fields.TightTail(column), expected = reference(line, fields, column);
      ASSERT_EQ(tail, expected) << "\"" << line << "\" from " << column;
      if (!tail.empty()) ASSERT_EQ(tail.data() + tail.size(), line.data() + line.size()) << line;
      ASSERT_EQ(fields.View(column, true), trimmed(fields.View(column, false))) << "\"" << line << "\" " << column;
    }
  }
}

TEST(FieldTable, FindsLinesThatHoldAByte) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<int> rows;  // the lines that hold a 'D', found one after the other from line 0
  } cases[] = {
      {"none", "a;b\r\nc\r\n", {}},
      {"first and last, the last without line end", "D\r\nx\r\ny;D", {0, 2}},
      {"two in one line count once", "xDD\r\nD;D\r\nz", {0, 1}},
      {"empty lines between", "a\r\n\r\n\r\nD\n\nD\r", {3, 5}},
      {"after a byte-order mark",
       "\xEF\xBB\xBF"
       "D;1",
       {0}},
  };
  for (const auto& c : cases) {
    const cFieldTable table = cFieldTable::FromFileBytes(c.bytes);
    std::vector<int> found;
    for (int row = table.FindLineWith('D', 0); row < table.LineCount(); row = table.FindLineWith('D', row + 1))
      found.push_back(row);
    EXPECT_EQ(found, c.rows) << c.name;
    EXPECT_EQ(table.FindLineWith('D', table.LineCount()), table.LineCount()) << c.name;
    EXPECT_EQ(table.FindLineWith('D', -1), table.LineCount()) << c.name;
  }
}

// The reader parses numbers from bytes; they must read as the text parser reads them.
TEST(FieldTable, FixedPointFromBytesReadsAsFromText) {
  const struct {
    const char* text;
    int decimals;
  } rows[] = {
      // clang-format off
      {"12.5", 1},  {"12,5", 2},     {"- 5", 0},         {"1 000", 0},       {"-", 0},       {"", 2},
      {"1.2.3", 1}, {"abc", 0},      {"2147483647", 0},  {"2147483648", 0},  {"-2147483647", 0},
      {"0.0005", 3}, {"12.56", 1},   {"5-", 0},          {" 7 ", 1},         {"21474836.48", 2},
      {"2147483.648", 4}, {"1e3", 0}, {"\xC3\xA4", 0},   {".5", 2},          {"-0", 1},
      // clang-format on
  };
  for (const auto& row : rows)
    EXPECT_EQ(ParseFixedPointBytes(row.text, row.decimals), ParseFixedPoint(wxString::FromUTF8(row.text), row.decimals))
        << row.text << " with " << row.decimals << " decimals";
}

}  // namespace fieldtable_test
