// Splitting data-file lines: quotes, doubled quotes, empty fields kept between separators, the empty last
// field dropped, and the table's out-of-range reads.
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "core/tools/fixedpoint.h"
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
