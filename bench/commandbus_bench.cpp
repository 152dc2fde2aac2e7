// The command bus under load: one variable command to 100 subscribers (store update included), and the
// start-up replay of 20 processors' state to 500 new subscribers. Allocations per post are counted so that a
// delivery that starts allocating shows up next to its time.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/allocationcount.h"
#include "core/commandprocessor.h"
#include "core/commandrouter.h"
#include "core/varcommand.h"
#include "core/variablestore.h"

namespace {

class Listener : public cCommandProcessor {
 public:
  void OnVariableCommand(cVarCommand* command) override { sum += command->value; }
  long sum = 0;
};

// Holds 100 status variables and hands them out as its state.
class StateHolder : public cCommandProcessor {
 public:
  explicit StateHolder(int id) : id(id) {}
  cCommandList GetStateCommands() override {
    cCommandList list;
    list.reserve(100);
    for (int i = 0; i < 100; ++i) list.push_back(std::make_unique<cVarCommand>(ch_Status, "S", id * 100 + i, -1));
    return list;
  }
  int id;
};

// Every case gets its own store and router, as the tests do.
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

// Target: under 10 us per post.
void PostVariableTo100Subscribers(benchmark::State& state) {
  Bus bus;
  std::vector<std::unique_ptr<Listener>> listeners;
  for (int i = 0; i < 100; ++i) {
    listeners.push_back(std::make_unique<Listener>());
    listeners.back()->Subscribe({ch_Status}, cc_None, false);
  }
  Listener sender;
  int value = 0;
  long inPost = 0;
  for (auto _ : state) {
    auto command = std::make_unique<cVarCommand>(ch_Status, "ROP", ++value % 7, -1);
    long before = HeapAllocations();
    sender.PostCommand(std::move(command));
    inPost += HeapAllocations() - before;
  }
  // The store's new entry is the one allocation a post may make.
  state.counters["allocs/post"] = benchmark::Counter(static_cast<double>(inPost), benchmark::Counter::kAvgIterations);
  benchmark::DoNotOptimize(listeners.front()->sum);
}
BENCHMARK(PostVariableTo100Subscribers);

// Target: under 0.5 s for the whole start-up.
void ReplayOf20ProcessorsTo500Subscribers(benchmark::State& state) {
  for (auto _ : state) {
    Bus bus;
    std::vector<std::unique_ptr<cCommandProcessor>> processors;
    for (int i = 0; i < 20; ++i) {
      processors.push_back(std::make_unique<StateHolder>(i));
      processors.back()->SubscribeDefault();
    }
    for (int i = 0; i < 500; ++i) {
      processors.push_back(std::make_unique<Listener>());
      processors.back()->Subscribe({ch_Status}, cc_None, true);
    }
    benchmark::DoNotOptimize(static_cast<Listener&>(*processors.back()).sum);
  }
}
BENCHMARK(ReplayOf20ProcessorsTo500Subscribers)->Unit(benchmark::kMillisecond);

}  // namespace
