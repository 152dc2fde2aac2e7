// The light-curve fits of the data object with stand-in jobs and results: which pulses an ended curve hands
// to its jobs, the error results with their announcements, the pacing of the steps and the end of a job.
#include <memory>
#include <string>
#include <vector>

#include "data/regressionqueue.h"
#include "support/datafixture.h"
#include "support/lightpulse.h"

using namespace datatest;

namespace regressionqueue_test {

struct JobLog {
  std::vector<std::string> made;   // "d<device> t<type> x=... y=..."
  std::vector<std::string> steps;  // "d<device> t<type>" per step
};

// Reports itself done at the call whose number equals stepsToDone, so a value of 1 finishes at the
// first step and 0 would not finish at all. The log is held by reference and must outlive each
// step.
class FakeJob : public cRegressionJob {
 public:
  FakeJob(int64_t time, int device, int type, int stepsToDone, JobLog& log)
      : time(time), device(device), type(type), stepsToDone(stepsToDone), log(log) {}
  int64_t GetJobTime() const override { return time; }
  void CalcNextSteps() override {
    log.steps.push_back("d" + std::to_string(device) + " t" + std::to_string(type));
    if (++steps == stepsToDone) MarkDone();
  }
  int64_t time;
  int device, type, stepsToDone, steps = 0;
  JobLog& log;
};

// Keeps device and type as fields because the deviceNumberOf factory and Results() read them back.
// The text tells where it came from: "fitted", "stored" or an error message.
class FakeResult : public cSync {
 public:
  FakeResult(int64_t time, int device, int type, const wxString& text)
      : cSync(time, kSyncRegression, "REG", text), device(device), type(type) {}
  wxString GetTypeTag() const override { return wxString::Format("REG%d", type); }
  int device, type;
};

// FromCDouble writes a decimal point whatever the locale, and whole numbers without decimals, so
// 10.0 becomes "10" and the expected lines hold on every machine.
std::string Numbers(const std::vector<double>& values) {
  std::string text;
  for (double v : values) text += (text.empty() ? "" : ",") + wxString::FromCDouble(v).utf8_string();
  return text;
}

// A light curve item: 'P' a pulse (device, PAR, ETR in 0.1 units), 'R' a recovery start, 'G' a stored result of
// the device.
struct Item {
  char kind;
  // The defaults let a recovery start be written as {'R'} and a stored result as {'G', 1}.
  int device = 0;
  int32_t par = 0;
  int32_t etr = 0;
};

class RegressionQueue : public DataTest {
 protected:
  // The factories capture this fixture and read log, curveStart and stepsToDone when they are
  // called. A test that wants another stepsToDone has to set it before its curve ends, because
  // each job copies it when it is made.
  RegressionQueue() {
    cRegressionFactories f;
    f.makeJob = [this](const std::vector<double>& x, const std::vector<double>& y, int64_t time, int device,
                       int type) -> std::unique_ptr<cRegressionJob> {
      log.made.push_back("d" + std::to_string(device) + " t" + std::to_string(type) + " x=" + Numbers(x) +
                         " y=" + Numbers(y));
      // A job carries the time of the curve's start, not of its end; that time ties the result to
      // its curve.
      EXPECT_EQ(time, curveStart);
      return std::make_unique<FakeJob>(time, device, type, stepsToDone, log);
    };
    f.makeError = [](int64_t time, int device, int type, const wxString& text) -> std::unique_ptr<cRecord> {
      return std::make_unique<FakeResult>(time, device, type, text);
    };
    // Takes over the finished job, which is destroyed on return, so everything the result needs is
    // copied out of it here.
    f.makeResult = [](std::unique_ptr<cRegressionJob> job) -> std::unique_ptr<cRecord> {
      auto* fake = dynamic_cast<FakeJob*>(job.get());
      return std::make_unique<FakeResult>(fake->time, fake->device, fake->type, "fitted");
    };
    f.deviceNumberOf = [](const cRecord& r) {
      // The cast to a reference throws for any other record class, so a call with something that
      // is not a result fails loudly.
      return dynamic_cast<const FakeResult&>(r).device;
    };
    SetRegressionFactories(std::move(f));
  }
  // Replaces the factories by empty ones, since the installed lambdas would otherwise point to a
  // destroyed fixture.
  ~RegressionQueue() override { SetRegressionFactories({}); }

  // The curve's start, its items one second apart, then its end; the end's own announcement is last.
  void Curve(const std::vector<Item>& items, bool withStart = true) {
    // Set before anything is delivered: the delivery of the end calls makeJob, which compares its
    // time with this one.
    curveStart = now;
    if (withStart) Deliver(Sync(now, kSyncLightCurveStart, "Light curve start"));
    for (const Item& item : items) {
      // Each item moves the clock by a second, but a stored result is stamped with the curve's
      // start, as a real result would be.
      now += 1000;
      if (item.kind == 'P') Deliver(new LightPulse(now, item.device, ++measureNumber, item.par, item.etr));
      if (item.kind == 'R') Deliver(Sync(now, kSyncRecoveryStart, "Recovery start"));
      if (item.kind == 'G') Deliver(new FakeResult(curveStart, item.device, 1, "stored"));
    }
    now += 1000;
    Deliver(Sync(now, kSyncLightCurveEnd, "Light curve end"));
    EXPECT_EQ(CheckIndexes(*data), "");
  }
  // "d<device> t<type> <text>" of every result record in the data set.
  std::vector<std::string> Results() const {
    std::vector<std::string> results;
    // Follows the order of the data set, not the order of creation. Stored results are left out,
    // as the test put them there itself.
    for (const cRecord* r : data->Entries().Items())
      if (const auto* result = dynamic_cast<const FakeResult*>(r); result && result->GetText() != "stored")
        results.push_back("d" + std::to_string(result->device) + " t" + std::to_string(result->type) + " " +
                          result->GetText().utf8_string());
    return results;
  }
  std::vector<std::string> RegAnnouncements() const {
    std::vector<std::string> lines;
    // The blanks matter: "4 NewSync 1 Reg 0" announces a result, while the curve end's "4 NewSync
    // 7" does not match.
    for (const std::string& line : Posted({ch_Sync}))
      if (line.find(" Reg ") != std::string::npos) lines.push_back(line);
    return lines;
  }
  // Slow ticks until the queue is empty or the ticks run out; the ticks it took.
  int TickUntilEmpty(int maxTicks) {
    // The limit keeps a job that never finishes from hanging the test.
    int ticks = 0;
    while (!data->RegressionJobs().empty() && ticks < maxTicks) {
      data->OnSlowTick();
      ++ticks;
    }
    return ticks;
  }

  JobLog log;
  int64_t curveStart = 0;
  int measureNumber = 0;
  int stepsToDone = 1;
};

// PAR rises by 10 and ETR by 5.0 per pulse, so the fourth pulse, stored as 30 and 250, reaches a
// job as x=30 and y=25. The steady rise keeps these curves clear of the "not increasing" error.
std::vector<Item> Pulses(int device, int count, int32_t firstPar = 0) {
  std::vector<Item> items;
  for (int i = 0; i < count; ++i) items.push_back({'P', device, firstPar + 10 * i, 100 + 50 * i});
  return items;
}

std::vector<Item> Join(std::vector<Item> a, const std::vector<Item>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Held as std::string so that they can be appended to a literal such as "d1 t1 ".
const std::string kTooFew = kRegressionTooFewMeasures;
const std::string kNotIncreasing = kRegressionNotIncreasing;

// One pulse short of the four needed. Each device is fitted with two types, hence two error
// results.
TEST_F(RegressionQueue, ThreePulsesGiveTwoAnnouncedErrorResultsAndNoJob) {
  Curve(Pulses(1, 3));
  EXPECT_TRUE(data->RegressionJobs().empty());
  EXPECT_EQ(Results(), (std::vector<std::string>{"d1 t1 " + kTooFew, "d1 t2 " + kTooFew}));
  // Rows: the start, the two results (they carry the start's time), the chart start, 3 pulses, the end.
  const std::vector<std::string> syncs = Posted({ch_Sync});
  ASSERT_GE(syncs.size(), 3u);
  // Counting from 0, the start is row 0 and the results, sharing its time, take rows 1 and 2 right
  // behind it. That moves the chart start to 3, the pulses to 4 to 6 and the end to 7.
  EXPECT_EQ(std::vector<std::string>(syncs.end() - 3, syncs.end()),
            (std::vector<std::string>{"4 NewSync 1 Reg 0", "4 NewSync 2 Reg 0", "4 NewSync 7"}));
}

// A pulse counts if it has both PAR and ETR and lies before a recovery start; a device needs four
// of them. Five pulses with two incomplete ones leave three, too few, while one incomplete pulse
// leaves four and is merely skipped in the points. ETR values of 100, 150, 150 fail the check for
// an increasing start.
TEST_F(RegressionQueue, EndedCurvesGiveTheirJobsOrErrorResults) {
  struct Case {
    const char* name;
    std::vector<Item> items;
    std::vector<std::string> jobs;
    // Just error results can appear here, since no tick runs and the jobs stay in the queue.
    std::vector<std::string> results;
  };
  const std::vector<Item> twenty = Pulses(1, 20);
  const Case cases[] = {
      {"four pulses are enough",
       Pulses(1, 4),
       {"d1 t1 x=0,10,20,30 y=10,15,20,25", "d1 t2 x=0,10,20,30 y=10,15,20,25"},
       {}},
      {"twenty pulses: the first 13 are fitted",
       twenty,
       {"d1 t1 x=0,10,20,30,40,50,60,70,80,90,100,110,120 y=10,15,20,25,30,35,40,45,50,55,60,65,70",
        "d1 t2 x=0,10,20,30,40,50,60,70,80,90,100,110,120 y=10,15,20,25,30,35,40,45,50,55,60,65,70"},
       {}},
      {"two devices, the last one met first",
       Join(Pulses(1, 4), Pulses(2, 4, 5)),
       {"d2 t1 x=5,15,25,35 y=10,15,20,25", "d2 t2 x=5,15,25,35 y=10,15,20,25", "d1 t1 x=0,10,20,30 y=10,15,20,25",
        "d1 t2 x=0,10,20,30 y=10,15,20,25"},
       {}},
      {"missing ETR or PAR is neither counted nor fitted",
       {{'P', 1, 0, 100}, {'P', 1, 5, NO_VALUE}, {'P', 1, 10, 150}, {'P', 1, NO_VALUE, 170}, {'P', 1, 20, 200}},
       {},
       {"d1 t1 " + kTooFew, "d1 t2 " + kTooFew}},
      {"missing ETR skipped in the points",
       {{'P', 1, 0, 100}, {'P', 1, 5, NO_VALUE}, {'P', 1, 10, 150}, {'P', 1, 20, 200}, {'P', 1, 30, 250}},
       {"d1 t1 x=0,10,20,30 y=10,15,20,25", "d1 t2 x=0,10,20,30 y=10,15,20,25"},
       {}},
      {"first three ETR not increasing",
       {{'P', 1, 0, 100}, {'P', 1, 10, 150}, {'P', 1, 20, 150}, {'P', 1, 30, 250}},
       {},
       {"d1 t1 " + kNotIncreasing, "d1 t2 " + kNotIncreasing}},
      {"pulses after a recovery start do not count",
       Join(Join(Pulses(1, 3), {{'R'}}), Pulses(1, 5, 100)),
       {},
       {"d1 t1 " + kTooFew, "d1 t2 " + kTooFew}},
      {"a device with a stored result is skipped",
       Join(Join(Pulses(1, 4), Pulses(2, 3, 5)), {{'G', 1}}),
       {},
       {"d2 t1 " + kTooFew, "d2 t2 " + kTooFew}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Data, log and recorder are emptied for each case; jobs left waiting by the case before go
    // with the data.
    data->ClearAll();
    log = {};
    recorder->Clear();
    Curve(c.items);
    EXPECT_EQ(log.made, c.jobs);
    EXPECT_EQ(data->RegressionJobs().size(), c.jobs.size());
    EXPECT_EQ(Results(), c.results);
    EXPECT_EQ(RegAnnouncements().size(), c.results.size());
  }
}

TEST_F(RegressionQueue, CurvesWithoutAStartOrRefittedMakeNothing) {
  // Five pulses would be enough, but without a start there is no curve to fit and not even an
  // error result is made.
  Curve(Pulses(1, 5), false);
  EXPECT_TRUE(log.made.empty());
  EXPECT_TRUE(Results().empty());

  // A second end for a curve whose device already holds results: nothing new for it.
  data->ClearAll();
  Curve(Pulses(1, 3));
  ASSERT_EQ(Results().size(), 2u);
  recorder->Clear();
  // The second end comes later but refers to the same curve. Its device already holds the two
  // error results, and these count as results just as fitted ones do.
  now += 1000;
  Deliver(Sync(now, kSyncLightCurveEnd, "Light curve end"));
  EXPECT_EQ(Results().size(), 2u);
  EXPECT_TRUE(RegAnnouncements().empty());
  EXPECT_EQ(CheckIndexes(*data), "");
}

// Steps come on every 20th slow tick, the first job alone until it is done; then its result joins the data.
TEST_F(RegressionQueue, JobsStepOnEveryTwentiethTickOneAfterAnother) {
  // Set before the curve, as the jobs take the number over when they are made.
  stepsToDone = 2;
  Curve(Join(Pulses(1, 4), Pulses(2, 4, 5)));
  ASSERT_EQ(data->RegressionJobs().size(), 4u);
  std::vector<int> stepTicks;
  std::vector<std::string> announcements;
  // Four jobs need two steps and one closing turn each, 12 turns or at most 240 ticks; the limit
  // of 13 turns leaves one to spare.
  for (int tick = 1; tick <= 20 * 13 && !data->RegressionJobs().empty(); ++tick) {
    const size_t before = log.steps.size();
    // Cleared before each tick, so that no announcement is collected twice.
    recorder->Clear();
    data->OnSlowTick();
    if (log.steps.size() > before) stepTicks.push_back(tick);
    for (const std::string& line : RegAnnouncements()) announcements.push_back(line);
  }
  ASSERT_EQ(stepTicks.size(), 8u);
  // Just an upper bound, because the test does not assume where in its round of 20 the tick count
  // stands. The gaps after it are exact.
  EXPECT_LE(stepTicks[0], kRegressionTickInterval) << "the first step waits for the next 20th tick";
  // Two steps per job, then one turn that takes the finished job out.
  const std::vector<int> gaps = {1, 2, 1, 2, 1, 2, 1};
  for (size_t i = 1; i < stepTicks.size(); ++i)
    EXPECT_EQ(stepTicks[i] - stepTicks[i - 1], gaps[i - 1] * kRegressionTickInterval) << "step " << i;
  EXPECT_EQ(log.steps,
            (std::vector<std::string>{"d2 t1", "d2 t1", "d2 t2", "d2 t2", "d1 t1", "d1 t1", "d1 t2", "d1 t2"}));
  EXPECT_TRUE(data->RegressionJobs().empty());
  EXPECT_EQ(Results(), (std::vector<std::string>{"d2 t1 fitted", "d2 t2 fitted", "d1 t1 fitted", "d1 t2 fitted"}));
  // Each result lands behind the earlier ones at the curve's start, so the rows count up from 1.
  EXPECT_EQ(announcements, (std::vector<std::string>{"4 NewSync 1 Reg 0", "4 NewSync 2 Reg 0", "4 NewSync 3 Reg 0",
                                                     "4 NewSync 4 Reg 0"}));
  EXPECT_EQ(CheckIndexes(*data), "");
}

// With one step to done, the first job is already finished when the loop below ends, but its
// result is due in a later turn. The curve disappears in between, which is the moment this test is
// about.
TEST_F(RegressionQueue, AJobWhoseCurveIsGoneEndsWithoutAResult) {
  struct Case {
    const char* name;
    bool clear;  // ClearAll while the job runs; otherwise the curve's start is removed
  };
  for (const Case c : {Case{"cleared while running", true}, Case{"start removed", false}}) {
    SCOPED_TRACE(c.name);
    data->ClearAll();
    Curve(Pulses(1, 4));
    ASSERT_EQ(data->RegressionJobs().size(), 2u);
    while (log.steps.empty()) data->OnSlowTick();
    // Clearing empties the queue at once. Removing the start leaves the jobs queued, and they must
    // end without a result when their turn comes.
    if (c.clear) {
      data->ClearAll();
      EXPECT_TRUE(data->RegressionJobs().empty());
    } else {
      data->RemoveEntry(data->FindSync(0, kSyncLightCurveStart), false);
    }
    recorder->Clear();
    // Ten turns are more than the two jobs still need; the 40 ticks after them, two more turns,
    // would show a late result.
    TickUntilEmpty(20 * 10);
    for (int tick = 0; tick < 40; ++tick) data->OnSlowTick();
    EXPECT_TRUE(Results().empty());
    EXPECT_TRUE(RegAnnouncements().empty());
    // Emptied so that the loop in the next case waits for a step of its own job instead of ending
    // on an old entry.
    log = {};
  }
}

}  // namespace regressionqueue_test
