// The records of a classic memory and the settings block: record times against python3 zoneinfo in three
// zones, the measure fields per model, the short and extended forms, the settings texts per model, the curve
// marks a download draws, the end of a download, and the settings block with the rows that go back out.
#include <sstream>

#include <gtest/gtest.h>

#include "data/record.h"
#include "data/satmeasure.h"
#include "data/sync.h"
#include "support/testsupport.h"
#include "tests/data/testzone.h"
#include "tests/models/classictov/classicfixture.h"

namespace qvtest {
namespace records_test {

// Each decimal digit takes four bits: 59 becomes 5 << 4 | 9, which is 0x59. This holds for 0 to
// 99, as a larger value no longer fits one byte.
int Bcd(int value) { return (value / 10) << 4 | value % 10; }

// A measure record at 12:00:seconds on 24.12.25 with the kind and the fields given.
std::string Record(int kind, int seconds, std::initializer_list<std::pair<size_t, int>> set = {}) {
  // The defaults are 300 (0x012c) in bytes 9 and 10, 800 (0x0320) in 11 and 12, 120 in 17 and 18,
  // and 215 in 19 and 20. The seconds set the distance between records, so passing a running index
  // places them exactly 1000 ms apart.
  std::string record = Bytes(32, {{2, kind}, {3, 0x12}, {4, 0}, {5, Bcd(seconds)}, {6, 0x24}, {7, 0x12}, {8, 0x25},
                                  {9, 0x01}, {10, 0x2c}, {11, 0x03}, {12, 0x20}, {17, 0}, {18, 120}, {19, 0}, {20, 215}});
  // The caller's bytes are written last and so replace a default at the same position.
  for (const auto& [at, value] : set) record[at] = char(value);
  return record;
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  // Two digits make one byte, and the condition i + 1 < size leaves out a single digit at the end.
  // stoi throws on text that does not begin with a hex digit, which fails the test.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// A cast to a reference cannot give null: an entry that is not a record throws std::bad_cast and
// fails the test at this place.
int64_t Time(const cDataEntry& entry) { return dynamic_cast<const cRecord&>(entry).GetTime(); }

class ClassicRecords : public SendingFixture {
 protected:
  cClassicTov& Decoding(int model = 19) {
    // Tests with rows call this once per row, so the deliveries of the device before are dropped,
    // and index 0 means the first entry of the current row.
    cClassicTov& device = Model(model);
    SetPassThrough(device);
    got.records.clear();
    return device;
  }
  void Parse(const std::string& record, int number = 1) {
    recorder->Run([&] { tov->ParseMemoryRecord(number, record); });
  }
  // The delivered records as "m@ms" for a measure (relative to base) and "kind@ms" for a mark.
  std::vector<std::string> Summary(int64_t base) const {
    // Entries stay in the order of delivery, marks and measures mixed, so the expected lists check
    // the sequence as well as the times. A mark appears as its numeric type code and a measure as
    // its letter, for example "2@-1" followed by "l@0".
    std::vector<std::string> lines;
    for (const auto& entry : got.records) {
      const std::string at = "@" + std::to_string(Time(*entry) - base);
      if (auto* sync = dynamic_cast<const cSync*>(entry.get()))
        lines.push_back(std::to_string(sync->GetTypeCode()) + at);
      else
        lines.push_back(std::string(1, dynamic_cast<const cMeasure*>(entry.get())->GetMark()) + at);
    }
    return lines;
  }
  // The index counts all deliveries, marks included: behind one settings text the first measure is
  // at index 1.
  const cSatMeasure* Measure(size_t index) const { return got.At<cSatMeasure>(index); }
  Delivered got;
};

class ClassicRecordTimes : public ClassicRecords, public testing::WithParamInterface<const char*> {};

TEST_P(ClassicRecordTimes, MatchZoneinfoWithImpossibleFieldsReplaced) {
  // The fields are hour, minute, second, day, month and two-digit year. Years from 80 on belong to
  // the 1900s, so 80 is 1980 and 79 is 2079. The cases of January 2038 surround 03:14:07 UTC on
  // the 19th, the last second a signed 32-bit count can hold: 4:00 is 3:00 UTC in Berlin but 9:00
  // UTC in New York.
  const char* const cases[] = {
      "12 0 0 24 12 25",  // an ordinary time
      "0 0 0 1 1 80",     // 1980, the first year
      "23 59 59 31 12 79", // 2079: past the instrument's seconds
      "3 0 0 18 1 38",    // inside the seconds on every zone here
      "4 0 0 19 1 38",    // outside them once the zone is behind UTC
      "12 0 0 31 4 26",   // no 31 April
      "12 0 0 30 2 28",   // no 30 February, even in a leap year
      "12 0 0 29 2 27",   // no 29 February in a common year
      "12 0 0 29 2 28",   // but in a leap year
      "12 0 0 0 5 26",    // day 0
      "12 0 0 15 13 26",  // month 13
      "12 0 0 15 0 26",   // month 0
      "24 60 60 10 6 26", // hour 24, minute and second 60
      "2 30 0 25 10 26",  // Berlin's repeated hour
      "1 30 0 1 11 26",   // New York's repeated hour
      "2 30 0 29 3 26",   // Berlin's skipped hour
      "2 30 0 8 3 26",    // New York's skipped hour
  };
  datatest::cZone zone(GetParam());
  std::string input;
  for (const char* c : cases) input += std::string(c) + "\n";
  // The script gets the same zone and cases and returns a record in hex with its expected
  // milliseconds for each. The pairs are read back in step with the array, so the script has to
  // keep the order and write something for every case.
  ProcessResult ref = RunPython("tests/models/classictov/records_reference.py", {GetParam()}, input);
  ASSERT_EQ(ref.status, 0);
  std::istringstream lines(ref.out);
  Decoding();
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    std::string hex;
    int64_t ms = 0;
    ASSERT_TRUE(lines >> hex >> ms);
    got.records.clear();
    Parse(FromHex(hex));
    ASSERT_NE(Measure(0), nullptr);
    EXPECT_EQ(Measure(0)->GetTime(), ms);
  }
}

// The first three letters name the instances UTC, Eur and Ame. The full zone name cannot serve,
// because GoogleTest does not allow a slash in a test name. A further zone needs a different
// beginning, as names must be unique.
INSTANTIATE_TEST_SUITE_P(Zones, ClassicRecordTimes, testing::Values("UTC", "Europe/Berlin", "America/New_York"),
                         [](const auto& info) { return std::string(info.param).substr(0, 3); });

TEST_F(ClassicRecords, MeasureFieldsPerModel) {
  const struct {
    const char* name;
    int model;
    int byte19, byte20, byte24;
    int temperature;
    bool depth;
    int depthValue;
  } rows[] = {
      {"temperature", 19, 0x03, 0xe8, 0, 1000, false, 0},
      {"1001 is no temperature", 19, 0x03, 0xe9, 0, NO_VALUE, false, 0},
      {"a negative temperature", 25, 0xff, 0xf6, 0, -10, false, 0},
      {"model 23: negated depth and whole degrees", 23, 0x03, 0xe9, 0xfb, -50, true, -1001},
      {"model 23: a depth below zero", 23, 0xff, 0x38, 21, 210, true, 200},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Decoding(row.model);
    Parse(Record('m', 5, {{19, row.byte19}, {20, row.byte20}, {24, row.byte24}}), 42);
    const cSatMeasure* m = Measure(0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetValue(vt_F), 300);
    EXPECT_EQ(m->GetValue(vt_FmPrime), 800);
    EXPECT_EQ(m->GetValue(vt_Temp), row.temperature);
    EXPECT_EQ(m->GetMeasureNumber(), 42);
    EXPECT_EQ(m->GetMark(), 'm');
    EXPECT_TRUE(m->IsRegular());
    EXPECT_EQ(m->HasExtraValues(), row.depth);
    if (row.depth) {
      EXPECT_EQ(m->GetValue(vt_Depth), row.depthValue);
    }
  }
}

TEST_F(ClassicRecords, AnFoFmRecordTurnsTheFollowingOnesExtended) {
  cClassicTov& device = Decoding();
  // The factor is set before any record is parsed, since an extended measure carries it beside the
  // reference values. The last check finds it there as 84.
  recorder->Run([&] { device.SetVariable("EF", 84, false, false); });
  Post(std::make_unique<cVarCommand>(ch_MemDev, "MemDownload", 1, kClassicNumber));  // forgets the references
  Parse(Record('m', 1));
  // Bytes 9 to 12 of an 'f' record hold Fo and Fm, here 200 and 0x03e8 = 1000. They become the
  // reference for the records that follow. The measure parsed before it stays in the short form
  // and is not changed afterwards.
  Parse(Record('f', 2, {{9, 0}, {10, 200}, {11, 3}, {12, 0xe8}}));
  Parse(Record('m', 3));
  ASSERT_EQ(got.records.size(), 3u);
  EXPECT_FALSE(Measure(0)->IsExtended());
  EXPECT_FALSE(Measure(0)->IsFoFm());
  EXPECT_TRUE(Measure(1)->IsExtended());
  EXPECT_TRUE(Measure(1)->IsFoFm());
  EXPECT_EQ(Measure(1)->GetValue(vt_Fo), 200);
  EXPECT_EQ(Measure(1)->GetValue(vt_Fm), 1000);
  EXPECT_TRUE(Measure(2)->IsExtended());
  EXPECT_FALSE(Measure(2)->IsFoFm());
  EXPECT_EQ(Measure(2)->GetValue(vt_Fo), 200) << "the reference of the Fo/Fm record";
  EXPECT_EQ(Measure(2)->GetValue(vt_Fm), 1000);
  EXPECT_EQ(Measure(2)->GetValue(vt_EtrFactor), 84);
}

TEST_F(ClassicRecords, ASettingsRecordBecomesATextJustBeforeTheNextMeasure) {
  // Several bytes are scaled on the way to the text: 4 in byte 5 gives SW=0.8, 12 in byte 7 gives
  // AW=1:00 in steps of five seconds, and 84 in byte 11 gives EF=0.84. Bytes 12 and 13 are the
  // signed 0xfff4, so FO=- 12, and 0xfb in byte 20 is -5, written as TO=- 0.5.
  const std::string settings = Bytes(32, {{2, 37},  {3, 4},   {4, 8},   {5, 4},  {6, 3},   {7, 12},  {8, 85},
                                          {9, 2},   {10, 1},  {11, 84}, {12, 0xff}, {13, 0xf4}, {14, 6}, {15, 2},
                                          {16, 6},  {17, 5},  {18, 2},  {19, 4}, {20, 0xfb}, {21, 100}, {22, 0xfd},
                                          {23, 50}, {24, 7},  {26, 9},  {28, 3}, {29, 11},  {30, 12}});
  const char* const tail = "CW=1:00;CI=2;LW=0:30;LI=5;ID=0:10;IW=0:20;";
  // Model 23 names the same two bytes DO and DG and leaves the sign as it is, unlike the depth of
  // its measures, where the sign is turned. Model 21 writes MF for MI and has fields of its own in
  // place of G and D.
  const struct {
    int model;
    std::string text;
  } rows[] = {
      {19, "MI=4;SI=8;SW=0.8;AI=3;AW=1:00;AF=0.85;G=2;D=1;EF=0.84;FO=- 12;" + std::string(tail) +
               "TO=- 0.5;TG=2.00;LO=- 3;LG=1.00"},
      {22, "MI=4;SI=8;SW=0.8;AI=3;AW=1:00;AF=0.85;G=2;D=1;FI=7;EF=0.84;FO=- 12;" + std::string(tail) +
               "TO=- 0.5;TG=2.00;LO=- 3;LG=1.00"},
      {21, "MF=4;SI=8;SW=0.8;AI=3;AW=1:00;AF=0.85;PG=11;MA=12;FOW=9;FI=7;EF=0.84;FO=- 12;AA=3;" + std::string(tail) +
               "TO=- 0.5;TG=2.00;LO=- 3;LG=1.00"},
      {23, "MI=4;SI=8;SW=0.8;AI=3;AW=1:00;AF=0.85;G=2;D=1;EF=0.84;FO=- 12;" + std::string(tail) +
               "DO=- 0.5;DG=2.00;LO=- 3;LG=1.00"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.model);
    Decoding(row.model);
    std::string earlier = settings;
    // The two records differ in this byte alone, so a text with MI=9 would show that the earlier
    // one had been kept.
    earlier[3] = 9;
    Parse(earlier);
    Parse(settings);
    EXPECT_TRUE(got.records.empty()) << "a settings record waits for the next measure";
    Parse(Record('m', 7));
    ASSERT_EQ(got.records.size(), 2u);
    const auto* sync = got.At<cSync>(0);
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(sync->GetTypeTag(), "C");
    // Two milliseconds leave room for a curve start, which is placed one millisecond before its
    // measure, so the settings text still comes first.
    EXPECT_EQ(sync->GetTime(), Measure(1)->GetTime() - 2);
    EXPECT_EQ(sync->GetDescription().utf8_string(), row.text) << "only the later of two settings records";
    EXPECT_EQ(sync->GetText(), "");
    Parse(Record('m', 8));
    EXPECT_EQ(got.records.size(), 3u) << "written once";
  }
}

TEST_F(ClassicRecords, CurvesOpenAndCloseAsTheRecordsGo) {
  // Codes 2 and 3 open and close a light curve, 4 and 5 an induction curve. The opening mark lies
  // 1 ms before its first record and the closing mark 1 ms after the last record that belongs to
  // it. The curve's starting record counts: nine records end at m@8000 with 3@8001, and fourteen
  // end at 13000 with 5@13001. A 'q' record opens an induction curve as 'i' does.
  const struct {
    const char* name;
    const char* kinds;
    std::vector<std::string> records;  // sync kind or measure mark @ ms after the first record
  } rows[] = {
      {"a light curve of twelve closes after the ninth", "lmmmmmmmmmmm",
       {"2@-1", "l@0", "m@1000", "m@2000", "m@3000", "m@4000", "m@5000", "m@6000", "m@7000", "m@8000", "3@8001",
        "m@9000", "m@10000", "m@11000"}},
      {"a light curve start closes an open induction curve", "immmlm",
       {"4@-1", "i@0", "m@1000", "m@2000", "m@3000", "5@3001", "2@3999", "l@4000", "m@5000"}},
      {"r and f close the curve before their own record", "lmmrqmf",
       {"2@-1", "l@0", "m@1000", "m@2000", "3@2001", "r@3000", "4@3999", "q@4000", "m@5000", "5@5001", "f@6000"}},
      {"an induction curve closes after fourteen", "immmmmmmmmmmmmm",
       {"4@-1", "i@0", "m@1000", "m@2000", "m@3000", "m@4000", "m@5000", "m@6000", "m@7000", "m@8000", "m@9000",
        "m@10000", "m@11000", "m@12000", "m@13000", "5@13001", "m@14000"}},
      {"plain records open nothing", "mmr", {"m@0", "m@1000", "r@2000"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Decoding();
    // Starting a download resets the decoding, so each row begins with no curve open and no
    // earlier measure time.
    Post(std::make_unique<cVarCommand>(ch_MemDev, "MemDownload", 1, kClassicNumber));
    // The trace lines go to standard output, which is captured around the parsing alone. It must
    // be fetched again before the next row, as GoogleTest allows one capture at a time.
    testing::internal::CaptureStdout();
    for (int i = 0; row.kinds[i]; ++i) Parse(Record(row.kinds[i], i));
    const std::string trace = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(got.records.empty());
    // When a curve opens, the first entry delivered is its mark, 1 ms before the first measure, so
    // that millisecond is added back. A row beginning with 'm' delivers the measure itself first.
    const int64_t first = Time(*got.records.front()) + (row.kinds[0] == 'm' ? 0 : 1);
    EXPECT_EQ(Summary(first), row.records);
    if (row.kinds[0] == 'l') {
      EXPECT_TRUE(trace.starts_with("Start light curve at " + std::to_string(first - 1) + "\n"));
      EXPECT_NE(trace.find("Mark light curve end at "), std::string::npos);
    }
    EXPECT_NE(trace.find("Set last download measure time to " + std::to_string(first) + "\n"), std::string::npos);
  }
}

TEST_F(ClassicRecords, TheEndOfADownloadClosesItsOpenCurve) {
  cClassicTov& device = Decoding();
  // Three blocks make the third answer the end of the download. The light curve has only three
  // records by then, far from the nine that would close it, so the closing mark must come from the
  // end itself.
  device.SetMemoryWindow(0, 2, 3);
  Post(std::make_unique<cVarCommand>(ch_MemDev, "MemDownload", 1, kClassicNumber));
  recorder->Clear();
  auto block = [](std::string record, int number) {
    record[0] = char(number >> 8);
    record[1] = char(number);
    return record;
  };
  Answer(clIdFirstBlock, block(Record('l', 0), 1));
  Answer(clIdNextBlock, block(Record('m', 1), 2));
  Answer(clIdNextBlock, block(Record('m', 2), 3));
  // Index 0 is the opening mark, so the first measure is at 1. With at() a missing entry throws
  // instead of reading past the end.
  const int64_t first = Time(*got.records.at(1));
  EXPECT_EQ(Summary(first), (std::vector<std::string>{"2@-1", "l@0", "m@1000", "m@2000", "3@2001"}));
  const auto lines = recorder->Lines({ch_OtherVars, ch_Progress, ch_Unknown});
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "16 DownloadFinished=1 @3"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "22 ProgressWindowClose"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "0 ChartAutoscale"), 1);
  got.records.clear();
  Post(std::make_unique<cVarCommand>(ch_MemDev, "MemDownload", 1, kClassicNumber));
  // The second download has no 'l' record, so a curve left open by the first one would show up
  // here as an additional closing mark.
  Answer(clIdFirstBlock, block(Record('m', 5), 1));
  Answer(clIdNextBlock, block(Record('m', 6), 2));
  Answer(clIdNextBlock, block(Record('m', 7), 3));
  EXPECT_EQ(Summary(Time(*got.records.at(0))), (std::vector<std::string>{"m@0", "m@1000", "m@2000"}))
      << "a new download starts with no curve open";
}

TEST_F(ClassicRecords, TheSettingsBlockSetsTheModelsVariables) {
  // Read with the rows below, byte 3 holds 6 for AW=30, byte 6 holds 4 for SW=8 and byte 14 holds
  // 6 for CW=60. Bytes 15 and 16 are 0x012c, so FZ=300. Byte 10 is 0xec, or -20: it becomes
  // TO=-20, but DEPTHO=20 on model 23. MEA comes from byte 0 on models 19 and 23 and from byte 23
  // on 21 and 35, where the value is 7.
  const std::string block = Bytes(35, {{0, 3},   {2, 4},   {3, 6},   {4, 90},  {5, 5},   {6, 4},   {7, 60},
                                       {8, 0xf9}, {9, 50}, {10, 0xec}, {11, 2}, {12, 2},  {13, 84}, {14, 6},
                                       {15, 1},  {16, 0x2c}, {17, 10}, {18, 3},  {19, 20}, {22, 5},  {23, 7},
                                       {24, 2},  {25, 4},  {26, 6},  {27, 3},  {28, 2},  {29, 100}, {30, 50}});
  const char* const names[] = {"MEA", "MI", "AI",  "AW",  "AF",  "SI", "SW",  "LG",  "LO",  "TG",
                               "TO",  "DEPTHG", "DEPTHO", "G", "DL", "EF", "CW", "FZ", "LCW", "ICW",
                               "ICD", "CI", "LCI", "PMG", "FRI", "FRW", "AA", "TRM", "MLC"};
  const std::string common = "LCW=10 ICW=20 ICD=30 CI=3 LCI=2";
  // The same block is read for all models, and a dash stands for a variable the model does not set
  // from it. With cwOmitted CW stays unset although its byte is filled. Model 21 sends three of
  // its values back and model 35 two, while AA, TRM and MLC are set without being sent.
  const struct {
    int model;
    bool cwOmitted;
    std::string values;
    std::vector<std::string> sent;
  } rows[] = {
      {19, false,
       "MEA=3 MI=- AI=4 AW=30 AF=90 SI=5 SW=8 LG=120 LO=-7 TG=100 TO=-20 DEPTHG=- DEPTHO=- G=2 DL=2 EF=84 CW=60 "
       "FZ=300 " + common + " PMG=- FRI=- FRW=- AA=- TRM=- MLC=-",
       {}},
      {19, true,
       "MEA=3 MI=- AI=4 AW=30 AF=90 SI=5 SW=8 LG=120 LO=-7 TG=100 TO=-20 DEPTHG=- DEPTHO=- G=2 DL=2 EF=84 CW=- "
       "FZ=300 " + common + " PMG=- FRI=- FRW=- AA=- TRM=- MLC=-",
       {}},
      {21, false,
       "MEA=7 MI=3 AI=4 AW=30 AF=- SI=5 SW=8 LG=120 LO=-7 TG=100 TO=-20 DEPTHG=- DEPTHO=- G=2 DL=- EF=84 CW=60 "
       "FZ=300 " + common + " PMG=10 FRI=3 FRW=20 AA=5 TRM=- MLC=-",
       {"SendEchoedSetting pmg 10", "SendEchoedSetting fri 3", "SendEchoedSetting frw 20"}},
      {23, false,
       "MEA=3 MI=- AI=4 AW=30 AF=90 SI=5 SW=8 LG=120 LO=-7 TG=- TO=- DEPTHG=100 DEPTHO=20 G=2 DL=2 EF=84 CW=60 "
       "FZ=300 " + common + " PMG=- FRI=- FRW=- AA=- TRM=- MLC=-",
       {}},
      {35, false,
       "MEA=7 MI=- AI=4 AW=30 AF=- SI=5 SW=8 LG=120 LO=-7 TG=100 TO=-20 DEPTHG=- DEPTHO=- G=2 DL=- EF=84 CW=60 "
       "FZ=300 " + common + " PMG=- FRI=3 FRW=20 AA=- TRM=100 MLC=50",
       {"SendEchoedSetting fri 3", "SendEchoedSetting frw 20"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.model << (row.cwOmitted ? " without CW" : ""));
    Model(row.model, row.cwOmitted);
    SetPassThrough(*tov);
    recorder->Run([&] { tov->ParseParameterBlock(block); });
    std::string values;
    for (const char* name : names) {
      // NO_VALUE is turned into a dash, so a variable that was never set cannot be mistaken for
      // one set to 0.
      const int value = tov->VariableValue(name);
      values += (values.empty() ? "" : " ") + std::string(name) + "=" + (value == NO_VALUE ? "-" : std::to_string(value));
    }
    EXPECT_EQ(values, row.values);
    std::vector<std::string> sent;
    // The recording also notes other calls made while the block is parsed. They are filtered out,
    // and the remaining ones are compared in the order they were sent.
    for (const std::string& call : TakeCalls())
      if (call.starts_with("SendEchoedSetting")) sent.push_back(call);
    EXPECT_EQ(sent, row.sent) << "only the marked rows go back to the instrument";
  }
}

}  // namespace records_test
}  // namespace qvtest
