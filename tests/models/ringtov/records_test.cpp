// The memory records of the three layouts: the records built from them, their lines for the memory list,
// firmware 70 against 71 with the reference pair of a download, Fo' "7fff", the curve texts; and the record
// times of instrument clock readings around both daylight-saving changes and in summer, in four zones, against
// python3 zoneinfo's instant for that local wall-clock reading.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/satmeasure.h"
#include "support/testsupport.h"
#include "tests/data/testzone.h"
#include "tests/models/ringtov/ringfixture.h"

namespace qvtest {
namespace records_test {

// Builds record texts from RecordFields, hands them to factory-made devices and checks both
// results: the record object from MakeMemoryRecord and the list line from FormatMemoryRecord. Most
// cases are single texts with known numbers, but the Fo/Fm pair is state inside the device, so
// those records must be made in order after StartMemoryDownload. The last test takes its expected
// times from a Python process and compares them with both the record's time and RingRecordTime.
class RingRecordTest : public RingFixture {};

TEST_F(RingRecordTest, TheWorkedExampleOfEachLayoutInEveryZone) {
  struct Row {
    int type;
    std::string (*record)(const RecordFields&);
    const char* line;
    std::vector<int> extraIds;
    std::vector<int> extras;
  };
  // The lines come from the default fields: 0x12345678 seconds is 1979-09-05 22:51:36, 00fa is
  // 250, 0190 is 400, 0064 is 100 and 00e2 is 226 tenths, shown as 22.6. The depth fe0c is -500
  // tenths, shown as - 50.0.
  const Row rows[] = {
      {kNembType,
       &NembRecord,
       "1979-09-05;22:51:36;- 50.0;250;400;100;22.6;0.84",
       {vt_Depth, vt_cUbat, vt_PmGain},
       {-500, 200, 5}},
      {kWoldeType, &WoldeRecord, "1979-09-05;22:51:36;250;400;100;22.6;0.0", {}, {}},
      {kOldTarvikType,
       &TarvikRecord,
       "1979-09-05;22:51:36;250;400;100;22.6;0.84;",
       {vt_AirHum, vt_AirTemp, vt_cUbat},
       {600, 225, 200}},
  };
  // The same line is expected in every zone, because the list shows the instrument's own clock
  // reading and must not shift it.
  for (const char* zone : {"UTC", "Europe/Berlin", "Australia/Lord_Howe"}) {
    datatest::cZone inZone(zone);
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << zone << " type " << row.type);
      cRingTov* device = Build(row.type, 71);
      ASSERT_NE(device, nullptr);
      const std::string text = row.record(RecordFields());
      EXPECT_EQ(device->FormatMemoryRecord(text).utf8_string(), row.line);
      auto record = device->MakeMemoryRecord(1234, text);
      EXPECT_EQ(record->GetValue(vt_F), 250);
      EXPECT_EQ(record->GetValue(vt_FmPrime), 400);
      EXPECT_EQ(record->GetValue(vt_PAR), 100);
      EXPECT_EQ(record->GetValue(vt_Temp), 226);
      // Only the Tarvik text carries this factor, as 54 hex; for the other two layouts the 84 does
      // not come from the record.
      EXPECT_EQ(record->GetValue(vt_EtrFactor), 84);
      EXPECT_EQ(record->GetValue(vt_FoPrime), NO_VALUE);
      EXPECT_EQ(record->GetMeasureNumber(), 1234) << "the ring index";
      EXPECT_FALSE(record->IsExtended());
      EXPECT_EQ(record->GetExtraIds(), row.extraIds);
      // extras runs parallel to extraIds, so k picks the id and its expected value together.
      for (size_t k = 0; k < row.extras.size(); ++k) EXPECT_EQ(record->GetValue(row.extraIds[k]), row.extras[k]);
    }
  }
}

TEST_F(RingRecordTest, NoValuesAndRecordsWithoutTime) {
  cRingTov* nemb = Build(kNembType);
  ASSERT_NE(nemb, nullptr);
  RecordFields f;
  // 8000 is -32768 as a signed number. The record turns it into NO_VALUE, while the list line
  // prints it raw, for the depth in tenths as - 3276.8.
  f.f = "8000";
  f.depth = "8000";
  auto record = nemb->MakeMemoryRecord(0, NembRecord(f));
  EXPECT_EQ(record->GetValue(vt_F), NO_VALUE);
  EXPECT_EQ(record->GetValue(vt_Depth), NO_VALUE) << "the depth sensor's no-value";
  EXPECT_EQ(nemb->FormatMemoryRecord(NembRecord(f)).utf8_string(),
            "1979-09-05;22:51:36;- 3276.8;- 32768;400;100;22.6;0.84")
      << "the description shows the raw numbers";
  // All bits set stands for a missing time: the record gets time 0 and the line shows a dash for
  // both date and time.
  f.time = 0xffffffff;
  EXPECT_EQ(nemb->MakeMemoryRecord(0, NembRecord(f))->GetTime(), 0) << "no time, first in the data set";
  EXPECT_EQ(nemb->FormatMemoryRecord(NembRecord(f)).utf8_string(), "-;-;- 3276.8;- 32768;400;100;22.6;0.84");
  // The text holds just the mark byte, so the depth field is empty; that reads as 0 and not as
  // NO_VALUE.
  EXPECT_EQ(nemb->MakeMemoryRecord(0, "20")->GetValue(vt_Depth), 0) << "a short record reads empty fields as 0";
}

TEST_F(RingRecordTest, OldTarvikFirmwareReferencePairAndCurveTexts) {
  RecordFields fo;
  // Bit 5 marks the record that supplies the reference pair, here 012c = 300 for Fo and 05dc =
  // 1500 for Fm.
  fo.status = 0x20;
  fo.f = "012c";
  fo.fm = "05dc";
  fo.foPrime = "0123";
  RecordFields later;
  later.foPrime = "0100";
  {
    SCOPED_TRACE("firmware 70");
    cRingTov* device = Build(kOldTarvikType, 70);
    ASSERT_NE(device, nullptr);
    device->StartMemoryDownload(0, 3);
    auto record = device->MakeMemoryRecord(0, TarvikRecord(fo));
    EXPECT_FALSE(record->IsExtended()) << "bit 5 is not read";
    EXPECT_FALSE(record->IsFoFm());
    EXPECT_EQ(record->GetValue(vt_FoPrime), NO_VALUE) << "characters 50-53 are not read";
  }
  SCOPED_TRACE("firmware 71");
  auto* device = dynamic_cast<cOldTarvikTov*>(Build(kOldTarvikType, 71));
  ASSERT_NE(device, nullptr);
  device->StartMemoryDownload(0, 3);
  RecordFields before;
  // This record has to come before the Fo record: once the device holds a pair, a plain record
  // becomes extended too.
  auto plain = device->MakeMemoryRecord(0, TarvikRecord(before));
  EXPECT_FALSE(plain->IsExtended()) << "before any Fo record";
  EXPECT_EQ(plain->GetValue(vt_FoPrime), NO_VALUE) << "7fff: no Fo'";
  auto first = device->MakeMemoryRecord(1, TarvikRecord(fo));
  EXPECT_TRUE(first->IsExtended()) << "the Fo record itself";
  EXPECT_TRUE(first->IsFoFm());
  EXPECT_EQ(device->ReferenceFo(), 300);
  EXPECT_EQ(device->ReferenceFm(), 1500);
  // Bit 5 is clear in this record, so its Fo and Fm can only come from the pair kept by the
  // device.
  auto next = device->MakeMemoryRecord(2, TarvikRecord(later));
  EXPECT_TRUE(next->IsExtended());
  EXPECT_EQ(next->GetValue(vt_Fo), 300);
  EXPECT_EQ(next->GetValue(vt_Fm), 1500);
  EXPECT_EQ(next->GetValue(vt_FoPrime), 0x100);
  EXPECT_TRUE(device->MakeMemoryRecord(3, TarvikRecord(RecordFields()))->IsValueCalculated(vt_FoPrime))
      << "7fff in the extended form: estimated from the pair";
  device->StartMemoryDownload(0, 3);
  EXPECT_EQ(device->ReferenceFo(), NO_VALUE) << "a new download forgets the pair";

  struct Curve {
    int status;
    const char* ending;
  };
  // The low three bits choose the text, so 0x86 reads as 6 with bit 7 ignored. 0 and 7 name no
  // curve and leave the bare separator.
  const Curve curves[] = {{0x03, ";LC"},       {0x04, ";LC + Rec"}, {0x05, ";IC"},
                          {0x86, ";IC + Rec"}, {0x00, ";"},         {0x07, ";"}};
  for (const Curve& c : curves) {
    RecordFields r;
    r.status = c.status;
    const std::string line = device->FormatMemoryRecord(TarvikRecord(r)).utf8_string();
    // The text is cut right after the factor column 0.84, which leaves the separator and the curve
    // text.
    EXPECT_EQ(line.substr(line.rfind(";0.84") + 5), c.ending) << c.status;
  }
}

// Wall-clock midnights of the days the clocks change in New York, Europe and London, and of a summer day.
const int64_t kDays[] = {1741478400, 1743292800, 1751328000, 1761436800, 1762041600};

// Covers the first four hours of each day in half-hour steps, so that skipped and repeated hours
// are both hit. Steps 1, 4 and 7 add 59 seconds, so step 1 is 00:30:59 and not a round half hour.
// The small readings and the last one test the ends of the time range.
std::vector<int64_t> Readings() {
  std::vector<int64_t> readings{0, 3599, 86400};
  for (int64_t day : kDays)
    for (int half = 0; half <= 8; ++half) readings.push_back(day + half * 1800 + (half % 3 == 1 ? 59 : 0));
  readings.push_back(2147483646);
  return readings;
}

class RingRecordZones : public RingFixture, public testing::WithParamInterface<const char*> {};

TEST_P(RingRecordZones, RecordTimesMatchZoneinfo) {
  datatest::cZone zone(GetParam());
  std::ostringstream input;
  for (int64_t s : Readings()) input << "w " << s << "\n";
  // One process answers all the readings, one output line for each in the order of the input.
  ProcessResult ref = RunPython("tests/sensors/pex500/pex500time_reference.py", {GetParam()}, input.str());
  ASSERT_EQ(ref.status, 0);
  std::istringstream lines(ref.out);
  cRingTov* device = Build(kWoldeType);
  ASSERT_NE(device, nullptr);
  for (int64_t s : Readings()) {
    int64_t ms = 0;
    std::string time, date;
    // Each pass must consume one whole reply line, or the later readings would be compared with
    // the wrong instants.
    ASSERT_TRUE(lines >> ms >> time >> date);
    RecordFields f;
    f.time = uint32_t(s);
    // Instants outside the range are expected as 0. In Berlin reading 0 lies an hour before the
    // epoch, so ms is -3600000; in New York the last reading falls five hours past the limit. In
    // UTC that same reading is just within it.
    const int64_t expected = ms < 0 || ms / 1000 > 2147483646 ? 0 : ms;
    EXPECT_EQ(device->MakeMemoryRecord(0, WoldeRecord(f))->GetTime(), expected) << "reading " << s;
    EXPECT_EQ(RingRecordTime(uint32_t(s)), expected) << "reading " << s;
  }
}

INSTANTIATE_TEST_SUITE_P(Zones, RingRecordZones,
                         testing::Values("UTC", "Europe/Berlin", "Europe/London", "America/New_York"),
                         [](const auto& info) {
                           // GoogleTest accepts no slash in a parameter name, so Europe/Berlin
                           // becomes Europe_Berlin.
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '/') c = '_';
                           return name;
                         });

}  // namespace records_test
}  // namespace qvtest
