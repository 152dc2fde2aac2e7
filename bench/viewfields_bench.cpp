// The cost of the bound view fields on the bus, under a display: one value command delivered to 1,000
// cValueViewFields of distinct names (one of them matches) against the same delivery to 1,000 subscribers
// that do nothing, measured in the same run (target: at most twice); and a burst of 10,000 redraw requests
// on a throttled view between two slow ticks (target: one Update, no allocation).
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/frame.h>

#include "bench/windowbenchmain.h"
#include "bench/allocationcount.h"
#include "core/commandprocessor.h"
#include "core/commandrouter.h"
#include "core/varcommand.h"
#include "core/variablestore.h"
#include "ui/updateable.h"
#include "ui/viewfield.h"

namespace {

constexpr int kSubscribers = 1000;

// Its variable handler returns at once: what the bus costs to reach a subscriber.
class cIdle : public cCommandProcessor {
 public:
  void OnVariableCommand(cVarCommand*) override {}
};
// Keeps the base's empty handler, which the bus may skip without calling it.
class cBare : public cCommandProcessor {};

struct Bus {
  Bus() {
    SetVariableStoreOverride(&store);
    SetCommandRouterOverride(&router);
  }
  ~Bus() {
    SetCommandRouterOverride(nullptr);
    SetVariableStoreOverride(nullptr);
  }
  cVariableStore store;
  cCommandRouter router;
};

double SecondsOfPost(cCommandProcessor& sender, int channel, const wxString& name, int value) {
  const auto start = std::chrono::steady_clock::now();
  sender.PostCommand(std::make_unique<cVarCommand>(channel, name, value, -1));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fields listen on channel 12, the idle subscribers on channel 13 and the bare ones on channel 14, all of
// the same kind, so that every post updates the store alike. The reported time is the fields' delivery;
// "ratio" is fields over idle, "ratio_bare" fields over bare.
void ValueCommandTo1000Fields(benchmark::State& state) {
  Bus bus;
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "bench");
  frame->Show();
  for (int i = 0; i < kSubscribers; ++i) new cValueViewField(wxString::Format("Value%d", i), ch_ValueVar, frame);
  std::vector<std::unique_ptr<cCommandProcessor>> others;
  for (int i = 0; i < kSubscribers; ++i) {
    others.push_back(std::make_unique<cIdle>());
    others.back()->Subscribe({ch_VarRequest}, cc_None, true);
  }
  for (int i = 0; i < kSubscribers; ++i) {
    others.push_back(std::make_unique<cBare>());
    others.back()->Subscribe({ch_Devices}, cc_None, true);
  }
  cIdle sender;
  const wxString matching = wxString::Format("Value%d", kSubscribers / 2);
  double fieldSeconds = 0, idleSeconds = 0, bareSeconds = 0;
  int value = 0;
  for (auto _ : state) {
    ++value;
    const double fields = SecondsOfPost(sender, ch_ValueVar, matching, value);
    idleSeconds += SecondsOfPost(sender, ch_VarRequest, matching, value);
    bareSeconds += SecondsOfPost(sender, ch_Devices, matching, value);
    fieldSeconds += fields;
    state.SetIterationTime(fields);
  }
  state.counters["idle_us"] = benchmark::Counter(idleSeconds * 1e6 / static_cast<double>(state.iterations()));
  state.counters["ratio"] = fieldSeconds / idleSeconds;
  state.counters["ratio_bare"] = fieldSeconds / bareSeconds;
  frame->DestroyChildren();
  frame->Destroy();
}
BENCHMARK(ValueCommandTo1000Fields)->UseManualTime()->Unit(benchmark::kMicrosecond);

class cThrottledView : public cUpdateable {
 public:
  cThrottledView() : cUpdateable(true) { SetUpdateDivider(10); }
  void Update() override { ++updates; }
  long updates = 0;
};

// Ten thousand requests, then the ticks up to the next boundary.
void TenThousandRequestsBetweenTwoTicks(benchmark::State& state) {
  cThrottledView view;
  for (int i = 0; i < 10; ++i) cGlobalTimerHelper::Instance()->TickClients(false);
  long inRequests = 0, updates = 0;
  for (auto _ : state) {
    const long before = HeapAllocations();
    const long updatesBefore = view.updates;
    for (int i = 0; i < 10000; ++i) view.RequestUpdate(false);
    inRequests += HeapAllocations() - before;
    for (int i = 0; i < 10; ++i) cGlobalTimerHelper::Instance()->TickClients(false);
    updates += view.updates - updatesBefore;
  }
  state.counters["updates/burst"] =
      benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kAvgIterations);
  state.counters["allocs/burst"] =
      benchmark::Counter(static_cast<double>(inRequests), benchmark::Counter::kAvgIterations);
}
BENCHMARK(TenThousandRequestsBetweenTwoTicks)->Unit(benchmark::kMicrosecond);

}  // namespace
