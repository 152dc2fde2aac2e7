// The polls of a classic device: every request with the job that carries it, the start-up order per model,
// the clock query on hand-driven slow ticks (frozen during a download) and the clock setting in Berlin.
#include <functional>

#include <gtest/gtest.h>

#include "tests/data/testzone.h"
#include "tests/models/classictov/classicfixture.h"

namespace qvtest {
namespace requests_test {

class ClassicRequests : public SendingFixture {
 protected:
  // Ticks are driven by hand, so the counts in the tests are exact and do not depend on elapsed
  // time.
  void Ticks(int count) {
    recorder->Run([&] {
      for (int i = 0; i < count; ++i) tov->OnSlowTick();
    });
  }
  // The clock queries among the jobs seen since the last call.
  std::vector<std::string> ClockQueries() {
    // Sent() empties the list of seen jobs, so jobs of other kinds are lost with this call and two
    // calls in a row cover separate spans.
    std::vector<std::string> queries;
    for (const std::string& line : Sent())
      if (line.starts_with("text tim") || line.starts_with("text dat")) queries.push_back(line);
    return queries;
  }
};

// The time is asked before the date, and comparing whole lists checks that order as well.
const std::vector<std::string> kClockQueries = {"text tim\\r id=9 notify slowly", "text dat\\r id=10 notify slowly"};

TEST_F(ClassicRequests, EveryRequestGoesOutWithItsJob) {
  // Each row names the call, the jobs it must put on the port in order, and the text it must
  // print. A request for two records expects 64 bytes with a retry length of 32. The trace is 256
  // bytes, but 52 on model 35. A pulse is a plain send without a reply, followed at once by the
  // first poll of its watch.
  const struct {
    const char* name;
    int model;
    std::function<void(cClassicTov&)> send;
    std::vector<std::string> jobs;
    std::string trace;
  } rows[] = {
      // clang-format off
    {"value poll", 19, [](cClassicTov& d) { d.PollStatus(); },
     {"binary+CR & id=1 len=22 retry=\\r& notify slowly", "terminated+CR / id=8 retry=\\r/ notify slowly"}, ""},
    {"pulse record", 19, [](cClassicTov& d) { d.RequestOcBlock(false, false); },
     {"binary+fallback oc\\r id=2 len=32 notify slowly"}, "Size of expected result: 32\n"},
    {"two pulse records", 21, [](cClassicTov& d) { d.RequestOcBlock(true, false); },
     {"binary+fallback oc\\r id=2 len=64 retry-len=32 notify slowly"}, "Size of expected result: 64\n"},
    {"Fo/Fm record", 19, [](cClassicTov& d) { d.RequestOcBlock(false, true); },
     {"binary+fallback oc\\r id=3 len=32 notify slowly"}, "Size of expected result: 32\n"},
    {"pulse trace", 19, [](cClassicTov& d) { d.RequestOpBlock(); }, {"binary op\\r id=4 len=256 notify slowly"}, ""},
    {"short pulse trace", 35, [](cClassicTov& d) { d.RequestOpBlock(); }, {"binary op\\r id=4 len=52 notify slowly"}, ""},
    {"settings block", 23, [](cClassicTov& d) { d.RequestParameters(); }, {"binary+CR % id=6 len=35 retry=\\r% notify slowly"}, ""},
    {"light list", 22, [](cClassicTov& d) { d.RequestLightList(); }, {"text lr\\r id=7 notify slowly"}, ""},
    {"pulse", 24, [](cClassicTov& d) { d.SendSaturationPulse(); },
     {"plain s\\r id=-1 slowly", "binary+CR & id=16 len=22 retry=\\r& notify slowly"}, ""},
      // clang-format on
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    cClassicTov& device = Sending(row.model);
    // The expected size is printed to standard output, not logged. Rows with an empty text require
    // that nothing is printed.
    testing::internal::CaptureStdout();
    recorder->Run([&] { row.send(device); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), row.trace);
    // Copied before Sent() empties the list, because timeout and tag are not part of the job texts
    // compared below.
    const std::vector<JobSpy::Seen> jobs = seen;
    EXPECT_EQ(Sent(), row.jobs);
    for (const JobSpy::Seen& job : jobs) {
      EXPECT_EQ(job.timeout, 100);
      EXPECT_EQ(job.tag, "");
    }
  }
}

TEST_F(ClassicRequests, StartupQueriesFollowTheModelsMemory) {
  // The ring check goes out before the size query because the wrap flag decides how a size becomes
  // a window: 1234 starts at 1235 when wrapped and at 1 when not. Models without memory skip both.
  const std::vector<std::string> withMemory = {"binary qs\\r id=5 len=184 notify slowly",
                                               "binary ob4000\\r id=15 len=33 notify slowly",
                                               "text me\\r id=14 notify slowly", "text lr\\r id=7 notify slowly"};
  const std::vector<std::string> without = {"binary qs\\r id=5 len=184 notify slowly", "text lr\\r id=7 notify slowly"};
  for (int model : {19, 21, 22, 23, 24, 25, 35}) {
    SCOPED_TRACE(model);
    // Drops what the previous model left behind, so the list below holds the start-up jobs of this
    // model alone.
    Sent();
    Model(model);
    EXPECT_EQ(Sent(), tov->HasMemory() ? withMemory : without);
    EXPECT_EQ(tov->HasMemory(), model != 22 && model != 24 && model != 35);
  }
  Sent();
  Recording<cVellTov> lost(true);
  EXPECT_TRUE(Sent().empty()) << "a virtual device asks nothing";
  EXPECT_EQ(lost.PollCountdown(), 0);
}

TEST_F(ClassicRequests, TheClockIsAskedFortyTwoTicksAfterTheListThenEveryNinety) {
  Sending(19);
  // The count stands at 48 after start-up and the query goes out at 90, so 41 ticks reach 89 and
  // the next one asks. From then on it starts at 0, hence the 90 ticks between queries.
  Ticks(41);
  EXPECT_TRUE(ClockQueries().empty());
  Ticks(1);
  EXPECT_EQ(ClockQueries(), kClockQueries);
  Ticks(89);
  EXPECT_TRUE(ClockQueries().empty());
  Ticks(1);
  EXPECT_EQ(ClockQueries(), kClockQueries);

  Sending(22);
  Ticks(400);
  EXPECT_TRUE(ClockQueries().empty()) << "a model without memory has no clock to ask";
  // Had the count not started again it would be at 448 by now.
  EXPECT_LT(tov->ClockQueryTicks(), 90) << "its count still starts again";
}

TEST_F(ClassicRequests, ADownloadFreezesTheTickAndItResumesWhereItStood) {
  cClassicTov& device = Sending(19);
  device.SetMemoryWindow(0, 9, 10);
  Ticks(1);
  Answer(clIdStatus, Bytes(22));
  Ticks(19);
  Sent();
  const int before = device.ClockQueryTicks();
  // One tick and then 19 more were made on top of the starting count of 48, which gives 68.
  ASSERT_EQ(before, 48 + 20);
  Post(std::make_unique<cVarCommand>(ch_MemDev, "MemDownload", 1, kClassicNumber));
  // Jobs sent by the start of the download itself are dropped here, so the empty list below is
  // about the ticks only.
  Sent();
  Ticks(200);
  EXPECT_TRUE(Sent().empty()) << "neither value polls nor clock queries";
  EXPECT_EQ(device.ClockQueryTicks(), before);
  Post(std::make_unique<cCommand>(ch_Progress, "ProgressWindowAborted"));
  // 90 - 68 - 1 = 21 ticks bring the count to 89, and the next tick asks. If the 200 ticks had
  // counted, the queries would come earlier.
  Ticks(90 - before - 1);
  EXPECT_TRUE(ClockQueries().empty());
  Ticks(1);
  EXPECT_EQ(ClockQueries(), kClockQueries);
}

TEST_F(ClassicRequests, TheClockIsSetToTheLocalTimeOfThePc) {
  // The expected texts are Berlin local times, so the rows hold only while this zone is in force.
  datatest::cZone zone("Europe/Berlin");
  // The device takes hhmm and ddmmyy. The first row is 12:05 UTC and two hours ahead in summer,
  // the second 08:07 UTC and one hour ahead in winter. 01:30 UTC on 29 March is 03:30, half an
  // hour after the change. In the last row 00:59:59 UTC gives 0259: seconds are cut off, not
  // rounded.
  const struct {
    int64_t utcMs;
    const char* time;
    const char* date;
  } rows[] = {
      {1783080300000, "tim1405", "dat030726"},  // summer time
      {1893485220000, "tim0907", "dat010130"},  // winter time
      {1774747800000, "tim0330", "dat290326"},  // just after the spring change
      {1792889999000, "tim0259", "dat251026"},  // the last second of summer time
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.time);
    cClassicTov& device = Sending(19);
    // The PC clock is replaced by a fixed time on the recording class. A cast to a reference
    // throws if model 19 is ever built as another type, so the test cannot run on the wrong object
    // unnoticed.
    dynamic_cast<Recording<cVellTov>&>(device).pcClockMs = row.utcMs;
    Post(std::make_unique<cCommand>(ch_SettingsAdmin, "SyncTime"));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"plain " + std::string(row.time) + "\\r id=-1 slowly",
                                                "plain " + std::string(row.date) + "\\r id=-1 slowly"}));
  }
}

}  // namespace requests_test
}  // namespace qvtest
