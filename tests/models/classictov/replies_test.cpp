// The measurement and data replies of a classic device: the pulse record and its trace in their order, the
// online curve, the light list, the device clock, the memory size and the ring check.
#include <algorithm>

#include <gtest/gtest.h>

#include "data/onlinemeasure.h"
#include "data/satmeasure.h"
#include "tests/models/classictov/classicfixture.h"

namespace qvtest {
namespace replies_test {

// A pulse record with position, F, Fm', PAR and the temperature word.
std::string Record(int position, int f, int fm, int par, int temperature, int byte24 = 0) {
  // Every 16-bit field is stored high byte first, so f = 300 (0x012c) becomes 0x01 in byte 9 and
  // 0x2c in byte 10. Byte 24 is a single byte that only the depth model row sets.
  return Bytes(32, {{0, position >> 8}, {1, position & 0xff}, {9, f >> 8}, {10, f & 0xff}, {11, fm >> 8},
                    {12, fm & 0xff}, {17, par >> 8}, {18, par & 0xff}, {19, (temperature >> 8) & 0xff},
                    {20, temperature & 0xff}, {24, byte24}});
}

std::string Text(const std::string& text) { return text + "\r\n"; }

// The prefix keeps the three window lines and drops the device date and time, which are logged on
// the same channel. The log order is kept, so a comparison of the whole list also checks that
// start, end and count come in that sequence.
std::vector<std::string> Window(const BusRecorder& recorder) {
  std::vector<std::string> lines;
  for (const auto& line : recorder.Lines({ch_MemDev}))
    if (line.starts_with("17 Mem")) lines.push_back(line);
  return lines;
}

class ClassicReplies : public ClassicFixture {
 protected:
  // Collects what the device hands on. The tests that loop over rows clear its records before each
  // reply, so a check speaks only of the row at hand.
  Delivered data;
};

TEST_F(ClassicReplies, PulseRecordsDecodeByLengthAndModel) {
  struct Row {
    const char* name;
    int model;
    std::string reply;
    bool taken;
    int f, temperature, depth;
  };
  // Only 32 and 64 bytes are taken here; 48 is a record and a half and is refused. Temperatures
  // are in tenths, and 1001 loses the value but not the record. On model 23 the temperature word
  // holds the depth instead, 0x0064 = 100 giving -100, and the temperature comes from byte 24,
  // 0x12 = 18 giving 180.
  const Row rows[] = {
      {"one record", 19, Record(7, 300, 900, 120, 250), true, 300, 250, 0},
      {"two records: the second", 19, Record(6, 1, 2, 3, 4) + Record(7, 310, 900, 120, 250), true, 310, 250, 0},
      {"48 bytes", 19, Record(7, 300, 900, 120, 250) + Bytes(16), false, 0, 0, 0},
      {"1001 tenths", 19, Record(7, 300, 900, 120, 1001), true, 300, NO_VALUE, 0},
      {"depth model", 23, Record(7, 300, 900, 120, 0x0064, 0x12), true, 300, 180, -100},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cClassicTov& device = Model(row.model);
    data.records.clear();
    Answer(clIdSatRecord, row.reply);
    ASSERT_EQ(device.PendingSatMeasure() != nullptr, row.taken);
    if (!row.taken) {
      // A refused reply must not ask for a trace either, as there would be no record for it to
      // complete.
      EXPECT_TRUE(TakeCalls().empty());
      continue;
    }
    // In the two-record row the first record has position 6, so 7 shows that the number too comes
    // from the second one.
    EXPECT_EQ(device.MeasureNumber(), 7);
    EXPECT_EQ(device.PendingSatMeasure()->GetValue(vt_F), row.f);
    EXPECT_EQ(device.LastSatMeasure()->GetValue(vt_F), row.f);
    EXPECT_EQ(device.PendingSatMeasure()->GetValue(vt_Temp), row.temperature);
    // The depth of 0 in the other rows is only a filler and is not compared.
    if (row.model == 23) {
      EXPECT_EQ(device.PendingSatMeasure()->GetValue(vt_Depth), row.depth);
    }
    // Taking the record makes the device request the trace by itself.
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"RequestOpBlock"});
    EXPECT_TRUE(data.records.empty()) << "the record waits for its trace";
  }
}

TEST_F(ClassicReplies, TheTraceCompletesThePendingRecordInOrder) {
  cClassicTov& device = Make();
  // The FZ offset is taken off every trace sample, which is why the expected values below are 50
  // lower than the raw ones.
  device.SetVariable("FZ", 50, false, false);
  // S has to be 1 beforehand, or the check that the trace sets it back to 0 would prove nothing.
  recorder->Run([&] { device.SetSwitchSetting("S", 1); });
  Answer(clIdSatRecord, Record(5, 1, 2, 3, 4));
  Answer(clIdSatRecord, Record(6, 300, 900, 120, 250));
  ASSERT_NE(device.PendingSatMeasure(), nullptr);
  EXPECT_EQ(device.PendingSatMeasure()->GetValue(vt_F), 300) << "a second record replaces the first";
  recorder->Clear();
  // The samples are 16-bit words, high byte first: 0x012c = 300, 0x0032 = 50, then zeros. Less the
  // FZ of 50 they read 250, 0, -50. The text puts the interval 10 and the pending record's F and
  // Fm' in front of them.
  std::string trace = Bytes(256, {{0, 0x01}, {1, 0x2c}, {2, 0x00}, {3, 0x32}});
  Answer(clIdSatGraph, trace);
  EXPECT_TRUE(device.SatGraphText().starts_with("10:[300:900],250,0,-50,")) << device.SatGraphText();
  const auto lines = recorder->Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "0 SATGraph(#3)=" + device.SatGraphText().utf8_string()),
            lines.end());
  ASSERT_EQ(data.records.size(), 1u) << "only the second record is delivered";
  const auto* record = data.At<cSatMeasure>(0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetValue(vt_F), 300);
  ASSERT_NE(record->GetSatGraph(), nullptr);
  EXPECT_EQ(record->GetSatGraph()->GetInterval(), 10);
  EXPECT_EQ(record->GetSatGraph()->GetValue(vt_cFt), 250);
  // Delivery has to empty the pending slot, otherwise the next trace would deliver the same record
  // a second time.
  EXPECT_EQ(device.PendingSatMeasure(), nullptr);
  EXPECT_EQ(device.SettingValue("S"), 0);

  Answer(clIdSatGraph, trace);
  EXPECT_EQ(data.records.size(), 1u) << "a trace without a pending record only updates the text";
}

TEST_F(ClassicReplies, ARecordAtTheEndOfAMainCurveEndsItsMainPhase) {
  cClassicTov& device = Make();
  device.SetSwitchSetting("LCR", 1);
  // Switching LCR on also starts the main phase; without this the later checks for its end would
  // have nothing to end.
  ASSERT_EQ(device.SettingValue("MAINCURVERUNN"), 1);
  // Byte 19 carries the curve step. The device remembers it from the status reply and looks at it
  // when the next record arrives, so the status has to come first.
  Answer(clIdStatus, Bytes(22, {{0, 0x20}, {19, 8}}));
  Answer(clIdSatRecord, Record(6, 300, 900, 120, 250));
  EXPECT_EQ(device.SettingValue("MAINCURVERUNN"), 1) << "step 8 of 9";
  Answer(clIdStatus, Bytes(22, {{0, 0x20}, {19, 9}}));
  // Clears the earlier lines, so the line found below can only come from this record.
  recorder->Clear();
  Answer(clIdSatRecord, Record(7, 300, 900, 120, 250));
  EXPECT_EQ(device.SettingValue("MAINCURVERUNN"), 0);
  const auto lines = recorder->Lines({ch_Status});
  EXPECT_NE(std::find(lines.begin(), lines.end(), "10 MAINCURVERUNN=0 @3"), lines.end());
}

TEST_F(ClassicReplies, TheMemoryWindowFollowsRecordsAndSizeReplies) {
  struct Row {
    const char* name;
    bool wrapped;
    int requestId;
    std::string reply;
    const char* start;
    const char* end;
    const char* count;
  };
  // Without a wrap the window runs from 1 to the last position and the count equals that position.
  // Once wrapped, all 4000 places are in use and the oldest record lies just behind the newest:
  // end 12 gives start 13. After place 4000 the start goes back to 1, not to 4001.
  const Row rows[] = {
      {"record 12", false, clIdSatRecord, Record(12, 1, 2, 3, 4), "1", "12", "12"},
      {"record 12, wrapped", true, clIdSatRecord, Record(12, 1, 2, 3, 4), "13", "12", "4000"},
      {"record 4000, wrapped", true, clIdSatRecord, Record(4000, 1, 2, 3, 4), "1", "4000", "4000"},
      {"size 4000, wrapped", true, clIdMemorySize, Text("4000"), "1", "4000", "4000"},
      {"size 1234, wrapped", true, clIdMemorySize, Text("1234"), "1235", "1234", "4000"},
      {"size 1234", false, clIdMemorySize, Text("1234"), "1", "1234", "1234"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cClassicTov& device = Make();
    // The flag must be set before the reply, since the start and the count are worked out from it.
    device.SetRingWrapped(row.wrapped);
    Answer(row.requestId, row.reply);
    EXPECT_EQ(Window(*recorder), (std::vector<std::string>{std::string("17 MemStart=") + row.start + " @3",
                                                            std::string("17 MemEnd=") + row.end + " @3",
                                                            std::string("17 MemDatasets=") + row.count + " @3"}));
  }
  cClassicTov& device = Make();
  device.SetMemoryWindow(0, 9, 10);
  Answer(clIdMemorySize, Text("none"));
  EXPECT_TRUE(Window(*recorder).empty()) << "a size without a number changes nothing";
  EXPECT_EQ(device.MemoryRecordCount(), 10);
}

TEST_F(ClassicReplies, TheRingCheckSetsAndClearsTheWrap) {
  cClassicTov& device = Make();
  // Bytes 0 and 1 hold 0x0fa0 = 4000. One nonzero byte as late as index 31 is enough to count as a
  // wrap.
  Answer(clIdRingCheck, Bytes(33, {{0, 0x0f}, {1, 0xa0}, {31, 1}}));
  EXPECT_TRUE(device.RingWrapped());
  // Byte 32 lies behind the checked range, so 0x55 there does not keep the flag, which is still
  // set from the reply before.
  Answer(clIdRingCheck, Bytes(33, {{0, 0x0f}, {1, 0xa0}, {32, 0x55}}));
  EXPECT_FALSE(device.RingWrapped()) << "bytes 2-31 all 0";
}

TEST_F(ClassicReplies, OnlineCurvesTakeEveryTenthSampleAtHalfASecond) {
  struct Row {
    const char* name;
    int model;
    size_t length;
    size_t values;
  };
  const Row rows[] = {
      {"41 bytes", 19, 41, 0},
      {"202 bytes", 19, 202, 5},
      {"model 35 takes all", 35, 22, 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cClassicTov& device = Model(row.model);
    device.SetVariable("FZ", 10, false, false);
    PostStatus("ROP", 1);
    Post(std::make_unique<cVarCommand>(ch_OtherVars, "ChartResolution", 500, kClassicNumber));
    data.records.clear();
    std::string reply = Bytes(row.length - 2) + "@@";
    // Each two-byte sample holds its own byte offset, so sample n reads 2n once the top bit is
    // dropped. This makes visible which sample a value was taken from: 20 can only be sample 10.
    for (size_t i = 0; i + 1 < row.length - 2; i += 2) {
      reply[i] = char(0x80 | (i >> 8));  // the top bit does not count
      reply[i + 1] = char(i & 0xff);
    }
    Answer(clIdOnlineCurve, reply, 1'000'000);
    if (row.values == 0) {
      EXPECT_TRUE(data.records.empty());
      continue;
    }
    ASSERT_EQ(data.records.size(), 1u);
    const auto* curve = data.At<cMultiOnlineMeasure>(0);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetInterval(), 200);
    // The arrival time belongs to the last value and the curve is dated by its first. Five values
    // at 200 ms give 1,000,000 - 4 * 200 = 999,200.
    EXPECT_EQ(curve->GetTime(), 1'000'000 - int64_t(row.values - 1) * 200);
    EXPECT_EQ(curve->GetValue(vt_cFt), -10) << "sample 0 less the FZ offset";
    EXPECT_EQ(curve->GetValueCount(), int(row.values));
    // Model 35 keeps every sample, so its second value is sample 1 and this check does not apply
    // to it.
    if (row.model == 19) {
      EXPECT_EQ(curve->GetValues()[1], 20 - 10) << "the tenth sample";
    }
  }
}

TEST_F(ClassicReplies, LightListClockAndSettingsBlocks) {
  cClassicTov& device = Make();
  // The empty field is skipped rather than stored as 0, so 4 follows 3. The list holds 13 entries
  // and the fourteenth number is dropped.
  Answer(clIdLightList, Text("1,2,3,,4,5,6,7,8,9,10,11,12,13,14"));
  EXPECT_EQ(device.LightList(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  Answer(clIdLightList, Text("20,21"));
  EXPECT_EQ(device.LightList(), (std::vector<int>{20, 21, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}))
      << "the entries without a field stay";
  const auto other = recorder->Lines({ch_OtherVars});
  EXPECT_EQ(std::count_if(other.begin(), other.end(), [](const std::string& l) { return l.starts_with("16 LightList"); }),
            2);
  recorder->Clear();
  // The device sends day, month and a two-digit year; 25 is read as 2025.
  Answer(clIdDate, Text("24.12.25"));
  Answer(clIdTime, Text("13:45:07"));
  // A time without seconds and a date without a year post nothing, which the comparison with
  // exactly two lines shows.
  Answer(clIdTime, "13:45\r\n");
  Answer(clIdDate, "24.12\r\n");
  EXPECT_EQ(recorder->Lines({ch_MemDev}),
            (std::vector<std::string>{"17 DeviceDate=2025-12-24 @3", "17 DeviceTime=13:45:07 @3"}));
  // The same 35-byte block arrives alone or inside the 184-byte start-up reply, where it begins at
  // byte 127. Its first byte is marked, 9 or 7, to show where parsing starts.
  Answer(clIdSettings, Bytes(35, {{0, 9}}));
  Answer(clIdStartup, Bytes(184, {{127, 7}}));
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"ParseParameterBlock 35 from 9", "ParseParameterBlock 35 from 7"}));
}

}  // namespace replies_test
}  // namespace qvtest
