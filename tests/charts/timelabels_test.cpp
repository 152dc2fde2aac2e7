// Absolute axis labels and the "Time abs: " tip in local time against python3's time.strftime, on both sides
// of daylight-saving changes in two zones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>

#include "charts/graphdraw.h"
#include "tests/support/testsupport.h"

namespace timelabels_test {

struct cZoneCase {
  const char* zone;
  int64_t seconds;
  bool withSeconds;
};

// Around 2021-03-28 01:00 UTC and 2021-10-31 01:00 UTC (Berlin), 2021-03-14 07:00 and 2021-11-07 06:00 UTC
// (New York), plus an afternoon and a date in the morning hours.
const cZoneCase kCases[] = {
    {"Europe/Berlin", 1616893199, true},    {"Europe/Berlin", 1616893200, true},
    {"Europe/Berlin", 1635641999, false},   {"Europe/Berlin", 1635642000, false},
    {"Europe/Berlin", 1700000000, true},    {"America/New_York", 1615705199, true},
    {"America/New_York", 1615705200, true}, {"America/New_York", 1636264799, false},
    {"America/New_York", 1636264800, false}, {"America/New_York", 1583020800, true},
};

class TimeLabelsTest : public ::testing::Test {
 protected:
  ~TimeLabelsTest() override {
    if (saved.empty())
      unsetenv("TZ");
    else
      setenv("TZ", saved.c_str(), 1);
    tzset();
  }
  std::string saved = getenv("TZ") ? getenv("TZ") : "";
};

TEST_F(TimeLabelsTest, AbsoluteLabelsAndTipMatchStrftime) {
  std::ostringstream input;
  for (const cZoneCase& c : kCases) input << c.zone << ' ' << c.seconds << ' ' << (c.withSeconds ? 1 : 0) << '\n';
  const qvtest::ProcessResult reference = qvtest::RunPython("tests/charts/timelabels_reference.py", {}, input.str());
  ASSERT_EQ(reference.status, 0);
  std::istringstream rows(reference.out);
  for (const cZoneCase& c : kCases) {
    std::string row;
    ASSERT_TRUE(std::getline(rows, row));
    setenv("TZ", c.zone, 1);
    tzset();
    const auto [clock, day] = AbsoluteTimeLabel(c.seconds, c.withSeconds);
    EXPECT_EQ((clock + "|" + day).utf8_string(), row.substr(0, row.rfind('|'))) << c.zone << ' ' << c.seconds;

    // The tip at the left edge of a view that starts at that time; seconds only for ranges below an hour.
    cGraphView view(23);
    view.SetXRangeTable({{c.withSeconds ? 600 : 3600, 60}}, kTimeAxis);
    view.SetScaleRange(0, {{100, 10}}, 0, 1, false);
    view.absoluteTime = true;
    view.startTime = c.seconds * 1000;
    const wxString tip = CursorTipText(view, 50, 0, 350, 300);
    EXPECT_EQ(tip.AfterFirst('\n').utf8_string(), "Time abs: " + row.substr(row.rfind('|') + 1))
        << c.zone << ' ' << c.seconds;
  }
}

}  // namespace timelabels_test
