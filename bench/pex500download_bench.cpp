// The light meter's memory download into a data object that already holds 100,000 records: one "MR" block
// (4 records decoded, filed, progress posted) in under 1.5 ms, a hundredth of its line time at 19200 baud;
// and whole downloads of 10,000 and 40,000 records, the larger at most 4.5 times the smaller.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/dataobjectbus.h"
#include "bench/quietstdout.h"
#include "comm/busframe.h"
#include "core/tools/codepage.h"
#include "core/varcommand.h"
#include "data/data.h"
#include "sensors/pex500/pex500.h"

namespace {

using namespace databench;

constexpr int kAddress = 5;
constexpr int kStored = 100'000;

// The block answer for the place, its 4 records dated within the stored range.
wxString Block(int place) {
  std::string body = "MR" + std::string(wxString::Format("%04x", place).utf8_string());
  for (int j = 0; j < 4; ++j) {
    const int p = (place - 1 + j) % kPex500RingSize + 1;
    body += std::string(wxString::Format("%08x00%06x%06x00d7007800c901c700c8", 1'700'000'000 + 3 * p, p, 1000)
                            .utf8_string()) +
            std::string(22, '0');
  }
  return BytesToText(BusFrame(kAddress, body));
}

struct Setup {
  Setup() : data(std::make_unique<cData>()) {
    for (int i = 0; i < kStored; ++i) data->InsertEntry(Record(i, kStart + i * kStep), false);
    meter = std::make_unique<cPex500>(-1, false, 14, "", kAddress, false);
  }
  void Start(int first, int last) {
    cVarListCommand command(ch_MemDev, "MemDownload", std::vector<int>{first, last}, kAddress);
    meter->OnVariableCommand(&command);
  }
  void Answer(int place) { meter->OnComAnswer(comStatusAccepted, pexIdDecoded, wxString(), Block(place), 0, -1); }

  Bus bus;
  cQuietStdout quiet;
  std::unique_ptr<cData> data;
  std::unique_ptr<cPex500> meter;
};

void BM_OneBlock(benchmark::State& state) {
  Setup setup;
  setup.Start(0, kPex500RingSize - 1);
  for (auto _ : state) {
    if (!setup.meter->IsMemoryDownloadRunning()) {
      state.PauseTiming();
      setup.Start(0, kPex500RingSize - 1);
      state.ResumeTiming();
    }
    setup.Answer(setup.meter->DownloadPosition());
  }
}
BENCHMARK(BM_OneBlock)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_WholeDownload(benchmark::State& state) {
  const int records = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Setup setup;
    setup.Start(0, records - 1);
    state.ResumeTiming();
    while (setup.meter->IsMemoryDownloadRunning()) setup.Answer(setup.meter->DownloadPosition());
    state.PauseTiming();
    setup.data.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WholeDownload)->Arg(10'000)->Arg(40'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
