// The redraw throttle: when a view's Update runs for each mix of construction, divider, page visibility,
// requests and slow ticks.
#include "ui/updateable.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace updateable_test {

// Runs short word scripts against a view that counts its own draws and compares the running total
// after every step. A row of the table gives the steps and the expected totals; each step becomes
// a request, a page change, a new divider or hand-made ticks of the one global timer. The view
// also logs its Start and Stop calls before passing them on to the base class, which lets a second
// test see how a change of divider switches the timer client.
class cCountingView : public cUpdateable {
 public:
  explicit cCountingView(bool active) : cUpdateable(active) {}
  void Update() override { ++updates; }
  void Start(int period) override {
    calls.push_back("Start " + std::to_string(period));
    cUpdateable::Start(period);
  }
  void Stop() override {
    calls.push_back("Stop");
    cUpdateable::Stop();
  }
  int updates = 0;
  std::vector<std::string> calls;
};

// Goes through the shared timer instance instead of calling the view, so a draw also depends on
// the view being enabled as a client; no real time has to pass.
void SlowTick() { cGlobalTimerHelper::Instance()->TickClients(false); }

// One step of a script: "r" request, "s" request soon, "t" a slow tick, "9t" nine of them, "on" and "off" the
// page shown or hidden, "d10" a divider.
void RunStep(cCountingView& view, const std::string& step) {
  // Whole words are compared before the first and last letters are looked at. An empty step would
  // break step[0] and back(), but Words never yields one.
  if (step == "r") {
    view.RequestUpdate(false);
  } else if (step == "s") {
    view.RequestUpdate(true);
  } else if (step == "on" || step == "off") {
    view.SetUpdateActive(step == "on");
  } else if (step[0] == 'd') {
    view.SetUpdateDivider(std::stoi(step.substr(1)));
  } else if (step.back() == 't') {
    // A bare "t" has no number to parse and means one tick; "20t" drops its last letter and gives
    // 20.
    const int ticks = step.size() == 1 ? 1 : std::stoi(step.substr(0, step.size() - 1));
    for (int i = 0; i < ticks; ++i) SlowTick();
  } else {
    ADD_FAILURE() << "unknown step " << step;
  }
}

struct cScript {
  const char* what;
  bool active;  // construction flag
  const char* steps;
  // Running totals, not draws per step: "r r t t" with "1 2 2 2" means that each request drew and
  // neither tick did.
  const char* updates;  // the Update calls so far, after each step
};

// An active view starts out dirty: in "d3 3t 3t r 2t t" the first three ticks draw without any
// request (1), the next three find nothing to draw (1), and the request then waits for the third
// tick after it (2).
const cScript kScripts[] = {
    // The states: immediate or throttled, active or inactive.
    {"immediate, active: each request draws at once, ticks nothing", true, "r r t t", "1 2 2 2"},
    {"immediate, inactive: requests only mark", false, "r r 5t", "0 0 0"},
    {"immediate, made inactive: requests only mark", true, "off r r", "0 0 0"},
    {"throttled, active: the divider-th tick draws", true, "d3 r 2t t", "0 0 0 1"},
    {"throttled, active: a boundary with nothing dirty only restarts the count", true, "d3 3t 3t r 2t t",
     "0 1 1 1 1 2"},
    {"throttled, inactive: counts, never draws", false, "d3 r 9t", "0 0 0"},
    {"throttled, page hidden: counts, never draws", true, "d3 off r 9t", "0 0 0 0"},
    {"leaving inactive draws once if dirty (immediate)", false, "r on r", "0 1 2"},
    {"leaving inactive draws once if dirty (throttled)", false, "d3 r on 3t", "0 0 1 1"},
    // The edge cases.
    {"built inactive without divider: the first showing draws once", false, "r r on on", "0 0 1 1"},
    {"built active without divider: every request draws, synchronously", true, "r r r", "1 2 3"},
    {"ten requests within one tick period: one draw at the boundary", true, "d10 10t r r r r r r r r r r 9t t",
     "0 1 1 1 1 1 1 1 1 1 1 1 1 2"},
    {"soon draws at the very next tick, also right after a boundary", true, "d10 10t s t", "0 1 1 2"},
    {"soon in the middle of a period", true, "d10 10t 4t s t", "0 1 1 1 2"},
    {"without soon the request waits for the boundary", true, "d10 10t 4t r t 5t", "0 1 1 1 1 2"},
    {"hidden and shown again with no request between: no draw", true, "d10 r off on 20t", "0 0 0 0 0"},
    {"shown while shown: no draw, dirty or not", true, "on d10 r on", "0 0 0 0"},
    {"divider 0: the client is off and requests draw at once", true, "d10 r d0 20t r", "0 0 0 0 1"},
    {"divider 1: every tick is a boundary", true, "d1 t r t r t", "0 1 1 2 2 3"},
    {"negative divider: immediate requests, every tick a boundary", true, "d-1 r off r on", "0 1 1 1 2"},
};

std::vector<std::string> Words(const char* text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST(Updateable, ScriptsOfRequestsTicksAndPageChanges) {
  for (const cScript& script : kScripts) {
    SCOPED_TRACE(script.what);
    // A new view for each row, so that no count, divider or dirty mark carries over.
    cCountingView view(script.active);
    const std::vector<std::string> steps = Words(script.steps);
    const std::vector<std::string> expected = Words(script.updates);
    // Must stop the test on a mismatch, since the loop below indexes both lists with the same i.
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i) {
      RunStep(view, steps[i]);
      EXPECT_EQ(view.updates, std::stoi(expected[i])) << "after step " << i + 1 << " \"" << steps[i] << "\"";
    }
  }
}

TEST(Updateable, DividerSwitchesTheClientThroughTheViewsOwnStartAndStop) {
  cCountingView view(true);
  EXPECT_FALSE(view.IsEnabled());
  view.SetUpdateDivider(10);
  EXPECT_TRUE(view.IsEnabled());
  view.SetUpdateDivider(-2);
  view.SetUpdateDivider(0);
  EXPECT_FALSE(view.IsEnabled());
  // The period is 50 for divider 10 and for -2 alike, and going from one to the other calls Start
  // again with no Stop between; only 0 stops the client.
  EXPECT_EQ(view.calls, (std::vector<std::string>{"Start 50", "Start 50", "Stop"}));
  EXPECT_EQ(view.GetTimerName(), "cUpdateable");
}

}  // namespace updateable_test
