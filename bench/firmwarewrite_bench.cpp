// The update program's firmware writes and bus scan against the simulator over a pty, with the real 25 ms
// poll: polls per acknowledged page (target 1.0), the write's time against pages x 25 ms (target at most
// 1.1), and an empty bus-port scan against 2 x 33 x 150 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "tests/updater/engine/fwtestbed.h"
#include "updater/engine/device.h"

namespace {

using namespace fwupdate;

// Counts the polls while sleeping for real.
struct CountedPolls {
  long polls = 0;
  CountedPolls() {
    SetSleeper([this](int ms) {
      if (ms == PortManager::pollMs) ++polls;
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    });
  }
  ~CountedPolls() { SetSleeper({}); }
};

void Report(benchmark::State& state, long polls, long pages, double seconds) {
  state.counters["polls_per_page"] = double(polls) / double(pages);
  state.counters["time_per_25ms_page"] = seconds / (pages * 0.025);
}

void BM_WriteType15(benchmark::State& state) {
  qvtest::EnterTemporaryHome();
  fwtestbed::InstallImages();
  for (auto _ : state) {
    fwtestbed::Bench bench(
        {{"com1", {fwtestbed::Device("d", 5, "05", 0x20, 12, "type15", R"("in_bootloader": true)")}}});
    auto device = CreateDevice(0, "05V0520");
    device->SetMode(Bootloader);
    CountedPolls counted;
    const auto start = std::chrono::steady_clock::now();
    device->WriteFirmwarePagesKind12();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Report(state, counted.polls, 1672 + 2, seconds);  // the init and the info page are acknowledged too
  }
}
BENCHMARK(BM_WriteType15)->Iterations(1)->Unit(benchmark::kSecond);

void BM_PorometerBlocks(benchmark::State& state) {
  qvtest::EnterTemporaryHome();
  fwtestbed::InstallImages({{15, "short_12_1"}});
  for (auto _ : state) {
    fwtestbed::Bench bench({{"com1",
                             {fwtestbed::Device("d", 5, "05", 0xad, 12, "short_12_1",
                                                R"("slots": [{"state": "02", "version": 1, "type": "09"}])")}}});
    auto device = CreateDevice(0, "05V05ad");
    CountedPolls counted;
    const auto start = std::chrono::steady_clock::now();
    static_cast<cVell2Tov&>(*device).UpdatePorometerFirmware();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() - 2.0;
    Report(state, counted.polls, 1264 + 6, seconds);  // the waits of 1000 and 2 x 500 ms left out
  }
}
BENCHMARK(BM_PorometerBlocks)->Iterations(1)->Unit(benchmark::kSecond);

void BM_EmptyBusScan(benchmark::State& state) {
  qvtest::EnterTemporaryHome();
  for (auto _ : state) {
    fwtestbed::Bench bench({{"com1", std::vector<std::string>{}}});
    CountedPolls counted;
    const auto start = std::chrono::steady_clock::now();
    GetDevices().ScanBusPort(0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["time_per_spec"] = seconds / (2 * 33 * 0.150);
  }
}
BENCHMARK(BM_EmptyBusScan)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
