// The result box's rules without windows: which page a device gets and the title the box carries.
#include "ui/resultpagekind.h"

#include <gtest/gtest.h>

namespace resultpagekind_test {

TEST(ResultPageKind, CategoryChoosesThePage) {
  struct {
    const char* name;
    int device;
    int category;
    eResultPageKind kind;
  } const cases[] = {
      {"fluorometer", 1, 0, rp_Fluorometer},
      {"light meter or sensor module", 2, 1, rp_LightMeter},
      {"logger", 0, 2, rp_Placeholder},
      {"weather station", 4, 3, rp_Placeholder},
      {"user device", 5, 5, rp_Placeholder},
      {"device the collection does not know", 9, 7, rp_Placeholder},
      {"no device, whatever category", -1, 0, rp_Placeholder},
  };
  for (const auto& c : cases) EXPECT_EQ(ResultPageKindFor(c.device, c.category), c.kind) << c.name;
}

TEST(ResultPageKind, TitleNamesTheDeviceOrADash) {
  EXPECT_EQ(DeviceBoxTitle("Result", -1), "Result (-)");
  EXPECT_EQ(DeviceBoxTitle("Online", 0), "Online (#0)");
  EXPECT_EQ(DeviceBoxTitle("Result", 2), "Result (#2)");
  EXPECT_EQ(DeviceBoxTitle("Result", 30), "Result (#30)");
}

}  // namespace resultpagekind_test
