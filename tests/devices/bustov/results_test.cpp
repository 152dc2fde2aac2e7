// The road of one saturation pulse on a bus fluorometer: the status bits, the result item "R" with its
// sensor values "KR" and trace "KP", the record that reaches the data, and the chart stream "KC".
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tools/timestamps.h"
#include "core/valuetypeids.h"
#include "devices/replyfields.h"
#include "data/onlinemeasure.h"
#include "data/satmeasure.h"
#include "tests/devices/bustov/bustovfixture.h"

namespace qvtest {
namespace results_test {

// The class adds nothing to the fixture and only gives these tests a suite name. GoogleTest builds
// a new fixture object for each test, so no test can rely on what another one left behind.
class BusSatResultTest : public BusTovFixture {};

// The answer time handed to the parser directly. The expected record times are offsets from it,
// and it lies well before the present, so a record timed by the computer's clock can be told from
// one timed by its answer.
constexpr int64_t kAnswerTime = 1'700'000'000'000;

// The defaults describe an ordinary pulse, and a case names only the fields it changes. Designated
// initializers must follow the order of declaration, so moving a field here can stop the cases
// from compiling.
struct ResultFields {
  int first = 500;
  int second = 2000;
  int measureNumber = 0;
  int par = 120;
  int temperature = 215;
  int timeFlag = 0;
  int flags = 0;
  int mark = ' ';
  // The default stands for a missing value: at firmware 65, which does store Fo', a result with
  // 0x7fff is expected to give NO_VALUE.
  int foPrime = 0x7fff;
  // Counted in steps of 10 ms: 0x32 is 50, which moves the record's time back by 500 ms.
  int age = 0;
};

// The order of the fields is the wire format. The time flag and the flags index the digit string
// and so must stay within 0 to 15. Tests that call ParseSatResult strip the leading "R", while
// those that go through Answer keep it.
std::string ResultItem(const ResultFields& f) {
  return "R" + WordToHexRaw(f.first) + WordToHexRaw(f.second) + WordToHexRaw(f.measureNumber) + WordToHexRaw(f.par) +
         WordToHexRaw(f.temperature) + std::string(1, "0123456789abcdef"[f.timeFlag]) +
         std::string(1, "0123456789abcdef"[f.flags]) + ByteToHexRaw(f.mark) + WordToHexRaw(f.foPrime) +
         WordToHexRaw(f.age);
}

// The values before `time` are the input, and those from `time` on are what the pending record
// must hold. A pulseTimeBefore of 0 means that no pulse time had been noted before the result
// came.
struct ResultCase {
  const char* name;
  int firmware;
  int64_t pulseTimeBefore;
  ResultFields fields;
  int64_t time;  // the record's time
  int f, fmPrime, foPrime;
  bool foFm;
  char mark;
};

// From firmware 64 on, the rows expect the answer time less the age plus 400 ms: an age of 0x32
// gives t - 500 + 400 = t - 100, and an age of 0 gives t + 400. At firmware 63 the age is ignored:
// the pulse time noted before is kept, or the answer time is used if there was none.
TEST_F(BusSatResultTest, ResultItemAsATable) {
  const int64_t t = kAnswerTime;
  const ResultCase cases[] = {
      {"timed by its age", 65, 0, {.age = 0x32}, t - 500 + 400, 500, 2000, NO_VALUE, false, ' '},
      {"Fo' stored from firmware 65", 65, 0, {.foPrime = 0x1234}, t + 400, 500, 2000, 4660, false, ' '},
      {"no Fo' on a Fo/Fm pulse", 65, 0, {.flags = 1, .foPrime = 0x1234}, t + 400, 500, 2000, NO_VALUE, true, ' '},
      {"no Fo' up to firmware 64", 64, 0, {.foPrime = 0x1234, .age = 0x32}, t - 100, 500, 2000, NO_VALUE, false, ' '},
      {"old firmware keeps the sequencing's time", 63, 5000, {.age = 0x32}, 5000, 500, 2000, NO_VALUE, false, ' '},
      {"a pulse no status poll saw is timed by its answer", 63, 0, {}, t, 500, 2000, NO_VALUE, false, ' '},
      {"mark character and no first value",
       70,
       0,
       {.first = 0x8000, .mark = 'A'},
       t + 400,
       NO_VALUE,
       2000,
       NO_VALUE,
       false,
       'A'},
      // A mark that would end the data-file field or line comes as a blank.
      {"mark ';'", 70, 0, {.mark = ';'}, t + 400, 500, 2000, NO_VALUE, false, ' '},
      {"mark '\"'", 70, 0, {.mark = '"'}, t + 400, 500, 2000, NO_VALUE, false, ' '},
      {"mark CR", 70, 0, {.mark = '\r'}, t + 400, 500, 2000, NO_VALUE, false, ' '},
      {"mark LF", 70, 0, {.mark = '\n'}, t + 400, 500, 2000, NO_VALUE, false, ' '},
      {"mark 0x7f", 70, 0, {.mark = 0x7f}, t + 400, 500, 2000, NO_VALUE, false, ' '},
      {"mark 0xe4 of the code page", 70, 0, {.mark = 0xe4}, t + 400, 500, 2000, NO_VALUE, false, '\xe4'},
  };
  for (const ResultCase& c : cases) {
    cBusTov& device = Make({c.firmware, true, true});
    device.SetPulseTime(c.pulseTimeBefore);
    testing::internal::CaptureStdout();
    device.ParseSatResult(ResultItem(c.fields).substr(1), t);
    const std::string out = testing::internal::GetCapturedStdout();
    // The message must appear exactly when the mark was replaced. The cast matters for 0xe4: where
    // char is signed, the int 228 would never equal the expected '\xe4', and the row would wrongly
    // demand a message.
    EXPECT_EQ(out.find("Pulse mark") != std::string::npos, c.mark != char(c.fields.mark)) << c.name << out;
    const cSatMeasure* pending = device.PendingSatMeasure();
    const cSatMeasure* last = device.LastSatMeasure();
    ASSERT_NE(pending, nullptr) << c.name;
    ASSERT_NE(last, nullptr) << c.name;
    EXPECT_NE(pending, last) << c.name;
    EXPECT_EQ(pending->GetTime(), c.time) << c.name;
    EXPECT_EQ(pending->GetValue(vt_F), c.f) << c.name;
    EXPECT_EQ(pending->GetValue(vt_FmPrime), c.fmPrime) << c.name;
    EXPECT_EQ(pending->GetValue(vt_PAR), 120) << c.name;
    EXPECT_EQ(pending->GetValue(vt_Temp), 215) << c.name;
    EXPECT_EQ(pending->GetValue(vt_FoPrime), c.foPrime) << c.name;
    EXPECT_EQ(pending->IsFoFm(), c.foFm) << c.name;
    EXPECT_EQ(pending->GetMark(), c.mark) << c.name;
    EXPECT_TRUE(pending->IsRegular()) << c.name;
    // A pulse time left standing would also date the next result, as the row with 5000 shows for
    // old firmware.
    EXPECT_EQ(device.PulseTime(), 0) << c.name << ": the pulse time is used up";
  }
}

// The calls share one device and their order counts: the first result must come before any
// reference pair exists, the second supplies the pair, and the third is judged by it.
TEST_F(BusSatResultTest, TimeFlagReferencePairAndOverflowWarning) {
  cBusTov& device = Make();
  int64_t before = NowMs();
  device.ParseSatResult(ResultItem({.timeFlag = 1}).substr(1), kAnswerTime);
  EXPECT_GE(device.PendingSatMeasure()->GetTime(), before) << "timed now";
  EXPECT_FALSE(device.PendingSatMeasure()->IsRegular());
  EXPECT_FALSE(device.PendingSatMeasure()->IsExtended()) << "no reference pair yet";
  // Flag 1 marks a Fo/Fm pulse, whose own values become the reference pair 400 and 2000. Fv/Fm is
  // held in thousandths, so 1600 / 2000 = 0.8 reads as 800.
  device.ParseSatResult(ResultItem({.first = 400, .second = 2000, .flags = 1}).substr(1), kAnswerTime);
  EXPECT_TRUE(device.PendingSatMeasure()->IsExtended()) << "a Fo/Fm pulse is its own reference";
  EXPECT_EQ(device.PendingSatMeasure()->GetValue(vt_Fv), 800) << "Fv/Fm = (2000 - 400) / 2000";
  // This pulse's own first value is 600, so an Fo of 400 can only come from the pair stored
  // before.
  device.ParseSatResult(ResultItem({.first = 600, .second = 1500}).substr(1), kAnswerTime);
  EXPECT_TRUE(device.PendingSatMeasure()->IsExtended()) << "later pulses carry the reference pair";
  EXPECT_EQ(device.PendingSatMeasure()->GetValue(vt_Fo), 400);
  // Clearing the recorder first makes the count below cover only the result with flag 2, the
  // overflow flag.
  recorder->Clear();
  device.ParseSatResult(ResultItem({.flags = 2}).substr(1), kAnswerTime);
  std::vector<std::string> warnings = recorder->Lines({ch_Info});
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Ft signal overflow in SAT-pulse on device #2"), std::string::npos) << warnings[0];
}

// A result that brings its trace is recorded at once and queues no job. Without a trace the record
// is held back and a "KP" poll is queued, even when the result item itself is empty.
TEST_F(BusSatResultTest, ResultReplyPollsTheTraceOnlyWhenItIsMissing) {
  struct Row {
    const char* name;
    std::string body;
    std::vector<std::string> jobs;
    size_t records;
  };
  const std::string result = ResultItem({});
  const Row rows[] = {
      {"with trace", result + "KR04108000KP00640190", {}, 1},
      {"without trace", result + "KR04108000", {"KP id=1"}, 0},
      {"empty body", "R", {"KP id=1"}, 0},
  };
  for (const Row& r : rows) {
    Make();
    // The records belong to the fixture and outlive a row, so they are emptied before the answer
    // for the count to be this row's own.
    data.records.clear();
    Answer(r.body);
    EXPECT_EQ(Jobs(), r.jobs) << r.name;
    EXPECT_EQ(data.records.size(), r.records) << r.name;
  }
  // This goes on with the device of the last row, which still waits for its trace, so that row has
  // to stay one without a trace. Clearing the port removes the "KP" job already queued, and the
  // empty list below then shows that no further poll follows.
  port.Clear();
  Answer("KP00640190");
  EXPECT_EQ(data.records.size(), 1u) << "the polled trace completes the record";
  EXPECT_TRUE(Jobs().empty());
}

TEST_F(BusSatResultTest, PulseRoadFromTheInstrumentsBitsToTheRecord) {
  cBusTov& device = Make();
  device.StartSaturationPulse();
  EXPECT_EQ(Jobs(), std::vector<std::string>{"B01 id=2"});
  int64_t before = NowMs();
  Answer("B01", busIdPulse);
  int64_t triggered = device.PulseTime();
  EXPECT_GE(triggered, before + 500);
  Answer("B01", busIdPulse);
  EXPECT_EQ(device.PulseTime(), triggered) << "a second answer keeps the pulse time";
  // From here on the pulse is one that the instrument fired itself: with the time of the triggered
  // pulse wiped, only the status poll can set it again.
  device.SetPulseTime(0);
  port.Clear();
  recorder->Clear();
  // Three replies with the same bit stand for repeated polls during one pulse. Only the change of
  // state may be announced, not each reply.
  for (int i = 0; i < 3; ++i) Answer(StatusItem({.a = 0x01}));
  EXPECT_EQ(recorder->Lines({ch_Status}), std::vector<std::string>{"10 S=1 @2"}) << "announced once";
  EXPECT_NE(device.PulseTime(), 0) << "the instrument's pulse is timed by the status poll";
  // This status bit tells that a result is ready. The order of the two queued jobs is checked too:
  // the "F" command goes before the result poll.
  Answer(StatusItem({.b = 0x04}));
  EXPECT_EQ(Jobs(), (std::vector<std::string>{"Fff00fb00 id=-1", "R id=1"}));
  port.Clear();
  recorder->Clear();
  // One reply carries all three items. The trace words are signed 16-bit samples: 0064 is 100,
  // 00c8 is 200 and fffe is -2.
  Answer(ResultItem({.age = 0x32}) + "KR04100123KP006400c8fffe");
  EXPECT_TRUE(Jobs().empty()) << "the trace came with the result";
  ASSERT_EQ(data.records.size(), 1u);
  auto* record = dynamic_cast<const cSatMeasure*>(data.Measure(0));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetDeviceNumber(), 2);
  // The age decides the time here as well: 0x32 takes 500 ms off the answer time of 1'000'000, and
  // 400 ms are added.
  EXPECT_EQ(record->GetTime(), 1'000'000 - 500 + 400);
  EXPECT_EQ(record->GetValue(vt_F), 500);
  EXPECT_EQ(record->GetValue(vt_FmPrime), 2000);
  ASSERT_NE(record->GetSatGraph(), nullptr);
  EXPECT_EQ(record->GetSatGraph()->GetValueCount(), 3);
  EXPECT_EQ(record->GetSatGraph()->GetInterval(), 50);
  EXPECT_EQ(record->GetSatGraph()->GetValues()[2], -2);
  EXPECT_EQ(device.SensorValue(vt_pH), 0x123) << "the sensor item attached the pH probe";
  EXPECT_EQ(device.SettingValue("S"), 0);
  EXPECT_EQ(device.SatGraphText(), "50:[500:2000],100,200,-2");
  std::vector<std::string> plain = recorder->Lines({ch_Unknown});
  EXPECT_NE(std::find(plain.begin(), plain.end(), "0 SATGraph(#2)=50:[500:2000],100,200,-2"), plain.end());
  // The recorder was cleared after the last status reply, so the end of the pulse is announced by
  // the result's arrival, not by the status whose pulse bit was already off.
  EXPECT_EQ(recorder->Lines({ch_Status}), std::vector<std::string>{"10 S=0 @2"});
}

// A block is two hex digits of length, two of sensor code, then the values. The length counts
// value digits: 0c is 12, hence three words. Words are signed, so 805a is -32678, while 8000 means
// no value. An unknown code ends the reading even though its length is given, so a good block
// behind it is not reached. In the last row 12 digits are promised and four are there: the first
// value is 42 and the others read 0.
TEST_F(BusSatResultTest, SensorItemsOfTheResult) {
  struct Row {
    const char* name;
    std::string item;
    std::vector<std::pair<int, int>> values;  // value type, value
    int kinds;                                // sensors attached afterwards
  };
  const Row rows[] = {
      {"pH without value", "04108000", {{78, NO_VALUE}}, 1},
      {"pH from the pyro code", "0461002a", {{78, 42}}, 1},
      {"optical density", "0c11fffe00108000", {{83, -2}, {84, 16}, {85, NO_VALUE}}, 1},
      {"auxiliary inputs: 8000 is no value, 805a a reading",
       "10f08000805a00010002",
       {{134, NO_VALUE}, {135, -32678}, {136, 1}, {137, 2}},
       1},
      {"an unknown first block changes nothing", "0420ffff0410002a", {{78, NO_VALUE}}, 0},
      {"an unknown block ends the item", "0410002a04200001", {{78, 42}}, 1},
      {"a block length below 0 ends the item", "-41058", {{78, NO_VALUE}}, 0},
      {"a block running past the item reads what is there",
       "0410002a0c11002a",
       {{78, 42}, {83, 42}, {84, 0}, {85, 0}},
       2},
  };
  for (const Row& r : rows) {
    cBusTov& device = Make();
    device.DecodeSensorValuesItem(r.item);
    for (auto [type, value] : r.values) EXPECT_EQ(device.SensorValue(type), value) << r.name << ", type " << type;
    EXPECT_EQ(device.Sensors().Count(), r.kinds) << r.name;
  }
}

// Three value types yield a single sensor, found as kind 6, which brings two value types; 200
// attaches nothing. The value list is rebuilt before the addition is announced, so a listener
// already finds the new types.
TEST_F(BusSatResultTest, AttachingSensors) {
  cBusTov& device = Make();
  size_t types = device.ValueTypes().size();
  device.AttachSensors({66, 78, 200});
  EXPECT_EQ(device.Sensors().Count(), 1);
  EXPECT_NE(device.Sensors().FindByKind(6), nullptr);
  EXPECT_EQ(recorder->Lines({ch_Unknown}),
            (std::vector<std::string>{"0 RebuildValueList", "0 CurrentChannelSensorAdded"}));
  EXPECT_EQ(device.ValueTypes().size(), types + 2);
  recorder->Clear();
  // Counted afresh, because the sensor attached above has already lengthened the list.
  types = device.ValueTypes().size();
  device.AddSensor(11);
  EXPECT_EQ(device.ValueTypes().size(), types + 38);
  EXPECT_EQ(recorder->Lines({ch_Unknown}),
            (std::vector<std::string>{"0 PorometerAdded", "0 RebuildValueList", "0 CurrentChannelSensorAdded"}));
  // An unknown sensor type and an answer from an unknown id are reported on standard output. The
  // whole text is compared, so the order of the two calls matters.
  testing::internal::CaptureStdout();
  device.AddSensor(3);
  device.DispatchSensorAnswer("99abcd");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "UNKNOWN SENSOR TYPE 3\nSensor ID not found\n");
  device.AddSensor(2);
  EXPECT_NE(device.Sensors().FindById("31"), nullptr) << "the pyro-pH probe answers under its id";
}

// The same item is decoded twice, with only the resolution changed between, so the record can be
// put down to that alone. The top bit of a chart word marks the pulse: 8005 is the mark plus the
// sample 5, and it also sets the device's pulse time.
TEST_F(BusSatResultTest, ChartStreamAndReplyItems) {
  cBusTov& device = Make();
  PostStatus("ROP", 1);
  PostChartResolution(100);
  device.DecodeChartItem("000080050003", kAnswerTime);
  EXPECT_TRUE(data.records.empty()) << "resolution 100 ignores the chart stream";
  PostChartResolution(500);
  device.DecodeChartItem("000080050003", kAnswerTime);
  ASSERT_EQ(data.records.size(), 1u);
  auto* chart = dynamic_cast<const cMultiOnlineMeasure*>(data.Measure(0));
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->GetTime(), kAnswerTime - 400);
  EXPECT_EQ(chart->GetValueCount(), 3);
  EXPECT_EQ(chart->GetValues()[1], 5) << "the pulse mark is not part of the sample";
  EXPECT_EQ(device.PulseTime(), kAnswerTime - 400);

  // A new item starts where a capital letter follows a digit. The lower-case ff in KC34ff are hex
  // digits and do not split it, a run of capitals such as OAB stays together, and an empty text
  // gives one empty item rather than none.
  struct Split {
    const char* text;
    std::vector<std::string> items;
  };
  const Split splits[] = {
      {"O0012KC34ff", {"O0012", "KC34ff"}},
      {"12O", {"12", "O"}},
      {"OAB12", {"OAB12"}},
      {"", {""}},
  };
  for (const Split& s : splits) {
    std::vector<std::string> got;
    for (const wxString& item : SplitReplyItems(s.text)) got.push_back(item.utf8_string());
    EXPECT_EQ(got, s.items) << s.text;
  }
}

}  // namespace results_test
}  // namespace qvtest
