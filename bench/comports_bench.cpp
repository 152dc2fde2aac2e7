// The port scheduler tries every free index whenever the search runs, and ticks every open port 100 times
// a second: opening 400 free indexes (no serial node, no FTDI library, no network entry) must stay under
// 100 ms, and one fast tick over 50 idle ptys and 5 loopback TCP ports must stay under 1 ms (99th pct.).
#include "comm/comproc.h"
#include "comm/ports/comport.h"
#include "comm/ports/networkporttable.h"
#include "comm/ports/serialnodes.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kOpenFreePortsLimitMs = 100;
constexpr double kTickP99LimitMs = 1;
constexpr int kIdlePtys = 50;
constexpr int kIdleTcpPorts = 5;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double P99(std::vector<double> samples) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  return samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}

void BM_OpenFreePorts(benchmark::State& state) {
  static wxInitializer wx;
  SetSerialDeviceNodes({});
  double worst = 0;
  for (auto _ : state) {
    cComProc proc;  // its constructor runs OpenFreePorts over all 400 free indexes
    const auto start = Clock::now();
    proc.OpenFreePorts();
    worst = std::max(worst, Ms(Clock::now() - start));
  }
  state.counters["worst_ms"] = worst;
  if (worst >= kOpenFreePortsLimitMs) state.SkipWithError("OpenFreePorts over 400 indexes took 100 ms or more");
}
BENCHMARK(BM_OpenFreePorts)->Unit(benchmark::kMillisecond);

// The look for serial nodes that OpenFreePorts runs when its list may have grown: /dev read, ttyS filtered.
void BM_FindSerialDeviceNodes(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FindSerialDeviceNodes());
}
BENCHMARK(BM_FindSerialDeviceNodes)->Unit(benchmark::kMillisecond);

// Idle ptys and loopback TCP peers that the scheduler opens as its ports.
struct IdleLines {
  IdleLines() {
    std::vector<std::string> nodes;
    for (int i = 0; i < kIdlePtys; ++i) {
      int master = -1, slave = -1;
      char name[128] = {};
      if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) break;
      ::close(slave);
      fds.push_back(master);
      nodes.push_back(name);
    }
    SetSerialDeviceNodes(nodes);
    for (int i = 0; i < kIdleTcpPorts; ++i) {
      const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
      ::listen(listener, 4);
      socklen_t size = sizeof a;
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size);
      AddNetworkPort("127.0.0.1", ntohs(a.sin_port));
      fds.push_back(listener);
    }
  }
  ~IdleLines() {
    for (int fd : fds) ::close(fd);
  }
  std::vector<int> fds;
};

void BM_FastTickOverIdlePorts(benchmark::State& state) {
  static wxInitializer wx;
  IdleLines lines;
  cComProc proc;
  state.counters["open_ports"] = static_cast<double>(proc.OpenPorts().size());
  if (proc.OpenPorts().size() != kIdlePtys + kIdleTcpPorts) {
    state.SkipWithError("not every idle line opened");
    return;
  }
  std::vector<double> samples;
  for (auto _ : state) {
    const auto start = Clock::now();
    proc.OnFastTick();
    samples.push_back(Ms(Clock::now() - start));
  }
  const double p99 = P99(samples);
  state.counters["p99_ms"] = p99;
  if (p99 >= kTickP99LimitMs) state.SkipWithError("a fast tick over idle ports took 1 ms or more (p99)");
}
BENCHMARK(BM_FastTickOverIdlePorts)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
