/*
 * Checks the GUI texts looked up by id, both through the process-wide table and through a table
 * object of the test's own. Ids without a text give a fixed placeholder instead of a null pointer,
 * before filling as well as out of range.
 */
#include "core/guitexts.h"

#include <gtest/gtest.h>
#include "tests/core/tablefixture.h"

namespace guitexts_test {

// The process-wide table is filled once; this one test sees it before and after, in that order.
TEST(GuiTextTable, GivesThePlaceholderUntilFilledThenTheTexts) {
  // Holds only while nothing else in the process has called InitGuiTexts, so repeating this test
  // in one process would fail here.
  for (int id : {0, 5, 103}) EXPECT_EQ(*GetGuiText(id), "~~~~~") << "id " << id << " before filling";
  EXPECT_EQ(GuiTextTable().Count(), 0);

  InitGuiTexts();
  struct Case {
    int id;
    const char* text;
  };
  const Case cases[] = {
      // clang-format off
      {0, "Chart"},       {103, "Online"},       {60, "Calibrate"},  {104, "~~~~~"},  {-1, "~~~~~"},
      {1000, "~~~~~"},    {18, "Int."},          {38, "Int."},       {42, "Int."},    {46, "Int."},
      {57, "Int."},       {73, "Start Online"},  {76, "Start Online"}, {81, "&SAT-Pulse"},
      {65, "Do you really want to load the default settings?"},
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(*GetGuiText(c.id), c.text) << "id " << c.id;
  EXPECT_EQ(GuiTextTable().Count(), kGuiTextCount);

  // The pointer itself is compared below, not the text.
  const wxString* first = GetGuiText(0);
  InitGuiTexts();
  EXPECT_EQ(GetGuiText(0), first) << "a handed-out pointer stays valid when the table is filled again";
  EXPECT_EQ(GuiTextTable().Count(), kGuiTextCount);
}

TEST(GuiTextTable, MatchesTheExpectedRowsCellByCell) {
  // A local table keeps this test independent of whether the shared one is filled.
  cGuiTextTable table;
  table.Init();
  qvtest::TableRows dump;
  for (int id = 0; id < table.Count(); ++id) dump.push_back({wxString::Format("%d", id), *table.Get(id)});
  qvtest::ExpectSameRows(dump, qvtest::ReadFixture("guitexts_expected.tsv"), {"id", "text"});
}

}  // namespace guitexts_test
