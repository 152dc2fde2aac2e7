// A large data file's worth of numbers: 3 million FormatFixedPoint and 3 million ParseFixedPoint calls with
// mixed decimals, each pass meant to stay under 1 s on one core.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>
#include <benchmark/benchmark.h>
#include "core/tools/fixedpoint.h"

namespace {

constexpr int kCalls = 3'000'000;
constexpr size_t kPool = 4096;

struct Number {
  int32_t value;
  int decimals;
};

// Values of every size and sign with 0-6 decimals, some of them no value, as a data file holds them.
const std::vector<Number>& Numbers() {
  static const std::vector<Number> numbers = [] {
    std::mt19937 random(112);
    std::uniform_int_distribution<int> decimals(0, 6), digits(1, 10), sign(0, 9);
    std::vector<Number> pool;
    for (size_t i = 0; i < kPool; ++i) {
      if (sign(random) == 0 && i % 7 == 0) {
        pool.push_back({NO_VALUE, decimals(random)});
        continue;
      }
      const int64_t limit = std::min<int64_t>(INT32_MAX, 1 + std::pow(10.0, digits(random)));
      int32_t value = int32_t(std::uniform_int_distribution<int64_t>(0, limit - 1)(random));
      if (sign(random) < 3) value = -value;
      pool.push_back({value, decimals(random)});
    }
    return pool;
  }();
  return numbers;
}

void BM_FormatFixedPoint3M(benchmark::State& state) {
  const auto& numbers = Numbers();
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      const Number& n = numbers[size_t(i) % kPool];
      benchmark::DoNotOptimize(FormatFixedPoint(n.value, n.decimals, true));
    }
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_FormatFixedPoint3M)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ParseFixedPoint3M(benchmark::State& state) {
  const auto& numbers = Numbers();
  std::vector<wxString> texts;
  std::vector<int> wanted;
  for (size_t i = 0; i < kPool; ++i) {
    // Written with one set of decimals and read with another, in both sign forms.
    texts.push_back(FormatFixedPoint(numbers[i].value, numbers[i].decimals, i % 2 == 0));
    wanted.push_back(numbers[(i * 31 + 7) % kPool].decimals);
  }
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      const size_t k = size_t(i) % kPool;
      benchmark::DoNotOptimize(ParseFixedPoint(texts[k], wanted[k]));
    }
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_ParseFixedPoint3M)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
