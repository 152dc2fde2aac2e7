// Its own program: nothing here builds a catalogue before the first look at the class-wide decimals.
#include <gtest/gtest.h>

#include "core/valuetypes.h"

namespace valuetypedecimals_test {

TEST(ValueTypeDecimals, ZerosUntilTheCatalogueIsFirstBuilt) {
  for (int id = 0; id < kValueTypeCount; ++id) ASSERT_EQ(cValueTypes::decimals[id], 0) << id;
  const cValueTypes& types = GetValueTypes();
  struct Case {
    int id;
    int decimals;
  };
  const Case cases[] = {{3, 1}, {10, 3}, {36, 2}, {151, 6}, {0, 0}, {210, 1}};
  for (const Case& c : cases) EXPECT_EQ(cValueTypes::decimals[c.id], c.decimals) << c.id;
  for (int id = 0; id < kValueTypeCount; ++id) EXPECT_EQ(cValueTypes::decimals[id], types.GetDecimals(id)) << id;
  EXPECT_EQ(&GetValueTypes(), &types) << "one catalogue per process";
}

}  // namespace valuetypedecimals_test
