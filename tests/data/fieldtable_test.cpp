// Splitting data-file lines: quotes, doubled quotes, empty fields kept between separators, the empty last
// field dropped, and the table's out-of-range reads.
#include <gtest/gtest.h>

#include "data/fieldtable.h"

namespace {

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

}  // namespace
