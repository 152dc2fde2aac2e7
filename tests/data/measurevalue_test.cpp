// One value of a record as its data-file field: decimals, the calculated mark, missing values and the stored
// temperature unit whatever the display unit.
#include <memory>
#include <gtest/gtest.h>

#include "core/tools/novalue.h"
#include "core/valuetypeids.h"
#include "core/valuetypes.h"
#include "data/onlinemeasure.h"
#include "data/satmeasure.h"

namespace measurevalue_test {

TEST(MeasureFormatValue, FieldTextsByIdAndUnit) {
  // Extended pulse without Fo': the record estimates it from the reference pair and marks it.
  const cSatMeasure pulse(1000, 1, 3, 1, 500, 1000, 250, -55, 84, NO_VALUE, 300, 1200, false, ' ', true);
  const cOnlineMeasure online(1000, 1, 3, 1, 100, 235);
  struct cRow {
    const char* name;
    const cMeasure* record;
    int id;
    bool raw;
    bool celsius;
    const char* expected;
  } rows[] = {
      {"Y(II) with three decimals", &pulse, 10, true, true, "0.500"},
      {"ETR factor", &pulse, 13, true, true, "0.84"},
      {"negative temperature", &pulse, 9, true, true, "- 5.5"},
      {"stored unit under Fahrenheit", &pulse, 9, true, false, "- 5.5"},
      {"display unit under Fahrenheit", &pulse, 9, false, false, "22.1"},
      {"an id the record lacks", &pulse, 14, true, true, "-"},
      {"online Ft of a two-value record", &online, 1, true, true, "-"},
  };
  for (const cRow& row : rows) {
    GetValueTypes().SetCelsius(row.celsius);
    EXPECT_EQ(row.record->FormatValue(row.id, row.raw), row.expected) << row.name;
  }
  GetValueTypes().SetCelsius(true);
  ASSERT_TRUE(pulse.IsValueCalculated(vt_FoPrime));
  EXPECT_TRUE(pulse.FormatValue(12, true).StartsWith("~")) << pulse.FormatValue(12, true);
}

}  // namespace measurevalue_test
