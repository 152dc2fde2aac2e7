// The light meter's clock readings against python3 zoneinfo, in UTC and in Berlin, around both daylight-
// saving changes of 2025: the digits that set its clock, the times of stored records, and the device time
// and date that the status answer posts, the repeated and the skipped hour included.
#include <cstdlib>
#include <ctime>
#include <sstream>

#include <gtest/gtest.h>

#include "support/testsupport.h"
#include "tests/data/testzone.h"
#include "tests/sensors/pex500/pex500fixture.h"

namespace qvtest {
namespace time_test {

constexpr int64_t kHour = 3600 * 1000;
// 2025-03-30 and 2025-10-26 01:00 UTC: Berlin's clocks go forward and back.
const int64_t kTurns[] = {1743296400000, 1761440400000};

std::vector<int64_t> Instants() {
  std::vector<int64_t> instants{0, -1, 86400000, 1600000000000, 2147479999999, 2147483647000};
  for (int64_t turn : kTurns)
    for (int64_t offset : std::initializer_list<int64_t>{-2 * kHour, -kHour - 1, -kHour, -1, 0, 1, kHour - 1, kHour, 2 * kHour})
      instants.push_back(turn + offset);
  return instants;
}

// Readings of the meter's clock: whole hours and half hours around the changes, as wall-clock seconds.
std::vector<int64_t> Readings() {
  std::vector<int64_t> readings{0, 86400, 1600000000};
  for (int64_t turn : kTurns)
    for (int64_t half = -4; half <= 8; ++half) readings.push_back(turn / 1000 + half * 1800);
  return readings;
}

class PexClockZones : public PexFixture, public testing::WithParamInterface<const char*> {};

TEST_P(PexClockZones, ReadingsMatchZoneinfo) {
  datatest::cZone zone(GetParam());
  std::ostringstream input;
  for (int64_t ms : Instants()) input << "i " << ms << "\n";
  for (int64_t s : Readings()) input << "w " << s << "\n";
  ProcessResult ref = RunPython("tests/sensors/pex500/pex500time_reference.py", {GetParam()}, input.str());
  ASSERT_EQ(ref.status, 0);
  std::istringstream lines(ref.out);
  for (int64_t ms : Instants()) {
    std::string hex;
    ASSERT_TRUE(lines >> hex);
    EXPECT_EQ(Pex500ClockHex(ms), hex) << "instant " << ms;
  }
  Make();
  MakeCurrent();
  for (int64_t s : Readings()) {
    SCOPED_TRACE(testing::Message() << "reading " << s);
    int64_t ms = 0;
    std::string time, date;
    ASSERT_TRUE(lines >> ms >> time >> date);
    PexRecordFields f;
    f.seconds = uint32_t(s);
    EXPECT_EQ(pex->BuildPex500Measure(1, PexRecord(f), true)->GetTime(), ms);
    EXPECT_EQ(cPex500::MemoryRecordText(PexRecord(f)).utf8_string(), date + ";" + time + ";0;0.0");
    PexStatusFields status;
    status.clock = uint32_t(s);
    recorder->Clear();
    Answer(PexStatus(status));
    EXPECT_EQ(recorder->Lines({ch_MemDev}),
              (std::vector<std::string>{"17 DeviceTime=" + time + " @5", "17 DeviceDate=" + date + " @5",
                                        "17 DeviceTime=" + time + " @-1", "17 DeviceDate=" + date + " @-1"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Zones, PexClockZones, testing::Values("UTC", "Europe/Berlin"),
                         [](const auto& info) { return std::string(info.param).substr(0, 3); });

class PexSyncTime : public PexFixture {};

TEST_F(PexSyncTime, SetsTheClockToLocalTime) {
  datatest::cZone zone("UTC");
  EXPECT_EQ(Pex500ClockHex(86400000), "00015180");
  Make();
  Post(std::make_unique<cCommand>(ch_Unknown, "SyncTime"));
  const std::vector<std::string> jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].substr(0, 2), "AW");
  EXPECT_EQ(jobs[0].substr(10), " tag=AW id=-1 quiet reply=AW");
}

}  // namespace time_test
}  // namespace qvtest
