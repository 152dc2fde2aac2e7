// The window-free rules of the bound controls and view fields: which variable command a binding takes, the
// value of a plain "name=value" command, the value label's texts, the PAR levels, and where a view field
// measures and draws its text.
#include "ui/binding.h"

#include <gtest/gtest.h>

#include "core/tools/novalue.h"
#include "core/varcommand.h"
#include "ui/viewfieldlayout.h"

namespace boundtexts_test {

TEST(BoundTexts, VariableCommandMatchesNameAndDeviceExactly) {
  const struct {
    const char* bound;
    int boundDevice;
    const char* name;
    int device;
    bool matches;
  } rows[] = {
      // clang-format off
      {"Ft", -1, "Ft", -1, true},   {"Ft", 3, "Ft", 3, true},    {"Ft", -1, "Ft", 3, false},
      {"Ft", 3, "Ft", -1, false},   {"Ft", 3, "Ft", 2, false},   {"Ft", -1, "ft", -1, false},
      {"Ft", -1, "Ftx", -1, false}, {"Ft", -1, "F", -1, false},  {"Ft", -1, " Ft", -1, false},
      {"Ft", -1, "Ft ", -1, false}, {"", -1, "", -1, false},     {"", -1, "Ft", -1, false},
      {"Ft", -1, "Et", -1, false},  {"PAR1", -1, "PAR2", -1, false}, {"PAR1", -1, "QAR1", -1, false},
      {"S", -1, "S", -1, true},     {"S", -1, "C", -1, false},   {"S", -1, "SS", -1, false},
      // clang-format on
  };
  for (const auto& row : rows) {
    const cVarCommand command(ch_ValueVar, row.name, 1, row.device);
    EXPECT_EQ(MatchesBinding(command, cBoundName(row.bound), row.boundDevice), row.matches)
        << "bound \"" << row.bound << "\" @" << row.boundDevice << ", command \"" << row.name << "\" @" << row.device;
  }
}

TEST(BoundTexts, PlainCommandGivesTheValueAfterTheNameAndEqualsSign) {
  const struct {
    const char* bound;
    const char* text;
    bool taken;
    const char* value;
  } rows[] = {
      {"Ft", "Ft=123", true, "123"},
      {"Ft", "Ft=\"12 s\"", true, "12 s"},
      {"Ft", "Ft=\"\"", true, ""},
      {"Ft", "Ft=", true, ""},              // nothing after "="
      {"Ft", "Ft=\"", true, ""},            // a lone quote
      {"Ft", "Ft=\"ab", true, "a"},         // an unclosed quote loses the last character all the same
      {"Ft", "Ft=a\"b\"", true, "a\"b\""},  // only a leading quote counts
      {"Ft", "Ftx=5", false, ""},           // a longer name that begins with the bound one
      {"Ft", "Ft", false, ""},
      {"Ft", "F", false, ""},
      {"Ft", "ft=5", false, ""},
      {"Ft", " Ft=5", false, ""},
      {"", "=5", false, ""},
      {"", "", false, ""},
  };
  for (const auto& row : rows) {
    wxString value = "untouched";
    EXPECT_EQ(PlainBindingValue(row.text, row.bound, value), row.taken) << row.text;
    EXPECT_EQ(value, row.taken ? wxString::FromUTF8(row.value) : wxString("untouched")) << row.text;
  }
}

TEST(BoundTexts, ValueLabelShowsPlaceholderThenTheValueBetweenPrefixAndSuffix) {
  EXPECT_EQ(ValueLabelPlaceholder("Next: ", " min"), "Next:   0:00 min");
  EXPECT_EQ(ValueLabelPlaceholder("", ""), "  0:00");
  EXPECT_EQ(ValueLabelText("Next: ", "1:30", " min"), "Next: 1:30 min");
}

TEST(BoundTexts, TeachingLightLevelsAndTheLevelsThatShowNothing) {
  const char* const par[] = {"600",  "1200", "1800", "2300", "2900", "3500",
                             "4100", "4700", "5300", "5800", "6400", "7000"};
  for (int level = 1; level <= 12; ++level) EXPECT_EQ(BramelParText(level), par[level - 1]) << level;
  for (int level : {0, 13, -1, NO_VALUE}) EXPECT_EQ(BramelParText(level), "") << level;
}

TEST(BoundTexts, ViewFieldMeasuresZerosForTheDefaultSizeAndForAWidthInDigits) {
  const struct {
    int width, height, digits;
  } rows[] = {
      {-1, -1, 6}, {10, 0, 10}, {1, 0, 1}, {0, 0, 0}, {80, 20, -1}, {-1, 20, -1}, {80, -1, -1},
  };
  for (const auto& row : rows)
    EXPECT_EQ(ViewFieldDigits(row.width, row.height), row.digits) << row.width << " x " << row.height;
}

TEST(BoundTexts, ViewFieldTextIsRightAlignedAndCentredTruncatingTowardZero) {
  const struct {
    int w, h, tw, th;
    cTextOrigin at;
  } rows[] = {
      {48, 22, 36, 16, {6, 0}},    {48, 23, 36, 16, {6, 1}},
      {100, 30, 0, 0, {94, 12}},   {30, 18, 18, 16, {6, -1}},  // (18 - 3 - 16) / 2 is 0, not -1
      {20, 10, 36, 16, {-22, -5}},                             // wider and higher than the field: -9 / 2 is -4
  };
  for (const auto& row : rows) {
    const cTextOrigin at = ViewFieldTextOrigin(row.w, row.h, row.tw, row.th);
    EXPECT_EQ(at, row.at) << row.w << " " << row.h << " " << row.tw << " " << row.th << " gave " << at.x << ", "
                          << at.y;
  }
}

}  // namespace boundtexts_test
