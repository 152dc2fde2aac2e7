/*
 * Checks the catalogue of value types from its table text to the formatted value. The table
 * readers are tried on the compiled tables and on single damaged rows, and the finished catalogue
 * is dumped as text and compared with fixture files. Further tests cover lookup, grouping, hiding
 * and the formatting of stored integers, with temperatures also held against a Python reference.
 * Tests that need a catalogue build their own, except the last one, which switches the unit of the
 * shared object and has to switch it back.
 */
#include "core/valuetypes.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "core/embeddedtables.h"
#include "core/tools/novalue.h"
#include "core/valuetypeids.h"
#include "core/valuetypetable.h"
#include "support/testsupport.h"
#include "tests/core/tablefixture.h"

namespace valuetypes_test {

wxString Colour(cRgb c) { return wxString::Format("%d,%d,%d", c.red, c.green, c.blue); }

// Gives the text form used in the fixture's marker column: shape 8 becomes "8" or "8 filled", and
// an unset marker "none".
wxString Marker(const std::optional<cChartMarker>& m) {
  if (!m) return "none";
  return wxString::Format("%d", m->shape) + (m->filled ? " filled" : "");
}

// Turns the catalogue into one row per id, in id order. The cells follow the column names that the
// comparison passes along, so a new column has to be added here, in that list and in the fixture
// together.
qvtest::TableRows DumpValueTypes(const cValueTypes& types) {
  qvtest::TableRows rows;
  for (int id = 0; id < kValueTypeCount; ++id) {
    rows.push_back({wxString::Format("%d", id), types.GetLabel(id), types.GetName(id),
                    wxString::Format("%d", types.GetScaleGroup(id)), wxString::Format("%d", types.GetDecimals(id)),
                    Colour(types.GetBackgroundColour(id)), Colour(types.GetForegroundColour(id)),
                    Marker(types.GetMarker(id)), wxString::Format("%d", types.GetChartMultiplier(id)),
                    wxString::Format("%d", types.GetChartStyle(id)), types.IsHidden(id) ? "hidden" : "shown"});
  }
  return rows;
}

TEST(ValueTypeTable, MatchesTheExpectedRowsCellByCell) {
  const cValueTypes types;
  qvtest::ExpectSameRows(DumpValueTypes(types), qvtest::ReadFixture("valuetypes_expected.tsv"),
                         {"id", "label", "name", "group", "decimals", "background", "foreground", "marker",
                          "multiplier", "style", "hidden"});
  // The decimals also exist as a class-wide array that can be read without an object; it has to
  // agree with what the object itself reports.
  for (int id = 0; id < kValueTypeCount; ++id) {
    EXPECT_EQ(cValueTypes::decimals[id], types.GetDecimals(id)) << "class-wide decimals of " << id;
  }
}

TEST(ValueTypeTable, ScaleGroupNamesMatchTheExpectedRows) {
  const cValueTypes types;
  qvtest::TableRows dump;
  for (int group = 0; group < kScaleGroupCount; ++group) {
    dump.push_back({wxString::Format("%d", group), types.GetGroupName(group)});
  }
  qvtest::ExpectSameRows(dump, qvtest::ReadFixture("scalegroups_expected.tsv"), {"group", "name"});
}

// Each id once and in order, so that no column of an entry is set twice.
TEST(ValueTypeTable, CompiledTablesReadWithoutProblems) {
  // Both readers append to this one list. Its entries are reported as non-fatal failures before
  // the sizes are asserted, so a bad table shows every problem text and not just a wrong row
  // count.
  std::vector<wxString> problems;
  const std::vector<cValueTypeRow> rows = ReadValueTypeRows(ValueTypeTableText(), &problems);
  const std::vector<cScaleGroupRow> groups = ReadScaleGroupRows(ScaleGroupTableText(), &problems);
  for (const wxString& problem : problems) ADD_FAILURE() << problem.utf8_string();
  // Fatal on purpose: the loop below indexes rows up to kValueTypeCount and would run past the end
  // of a shorter list.
  ASSERT_EQ(rows.size(), size_t(kValueTypeCount));
  for (int id = 0; id < kValueTypeCount; ++id) EXPECT_EQ(rows[id].id, id);
  ASSERT_EQ(groups.size(), size_t(kScaleGroupCount));
  for (int group = 0; group < kScaleGroupCount; ++group) EXPECT_EQ(groups[group].group, group);
}

TEST(ValueTypeTable, ReaderReportsRowsItCannotRead) {
  // Each row spoils one thing, so the single problem expected for it can only come from that spot.
  const char* badRows[] = {
      "| 1 | \"Ft\" | \"cFt\" | 0 | 0 | 255,255,130 | | |",  // a column missing
      "| 211 | \"X\" | \"x\" | 0 | 0 | | | | |",             // id out of range
      "| 1 | Ft | \"cFt\" | 0 | 0 | | | | |",                // label without quotes
      "| 1 | \"Ft\" | \"cFt\" | 23 | 0 | | | | |",           // no such scale group
      "| 1 | \"Ft\" | \"cFt\" | 0 | x | | | | |",            // decimals no number
      "| 1 | \"Ft\" | \"cFt\" | 0 | 0 | 256,0,0 | | | |",    // colour part above 255
      "| 1 | \"Ft\" | \"cFt\" | 0 | 0 | 1,2 | | | |",        // colour of two parts
      "| 1 | \"Ft\" | \"cFt\" | 0 | 0 | | | 10 filed | |",   // marker word misspelt
      "| 1 | \"Ft\" | \"cFt\" | 0 | 0 | | | | style 4 |",    // no such chart style
      "| 1 | \"Ft\" | \"cFt\" | 0 | 0 | | | | hiden |",      // chart word misspelt
      "1 | \"Ft\" | \"cFt\" | 0 | 0 | | | | |",              // no row form
  };
  for (const char* line : badRows) {
    std::vector<wxString> problems;
    const std::string text = std::string("# comment\n| id | label |\n") + line + "\n";
    EXPECT_TRUE(ReadValueTypeRows(text, &problems).empty()) << line;
    ASSERT_EQ(problems.size(), 1u) << line;
    EXPECT_TRUE(problems[0].StartsWith("line 3: ")) << problems[0].utf8_string();
  }
  std::vector<wxString> problems;
  // One row with many optional parts at once: blanks inside the quotes, an empty foreground, a
  // filled marker, all three chart words and a CR before the line feed.
  const auto rows = ReadValueTypeRows(
      "| 7 | \" a \" | \"n\" | 4 | 2 | 1,2,3 | | 8 filled | multiplier 10, style 2,"
      " hidden |\r\n",
      &problems);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(rows[0].label, " a ");
  EXPECT_EQ(rows[0].background, (cRgb{1, 2, 3}));
  // An empty colour cell stays unset, which is different from black, 0,0,0.
  EXPECT_FALSE(rows[0].foreground.has_value());
  EXPECT_EQ(rows[0].marker, (cChartMarker{8, true}));
  EXPECT_EQ(rows[0].chartMultiplier, 10);
  EXPECT_EQ(rows[0].chartStyle, 2);
  EXPECT_TRUE(rows[0].hidden);
}

TEST(ValueTypes, FindsByLabelAndByName) {
  const cValueTypes types;
  struct Case {
    const char* what;
    wxString text;
    bool byName;
    int id;
  };
  // Labels may repeat, and then the lowest id wins: "Temp*" gives 3. The match is exact in case
  // and length. Headings all have an empty internal name, so searching for "" by name ends at the
  // first of them, id 0.
  const Case cases[] = {
      {"first of two Temp*", "Temp*", false, 3},
      {"first of two Temp", "Temp", false, 9},
      {"first of two Phaseshift", "Phaseshift", false, 206},
      {"first of two Batt.", "Batt.", false, 197},
      {"label with subscript two", wxString::FromUTF8("dH\u2082O*"), false, 96},
      {"blank before the star", "Flow % *", false, 102},
      {"case matters", "temp*", false, kNoValueType},
      {"a prefix is no match", "Tem", false, kNoValueType},
      {"no such label", "Nothing", false, kNoValueType},
      {"empty name is a heading's", "", true, 0},
      {"internal name", "cPyPHPhaseshift", true, 208},
      {"label is no name", "Temp*", true, kNoValueType},
      {"name of the last type", "Ubat", true, 210},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.byName ? types.FindValueTypeByName(c.text) : types.FindValueType(c.text), c.id) << c.what;
  }
  // The result of a failed search can be passed straight on to these two getters, which answer
  // with empty text.
  EXPECT_EQ(types.GetName(kNoValueType), "");
  EXPECT_EQ(types.GetLabel(kNoValueType), "");
}

TEST(ValueTypes, InternalNamesAreUniqueApartFromTheHeadings) {
  const cValueTypes types;
  std::set<wxString> names;
  for (int id = 0; id < kValueTypeCount; ++id) {
    // Holds in both directions: a heading has no internal name, and a type that is no heading must
    // have one.
    EXPECT_EQ(types.GetName(id).empty(), types.IsHeading(id)) << id;
    if (!types.IsHeading(id)) {
      // insert reports false in second when the name is already in the set. A search by name stops
      // at the first match, so a second type of the same name could never be found.
      EXPECT_TRUE(names.insert(types.GetName(id)).second) << types.GetName(id);
    }
  }
}

TEST(ValueTypes, ListsGroupsAndMembers) {
  cValueTypes types;
  // clang-format off
  const std::vector<int> headings{0,  5,  15,  22,  26,  29,  44,  59,  62,  74,
                                  86, 91, 103, 116, 133, 150, 157, 167, 196, 209};
  // clang-format on
  EXPECT_EQ(types.ListGroups(), headings);
  // The argument lists ids to leave out. 26 and 59 disappear, while 3 is no heading and changes
  // nothing.
  EXPECT_EQ(types.ListGroups({26, 59, 3}),
            (std::vector<int>{0, 5, 15, 22, 29, 44, 62, 74, 86, 91, 103, 116, 133, 150, 157, 167, 196, 209}));

  struct Case {
    int heading;
    std::vector<int> members;
  };
  // Members run from the id after the given one up to the next heading, without hidden types.
  // Group 167 therefore ends at 177, although the next heading is 196: ids 178 to 195 start
  // hidden. An id that is no heading works as well: 27 gives 28, and 210, the last one, gives
  // nothing.
  const Case cases[] = {
      {167, {168, 169, 170, 171, 172, 173, 174, 175, 176, 177}},
      {209, {210}},
      {210, {}},
      {26, {27, 28}},
      {27, {28}},
      {0, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(types.ListGroupMembers(c.heading), c.members) << "heading " << c.heading;
  }

  // Four types of each group are hidden. Group 62 spans 63 to 73 and loses 63, 65, 69 and 70;
  // group 74 spans 75 to 85 and loses 75, 77, 81 and 82.
  for (int id : {vt_cAirHum, vt_cOxyg, vt_cX1, vt_cX2, vt_AirHum, vt_Oxyg, vt_X1, vt_X2}) types.SetHidden(id, true);
  EXPECT_EQ(types.ListGroupMembers(62), (std::vector<int>{64, 66, 67, 68, 71, 72, 73}));
  EXPECT_EQ(types.ListGroupMembers(74), (std::vector<int>{76, 78, 79, 80, 83, 84, 85}));
  types.SetHidden(63, false);
  // A type shown again returns to its place in id order, not to the end.
  EXPECT_EQ(types.ListGroupMembers(62).front(), 63);
}

TEST(ValueTypes, HiddenAtStartAreTheAlgaeReferencesOnly) {
  const cValueTypes types;
  for (int id = 0; id < kValueTypeCount; ++id) EXPECT_EQ(types.IsHidden(id), id >= 178 && id <= 195) << id;
  // Background and foreground are the same colour for these types. Heading 133 lies inside the
  // range and is skipped.
  for (int id = 117; id <= 149; ++id) {
    if (types.IsHeading(id)) continue;
    EXPECT_EQ(types.GetBackgroundColour(id), (cRgb{170, 90, 0})) << id;
    EXPECT_EQ(types.GetForegroundColour(id), (cRgb{170, 90, 0})) << id;
  }
  for (int id = 197; id <= 208; ++id) EXPECT_EQ(types.GetScaleGroup(id), id == 198 ? 6 : kNoScaleGroup) << id;
  EXPECT_EQ(types.GetScaleGroup(13), kNoScaleGroup);
  EXPECT_EQ(types.GetGroupName(kTemperatureGroup), "Temp.");
  EXPECT_FALSE(types.IsGroupConverted(kTemperatureGroup));
}

TEST(ValueTypes, FormatsTypedValues) {
  cValueTypes types;
  struct Case {
    const char* what;
    bool fahrenheit;
    int32_t value;
    int type;
    bool keepStoredUnit;
    bool approximate;
    const char* text;
  };
  // Values are integers with the decimals implied: 215 of type 3 is 21.5. In Fahrenheit tenths
  // that is 215 * 9 / 5 + 320 = 707, shown as 70.7. A negative number has a blank after its minus
  // sign, and the ~ is left out once a value has been converted. At the upper limit 1193046293
  // gives 2147483647.4, which still fits after rounding, while 1193046294 gives 2147483649.2 and
  // is shown as no value.
  const Case cases[] = {
      {"21.5 C shown in F", true, 215, 3, false, false, "70.7"},
      {"files keep Celsius", true, 215, 3, true, false, "21.5"},
      {"-0.5 C in F", true, -5, 3, false, false, "31.1"},
      {"converted value has no ~", true, 215, 3, false, true, "70.7"},
      {"~ in Celsius", false, 215, 3, false, true, "~21.5"},
      {"~ when the file keeps Celsius", true, 215, 3, true, true, "~21.5"},
      {"below 0 F gets the blank", true, -300, 3, false, false, "- 22.0"},
      {"no value converted", true, NO_VALUE, 3, false, false, "-"},
      {"no value converted, approximate", true, NO_VALUE, 3, false, true, "-"},
      {"no value in Celsius", false, NO_VALUE, 3, false, false, "-"},
      {"no value of a plain type", false, NO_VALUE, 10, false, false, "-"},
      {"no value approximate", false, NO_VALUE, 12, false, true, "~-"},
      {"Fahrenheit leaves other groups alone", true, 1234, 10, false, false, "1.234"},
      {"three decimals, negative", false, -5, 10, false, false, "- 0.005"},
      {"six decimals", false, 12345678, 151, false, false, "12.345678"},
      {"calculated Fo'", false, 432, 12, true, true, "~432"},
      {"conversion leaving 32 bits", true, 2147483647, 3, false, false, "-"},
      {"conversion leaving 32 bits below", true, -2147483647, 3, false, false, "-"},
      {"largest value that fits", true, 1193046293, 3, false, false, "214748364.7"},
      {"one more leaves 32 bits", true, 1193046294, 3, false, false, "-"},
      {"lowest value that fits", true, -1193046648, 3, false, false, "- 214748364.6"},
      {"one less would be the no-value marker", true, -1193046649, 3, false, false, "-"},
  };
  for (const Case& c : cases) {
    // The unit stays set in the object from one case to the next, so each case sets it anew.
    types.SetCelsius(!c.fahrenheit);
    EXPECT_EQ(types.FormatTypedValue(c.value, c.type, c.keepStoredUnit, c.approximate), c.text) << c.what;
  }
  // The id also picks the unit and the keep flag, so the types share out the four combinations.
  // Without the approximate flag a missing value is a bare "-" in each of them.
  for (int id = 0; id < kValueTypeCount; ++id) {
    types.SetCelsius(id % 2 == 0);
    EXPECT_EQ(types.FormatTypedValue(NO_VALUE, id, id % 3 == 0, false), "-") << id;
  }
}

TEST(ValueTypes, FahrenheitMatchesTheReferenceStepsForEveryTenth) {
  const auto reference = qvtest::RunPython("tests/core/fahrenheit_reference.py", {"1", "-5000", "10000"});
  ASSERT_EQ(reference.status, 0);
  cValueTypes& types = GetValueTypes();
  // The reference values are tenths of a degree, which fits only while type 3 has one decimal.
  ASSERT_EQ(types.GetDecimals(3), 1);
  types.SetCelsius(false);
  std::istringstream lines(reference.out);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    const size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    const int32_t value = std::stoi(line.substr(0, tab));
    EXPECT_EQ(types.FormatTypedValue(value, 3, false, false).utf8_string(), line.substr(tab + 1)) << value;
  }
  // This is the process-wide object, so Celsius is put back for whatever uses it next.
  types.SetCelsius(true);
  // The range from -5000 to 10000 includes both ends, hence 15001 lines. Without the count, a
  // reference that stopped early would pass unnoticed.
  EXPECT_EQ(count, 15001);
}

}  // namespace valuetypes_test
