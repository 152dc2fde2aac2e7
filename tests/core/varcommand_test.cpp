/*
 * Checks the two ways a cVarCommand is built for a setting or a measured value: from a variable
 * definition, and from a value type with a raw number. Each test compares the number the command
 * carries with the text made from it. The second group switches the unit in the shared value
 * types, which the formatting reads when the command is built.
 */
#include <gtest/gtest.h>

#include "core/tools/novalue.h"
#include "core/valuetypes.h"
#include "core/varcommand.h"
#include "core/variabledefinition.h"

namespace varcommand_test {

TEST(VarCommandFromDefinition, CarriesValueTextAndFormat) {
  cVariableDefinition d;
  d.name = "CW";
  d.min = 60;
  d.max = 14400;
  d.step = 60;
  d.timeFormat = 1;
  cVarCommand empty(d, 3);
  EXPECT_EQ(empty.channel, ch_Setting);
  EXPECT_EQ(empty.name, "CW");
  EXPECT_EQ(empty.value, NO_VALUE);
  EXPECT_EQ(empty.text, "-");
  EXPECT_TRUE(empty.valueGiven);
  EXPECT_TRUE(empty.integerValued);
  EXPECT_EQ(empty.device, 3);

  d.SetFromText("2:00");
  cVarCommand set(d, 3);
  EXPECT_EQ(set.value, 120);
  EXPECT_EQ(set.text, "2:00");

  // The first clear leaves 120 in the definition and only drops hasValue, so the command has to go
  // by the flag, not the number.
  d.SetFromText("-");
  EXPECT_EQ(cVarCommand(d, 3).value, NO_VALUE) << "a cleared definition sends no value, whatever it kept";
}

// Type 3 is a temperature with one decimal.
class VarCommandFromValueType : public ::testing::Test {
 protected:
  // The unit outlives the test, and the last case leaves Fahrenheit set; without this reset later
  // tests would format in it.
  ~VarCommandFromValueType() override { GetValueTypes().SetCelsius(true); }
};

TEST_F(VarCommandFromValueType, FormatsByTypeAndUnit) {
  struct Case {
    const char* label;
    bool fahrenheit;
    bool approximate;
    int value;
    const char* text;
  };
  // Values are tenths of a degree Celsius: 215 is 21.5, and 21.5 * 9 / 5 + 32 gives 70.7.
  const Case cases[] = {
      // clang-format off
      {"measured",                     false, false, 215,      "21.5" },
      {"calculated",                   false, true,  215,      "~21.5"},
      {"negative",                     false, false, -5,       "- 0.5"},
      {"no value",                     false, true,  NO_VALUE, "-"    },
      {"Fahrenheit",                   true,  false, 215,      "70.7" },
      {"Fahrenheit drops the tilde",   true,  true,  215,      "70.7" },
      {"Fahrenheit without a value",   true,  false, NO_VALUE, "-"    },
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    GetValueTypes().SetCelsius(!c.fahrenheit);
    cVarCommand command(c.approximate, 3, c.value, 7);
    EXPECT_EQ(command.channel, ch_ValueVar);
    EXPECT_EQ(command.name, GetValueTypes().GetName(3));
    // The number stays in Celsius tenths; only the text follows the unit.
    EXPECT_EQ(command.value, c.value);
    EXPECT_EQ(command.text, c.text);
    EXPECT_EQ(command.device, 7);
    EXPECT_FALSE(command.integerValued);
    EXPECT_TRUE(command.valueGiven);
  }
}

}  // namespace varcommand_test
