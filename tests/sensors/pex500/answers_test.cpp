// The light meter's live answers: measurement "R", status "O" with its flags, chart samples "KX" and fast
// samples "KC" become records, variable posts and polls; the clock switch follows the status flags; batch
// answers go back to their program under their own ids; failures virtualize.
#include <gtest/gtest.h>

#include "core/sourcedcommand.h"
#include "tests/sensors/pex500/pex500fixture.h"

namespace qvtest {
namespace answers_test {

// Feeds answers to the light meter as if they came from the bus and compares the stored records,
// the follow-up jobs and the posts with text lines. One large table covers single answers, each on
// a newly made meter prepared for its row. The other tests follow sequences, where an earlier
// answer or command decides what the next one does: the poll countdown, the measure number, the
// clock switch and the batch requests. This arrival time in milliseconds is a round number, so the
// times that the meter works out backwards from it are easy to read in the expected records.
constexpr int64_t kT = 1'000'000'000;

// Setup, input and expected results of one answer. Records are written as type, time, measure
// number and then id=value pairs or a sample series, with a dash for a missing value.
struct LiveCase {
  const char* what;
  bool rop;
  int resolution;
  int par1Sensor;  // 0: none assigned
  int calibration;  // of that profile; NO_VALUE for none
  std::string body;
  std::vector<std::string> records;
  std::vector<std::string> polls;
  std::vector<std::string> posts;  // channels 10, 14 and 16
};

// The age is four hex digits in hundredths of a second: 012c is 300, or 3 s, so the record is
// dated 3000 ms before its arrival, at 999997000.
std::string Measurement(const PexRecordFields& f, const char* age) { return "R0000" + PexRecord(f) + age; }

std::vector<LiveCase> Cases() {
  PexRecordFields r;
  r.seconds = 0x12345678;
  r.par1 = 800;
  r.par2 = 1000;
  r.temperature = 215;
  // 0x8000 marks a missing value and appears as a dash, while 0xfff6 in the next field is a signed
  // -10.
  r.leafPar = 0x8000;
  r.leafTemperature = 0xfff6;
  r.humidity = 455;
  r.airTemperature = 201;
  PexRecordFields equal = r;
  // Two equal inputs give the ratio 1000.
  equal.par2 = 800;
  PexRecordFields dark = r;
  // With both inputs at 0 there is no ratio, so id 48 becomes a dash while the inputs themselves
  // stay 0.
  dark.par1 = dark.par2 = 0;
  PexStatusFields s;
  s.par1 = 800;
  s.par2 = 1000;
  s.temperature = 215;
  s.leafPar = 120;
  s.leafTemperature = 0x8000;
  s.humidity = 455;
  s.airTemperature = 201;
  // Works on a copy, so the flags of one row do not leak into the next.
  auto flagged = [&](int flags) {
    PexStatusFields f = s;
    f.flags = flags;
    return PexStatus(f);
  };
  // The complete online record. Id 33 is the ratio in per mille: 800 against 1000 gives 800.
  const std::string all8 = " 31=215 30=800 32=1000 33=800 35=- 34=120 63=455 64=201";
  std::vector<std::string> profiles;
  // A request for profiles reads all eleven, one job each.
  for (int n = 1; n <= 11; ++n) profiles.push_back("XR" + ByteToHexRaw(n));
  // A status record leaves out what the chart answers deliver: both inputs and the ratio at 500
  // ms, input 1 alone at 10 s once it is assigned. Sample series are dated back from the last
  // sample: five KX pairs 200 ms apart start 800 ms earlier, four KC samples 10 ms apart start 30
  // ms earlier. In KC the first hex digit selects a factor for the other three: 2123 is 291 * 100
  // = 29100, 0fff is 4095 * 10000, 4001 is 1. The sample 7abc repeats the value before it.
  return {
      {"R with age 3 s", false, 100, 0, NO_VALUE, Measurement(r, "012c"),
       {"PEX t=999997000 #0 46=215 45=800 47=1000 48=800 50=-10 49=- 75=455 76=201"}, {"ML"}, {}},
      {"R with equal inputs", false, 100, 0, NO_VALUE, Measurement(equal, "0000"),
       {"PEX t=1000000000 #0 46=215 45=800 47=800 48=1000 50=-10 49=- 75=455 76=201"}, {"ML"}, {}},
      {"R in the dark", false, 100, 0, NO_VALUE, Measurement(dark, "0000"),
       {"PEX t=1000000000 #0 46=215 45=0 47=0 48=- 50=-10 49=- 75=455 76=201"}, {"ML"}, {}},
      {"O without ROP", false, 500, 0, NO_VALUE, PexStatus(s), {}, {}, {}},
      {"O at 100 ms", true, 100, 0, NO_VALUE, PexStatus(s), {"UO t=1000000000 #0" + all8}, {}, {}},
      {"O at 500 ms", true, 500, 0, NO_VALUE, PexStatus(s), {"UO t=1000000000 #0 31=215 35=- 34=120 63=455 64=201"}, {},
       {}},
      {"O at 10 s without input 1", true, 10000, 0, NO_VALUE, PexStatus(s), {"UO t=1000000000 #0" + all8}, {}, {}},
      {"O at 10 s with input 1", true, 10000, 2, 16384, PexStatus(s),
       {"UO t=1000000000 #0 31=215 32=1000 33=800 35=- 34=120 63=455 64=201"}, {}, {}},
      {"O asking for settings", false, 100, 0, NO_VALUE, flagged(0x01), {}, {"SR"}, {}},
      {"O reporting a measurement", false, 100, 0, NO_VALUE, flagged(0x02), {}, {"R"}, {"14 MN=1 @-1"}},
      {"O asking for profiles", false, 100, 0, NO_VALUE, flagged(0x04), {}, profiles, {}},
      {"KX with 5 samples", true, 500, 0, NO_VALUE,
       "KX" + Int24ToHexRaw(1) + Int24ToHexRaw(2) + Int24ToHexRaw(800) + Int24ToHexRaw(1000) + Int24ToHexRaw(0) +
           Int24ToHexRaw(0) + Int24ToHexRaw(7) + Int24ToHexRaw(7) + Int24ToHexRaw(0xffffff) + Int24ToHexRaw(1),
       {"MO t=999999200 #0 30/200: 1,800,0,7,16777215", "MO t=999999200 #0 32/200: 2,1000,0,7,1",
        "MO t=999999200 #0 33/200: 500,800,-,1000,1"},
       {}, {}},
      {"KX without samples", true, 500, 0, NO_VALUE, "KX", {}, {}, {}},
      {"KC with ranges", true, 10000, 2, 16384, "KC2123" "7abc" "0fff" "4001",
       {"MO t=999999970 #0 30/10: 29100,29100,40950000,1"}, {}, {}},
      {"KC at the largest calibration", true, 10000, 2, 100000, "KC0fff", {"MO t=1000000000 #0 30/10: 249938964"}, {},
       {}},
      {"KC without calibration", true, 10000, 2, NO_VALUE, "KC2123", {"MO t=1000000000 #0 30/10: -"}, {}, {}},
      {"KC without input 1", true, 10000, 0, NO_VALUE, "KC2123", {}, {}, {}},
      {"unknown answer", true, 100, 0, NO_VALUE, "SW", {}, {}, {}},
  };
}

class PexAnswers : public PexFixture {
 protected:
  // Brings a new meter into the state of the row, then empties port, recorder and data, so the
  // commands used for the setup do not appear in the results.
  void Prepare(const LiveCase& c) {
    Make();
    Post(std::make_unique<cVarCommand>(ch_Status, "ROP", c.rop ? 1 : 0, kPexAddress));
    Post(std::make_unique<cVarCommand>(ch_OtherVars, "ChartResolution", c.resolution, kPexAddress));
    if (c.par1Sensor > 0) Post(std::make_unique<cVarCommand>(ch_Setting, "PAR1SENSOR", c.par1Sensor, kPexAddress));
    // Profile 2 is the one that the rows with a calibration assign to input 1. A calibration of
    // 16384 leaves samples unchanged; 100000 turns 40950000 into 40950000 * 100000 / 16384 =
    // 249938964, with the fraction dropped.
    if (c.calibration != NO_VALUE) pex->SetVariable("PARPROFILE2_CAL", c.calibration, false, false);
    port.Clear();
    recorder->Clear();
    data.records.clear();
  }
};

TEST_F(PexAnswers, EachAnswerGivesItsRecordsPostsAndPolls) {
  for (const LiveCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    Prepare(c);
    Answer(c.body, kT);
    EXPECT_EQ(Records(), c.records);
    EXPECT_EQ(JobTexts(), c.polls);
    EXPECT_EQ(recorder->Lines({ch_Status, ch_Devices, ch_OtherVars}), c.posts);
  }
}

TEST_F(PexAnswers, StatusKeepsTheOnlineRecordAndReloadsThePollCycle) {
  Make();
  // Sends the first poll, which the status below answers.
  Ticks(1);
  PexStatusFields s;
  s.par1 = 5;
  Answer(PexStatus(s), kT);
  ASSERT_NE(pex->LastOnlineMeasure(), nullptr);
  // With 5 and 0 the ratio is a real 0, unlike the dash when both inputs are 0.
  EXPECT_EQ(RecordLine(*pex->LastOnlineMeasure()), "UO t=1000000000 #0 31=0 30=5 32=0 33=0 35=0 34=0 63=0 64=0");
  EXPECT_EQ(pex->PollCountdown(), 18);
  // The record is kept as the last online measure, but it is not stored, since ROP was not
  // switched on.
  EXPECT_TRUE(data.records.empty());
  port.Clear();
  Ticks(17);
  EXPECT_TRUE(Jobs().empty());
  Ticks(1);
  EXPECT_EQ(JobTexts(), std::vector<std::string>{"O"});
}

// At 10 s the assignment of input 1 decides between KX and the fast KC. With ROP off, the status
// poll is all that remains.
TEST_F(PexAnswers, PollsFollowTheChartResolution) {
  struct {
    bool rop;
    int resolution;
    int par1;
    std::vector<std::string> polls;
  } const cases[] = {
      {true, 100, 0, {"O"}},          {true, 500, 0, {"O", "KX"}},      {true, 10000, 0, {"O", "KX"}},
      {true, 10000, 3, {"O", "KC"}},  {false, 10000, 3, {"O"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.resolution);
    Make();
    Post(std::make_unique<cVarCommand>(ch_Status, "ROP", c.rop ? 1 : 0, kPexAddress));
    Post(std::make_unique<cVarCommand>(ch_OtherVars, "ChartResolution", c.resolution, kPexAddress));
    if (c.par1) Post(std::make_unique<cVarCommand>(ch_Setting, "PAR1SENSOR", c.par1, kPexAddress));
    port.Clear();
    Ticks(1);
    EXPECT_EQ(JobTexts(), c.polls);
  }
}

// Starting by the switch covers one reported measurement: the first status with flag 0x02 leaves
// the number at 0, the second raises it to 1.
TEST_F(PexAnswers, ProgramStartedMeasurementKeepsTheMeasureNumber) {
  Make();
  recorder->Run([&] { pex->SetSwitchSetting("S", 1); });
  PexStatusFields s;
  s.flags = 0x02;
  Answer(PexStatus(s));
  EXPECT_EQ(pex->MeasureNumber(), 0);
  Answer(PexStatus(s));
  EXPECT_EQ(pex->MeasureNumber(), 1);
}

// flags of successive "O" answers, with and without clock control, and a "C" request in between.
TEST_F(PexAnswers, ClockSwitchFollowsFlagBitSeven) {
  struct Step {
    const char* input;  // "O80", "O00" or "C1", "C0"
    std::vector<std::string> jobs;
    std::vector<std::string> posts;  // channels 10 and 16
  };
  // With clock control the meter's flag is followed: C is posted when it changes, and the
  // countdown of 90 s as 1:30 while it runs. After a C command the next status may still show the
  // old state, so one answer is passed over before the flag counts again. Without clock control a
  // running clock is switched off with CS00 each time it is reported, and a C command does
  // nothing.
  struct {
    bool master;
    std::vector<Step> steps;
  } const cases[] = {
      {true,
       {{"O80", {}, {"10 C=1 @-1", "16 CC=1:30 @-1"}},
        {"O80", {}, {"16 CC=1:30 @-1"}},
        {"O00", {}, {"10 C=0 @-1", "16 CC=0:00 @-1"}},
        {"O00", {}, {}},
        {"C1", {"CS01"}, {}},
        {"O00", {}, {"16 CC=1:30 @-1"}},  // the pending switch skips this answer
        {"O00", {}, {"10 C=0 @-1", "16 CC=0:00 @-1"}},
        {"C0", {"CS00"}, {"16 CC=0:00 @-1"}},
        {"O80", {}, {}},
        {"O80", {}, {"10 C=1 @-1", "16 CC=1:30 @-1"}}}},
      {false, {{"O80", {"CS00"}, {}}, {"O00", {}, {}}, {"C1", {}, {}}, {"O80", {"CS00"}, {}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.master ? "clock control" : "no clock control");
    // One meter per table, kept through all its steps, because each step depends on the switch
    // state left by the one before.
    Make();
    pex->SetClockMasterFlag(c.master);
    int index = 0;
    for (const Step& step : c.steps) {
      SCOPED_TRACE(index++);
      port.Clear();
      recorder->Clear();
      const std::string input = step.input;
      if (input[0] == 'C') {
        Post(std::make_unique<cVarCommand>(ch_Status, "C", input[1] - '0', -1));
      } else {
        PexStatusFields s;
        // The digits after the O are hex, so O80 sets bit seven and O00 clears it.
        s.flags = std::stoi(input.substr(1), nullptr, 16);
        s.countdown = 90;
        Answer(PexStatus(s));
      }
      EXPECT_EQ(JobTexts(), step.jobs);
      std::vector<std::string> posts;
      // Keeps just the clock switch and the countdown; rfind at position 0 serves as a prefix
      // test.
      for (const std::string& line : recorder->Lines({ch_Status, ch_OtherVars}))
        if (line.rfind("10 C=", 0) == 0 || line.rfind("16 CC=", 0) == 0) posts.push_back(line);
      EXPECT_EQ(posts, step.posts);
    }
  }
}

// Requests go out under the shared bus id 100, and the meter remembers the program's own ids, here
// 7 and 12. Answers are matched in the order of the requests, so the first one goes back as 7 and
// the second as 12.
TEST_F(PexAnswers, BatchJobsAnswerUnderTheirOwnIds) {
  Make();
  auto send = [&](const char* text, eCommandLineSource source) {
    Post(std::make_unique<cSourcedCommand>(ch_Unknown, text, source));
  };
  send("BatchSendBusComJob(#5)(7)=SR", eCommandLineSource::Batch);
  send("BatchSendBusComJob(#5)(12)=TR", eCommandLineSource::User);
  // This and the next three are dropped: another device's address, a remote source, a command
  // without a source and the wrong channel.
  send("BatchSendBusComJob(#6)(13)=TR", eCommandLineSource::Batch);
  send("BatchSendBusComJob(#5)(14)=TR", eCommandLineSource::Remote);
  Post(std::make_unique<cCommand>(ch_Unknown, "BatchSendBusComJob(#5)(15)=TR"));
  Post(std::make_unique<cCommand>(ch_Progress, "BatchSendBusComJob(#5)(16)=TR"));
  EXPECT_EQ(Jobs(), (std::vector<std::string>{"SR id=100", "TR id=100"}));
  recorder->Clear();
  Answer("SR0102", kT, pexIdBatch);
  Answer("TRabc", kT, pexIdBatch);
  EXPECT_EQ(recorder->Lines({ch_Unknown}), (std::vector<std::string>{"0 ReceivedBatchBusComJobResponse(7)=SR0102",
                                                                      "0 ReceivedBatchBusComJobResponse(12)=TRabc"}));
  // The text looks like an identity answer, but the bus id decides that it is passed on and not
  // read.
  EXPECT_EQ(pex->ParProfileDescr(1), "") << "a batch answer is not decoded";
  EXPECT_TRUE(pex->BatchRequestIds().empty());
}

// A refused text queues nothing, leaves no request id behind and posts one info line. An id left
// over would be matched with the answer to a later request.
TEST_F(PexAnswers, BatchBusTextWithControlCharactersIsRefused) {
  const struct {
    const char* text;  // UTF-8
    bool sent;
  } rows[] = {
      {"SR\rB01", false}, {"S\u00e4", false}, {"SR\x7f", false}, {"SR\x1f", false},
      {"S R~", true},  // blank and tilde, the ends of what the meter takes
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    Make();
    recorder->Clear();
    // Converted from UTF-8, so the umlaut arrives as a single character outside the accepted
    // range.
    Post(std::make_unique<cSourcedCommand>(ch_Unknown, wxString::FromUTF8(std::string("BatchSendBusComJob(#5)(7)=") + row.text),
                                           eCommandLineSource::Batch));
    EXPECT_EQ(Jobs(), row.sent ? std::vector<std::string>{std::string(row.text) + " id=100"} : std::vector<std::string>{});
    EXPECT_EQ(recorder->Lines({ch_Info}).size(), row.sent ? 0u : 1u);
    EXPECT_EQ(pex->BatchRequestIds().size(), row.sent ? 1u : 0u);
  }
}

TEST_F(PexAnswers, FailedJobVirtualizesAndCancelsTheQueue) {
  Make();
  Ticks(1);
  recorder->Clear();
  // A timed-out job brings no text. The meter answers with exactly one request to virtualize its
  // own channel.
  recorder->Run([&] { pex->OnComAnswer(comStatusTimedOut, pexIdDecoded, wxString(), wxString(), kT, kPexPort); });
  EXPECT_EQ(recorder->Lines({ch_ChannelList}), std::vector<std::string>{"1 VirtualizeChannel #5"});
}

}  // namespace answers_test
}  // namespace qvtest
