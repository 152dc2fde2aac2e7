// The port scheduler's fast tick over many open idle ports, and opening every free port index.
#include "comm/comproc.h"
#include "comm/ports/networkporttable.h"
#include "comm/ports/serialnodes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPtys = 50;
constexpr int kTcpPorts = 5;

struct IdleLines {
  std::vector<int> fds;
  std::vector<std::string> nodes;
  std::vector<int> tcpPorts;

  IdleLines() {
    for (int i = 0; i < kPtys; ++i) {
      int master = -1, slave = -1;
      if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) break;
      nodes.push_back(ttyname(slave));
      fds.push_back(master);
      close(slave);
    }
    for (int i = 0; i < kTcpPorts; ++i) {
      int fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t len = sizeof addr;
      if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd, 4) != 0) break;
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
      tcpPorts.push_back(ntohs(addr.sin_port));
      fds.push_back(fd);
    }
  }
  ~IdleLines() {
    for (int fd : fds) close(fd);
  }
};

// Every free index 0-399 with no serial node, no FTDI library and no network entry: what a search costs
// before it finds anything. Runs first, while the network table is still empty.
void BM_OpenFreePortsWithNothingThere(benchmark::State& state) {
  SetSerialDeviceNodes({});
  for (auto _ : state) {
    cComProc proc;
    benchmark::DoNotOptimize(proc.OpenPorts().size());
  }
}
BENCHMARK(BM_OpenFreePortsWithNothingThere)->Unit(benchmark::kMillisecond);

// One fast tick over 50 idle ptys and 5 idle loopback TCP connections; reports the 99th percentile.
void BM_FastTickOverIdlePorts(benchmark::State& state) {
  IdleLines lines;
  SetSerialDeviceNodes(lines.nodes);
  for (int port : lines.tcpPorts) AddNetworkPort("127.0.0.1", port);
  cComProc proc;
  if (proc.OpenPorts().size() != std::size_t(kPtys + kTcpPorts)) {
    state.SkipWithError("not every idle port opened");
    return;
  }
  std::vector<double> us;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    proc.OnFastTick();
    auto end = std::chrono::steady_clock::now();
    double elapsed = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(elapsed);
    us.push_back(elapsed * 1e6);
  }
  std::sort(us.begin(), us.end());
  if (!us.empty()) state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  SetSerialDeviceNodes({});
}
BENCHMARK(BM_FastTickOverIdlePorts)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
