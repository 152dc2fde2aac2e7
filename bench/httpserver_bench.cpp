// The local HTTP server under load on 127.0.0.1, side by side with a minimal server of the same answer bytes
// written against plain sockets (poll, a listen queue of SOMAXCONN, one request per connection). Both run on
// this thread, as the server runs on the GUI thread; the bench's own client, a bounded number of threads that
// each connect, send one GET and read to the close, measures requests per second and the latency of each.
// The report after the runs gives the ratio of the rates, both p99s and the serving thread's processor time
// per request.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>
#include <wx/app.h>
#include <wx/evtloop.h>

#include "bench/benchmain.h"
#include "net/appdataprovider.h"
#include "net/httpserver/httpserver.h"

namespace {

constexpr const char* paths[] = {"/rest/get/AppVersion", "/values.xml"};
constexpr int requestsPerRun = 2000;

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// One request on a fresh connection, read to the server's close; the answer's bytes.
std::string Fetch(unsigned short port, const std::string& request) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    char chunk[4096];
    for (ssize_t n; (n = recv(fd, chunk, sizeof chunk, 0)) > 0;) answer.append(chunk, std::size_t(n));
  }
  close(fd);
  return answer;
}

struct cRunResult {
  double seconds = 0;
  double serverCpu = 0;
  std::vector<double> latencyMs;
  int failures = 0;
};

// Runs the client threads while `turn` serves on this thread; `turn` is called until every thread is done.
template <typename Turn>
cRunResult Load(unsigned short port, const std::string& path, const std::string& expected, int clients, Turn turn) {
  const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
  std::atomic<int> next{0};
  std::atomic<int> done{0};
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
  std::vector<int> failures(static_cast<std::size_t>(clients), 0);
  cRunResult result;
  const double cpuBefore = ThreadCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&, c] {
      while (next.fetch_add(1) < requestsPerRun) {
        const auto sent = std::chrono::steady_clock::now();
        const std::string answer = Fetch(port, request);
        latencies[std::size_t(c)].push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
        if (answer != expected) ++failures[std::size_t(c)];
      }
      ++done;
    });
  while (done.load() < clients) turn();
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.serverCpu = ThreadCpuSeconds() - cpuBefore;
  for (std::thread& thread : threads) thread.join();
  for (int c = 0; c < clients; ++c) {
    result.latencyMs.insert(result.latencyMs.end(), latencies[std::size_t(c)].begin(), latencies[std::size_t(c)].end());
    result.failures += failures[std::size_t(c)];
  }
  std::sort(result.latencyMs.begin(), result.latencyMs.end());
  return result;
}

double Percentile(const std::vector<double>& sorted, int p) {
  if (sorted.empty()) return 0;
  return sorted[std::min(sorted.size() - 1, sorted.size() * std::size_t(p) / 100)];
}

// The minimal peer: a non-blocking listener and the open connections in one poll set.
class cPlainServer {
 public:
  cPlainServer() {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), size);
    listen(listener, SOMAXCONN);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
  }
  ~cPlainServer() {
    for (const Client& client : clients) close(client.fd);
    close(listener);
  }
  unsigned short Port() const { return port; }
  void SetAnswer(std::string bytes) { answer = std::move(bytes); }

  void Turn() {
    std::vector<pollfd> set{{listener, POLLIN, 0}};
    for (const Client& client : clients) set.push_back({client.fd, POLLIN, 0});
    if (poll(set.data(), set.size(), 5) <= 0) return;
    std::vector<Client> still;
    for (std::size_t i = 1; i < set.size(); ++i) {
      Client& client = clients[i - 1];
      if (set[i].revents != 0 && Serve(client)) {
        close(client.fd);
        continue;
      }
      still.push_back(client);
    }
    clients = std::move(still);
    if (set[0].revents & POLLIN)
      for (int fd; (fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;)
        clients.push_back({fd, {}});
  }

 private:
  struct Client {
    int fd;
    std::string request;
  };
  // True when the connection is done: answered, or lost.
  bool Serve(Client& client) {
    char chunk[1024];
    const ssize_t n = recv(client.fd, chunk, sizeof chunk, 0);
    if (n <= 0) return n == 0;
    client.request.append(chunk, std::size_t(n));
    if (client.request.find("\r\n\r\n") == std::string::npos) return false;
    send(client.fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    return true;
  }

  int listener = -1;
  unsigned short port = 0;
  std::string answer;
  std::vector<Client> clients;
};

struct cFigures {
  double rate = 0;
  double p50 = 0;
  double p99 = 0;
  double cpuPerRequestMs = 0;
  int failures = 0;
};
// By server (0 this one, 1 the plain peer), path and clients.
std::map<std::tuple<int, int, int>, cFigures> figures;

void Record(benchmark::State& state, int server, int path, int clients, const std::vector<cRunResult>& runs) {
  std::vector<double> latency;
  double seconds = 0;
  double cpu = 0;
  int failures = 0;
  for (const cRunResult& run : runs) {
    latency.insert(latency.end(), run.latencyMs.begin(), run.latencyMs.end());
    seconds += run.seconds;
    cpu += run.serverCpu;
    failures += run.failures;
  }
  std::sort(latency.begin(), latency.end());
  cFigures& f = figures[{server, path, clients}];
  f.rate = double(latency.size()) / seconds;
  f.p50 = Percentile(latency, 50);
  f.p99 = Percentile(latency, 99);
  f.cpuPerRequestMs = cpu * 1000 / double(latency.size());
  f.failures = failures;
  state.counters["req_per_s"] = f.rate;
  state.counters["p99_ms"] = f.p99;
  state.counters["cpu_per_req_ms"] = f.cpuPerRequestMs;
  state.counters["failures"] = failures;
}

void BM_Server(benchmark::State& state) {
  const int path = int(state.range(0));
  const int clients = int(state.range(1));
  cQuorvantelHttpDataProvider provider(nullptr, {}, "3.40");
  cHttpServer server(&provider, 0);
  wxConsoleEventLoop loop;
  wxEventLoopActivator activate(&loop);
  // A turn as the program's loop makes it: socket events, the events they posted, then the idle work that
  // deletes the destroyed sockets.
  auto turn = [&loop] {
    loop.DispatchTimeout(5);
    if (wxAppConsole* app = wxAppConsole::GetInstance()) {
      app->ProcessPendingEvents();
      app->ProcessIdle();
    }
  };
  // The answer's bytes as this server gives them, for the checks and for the plain peer.
  std::string expected;
  {
    std::atomic<bool> fetched{false};
    std::thread once([&] {
      expected = Fetch(server.Port(), std::string("GET ") + paths[path] + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                          std::to_string(server.Port()) + "\r\n\r\n");
      fetched = true;
    });
    while (!fetched) turn();
    once.join();
  }
  std::vector<cRunResult> runs;
  for (auto _ : state) {
    runs.push_back(Load(server.Port(), paths[path], expected, clients, turn));
    state.SetIterationTime(runs.back().seconds);
  }
  Record(state, 0, path, clients, runs);
}

void BM_PlainPeer(benchmark::State& state) {
  const int path = int(state.range(0));
  const int clients = int(state.range(1));
  // The same bytes the server answered, with its own port in nothing: the answers name no port.
  cPlainServer peer;
  const std::string expected =
      std::string("HTTP/1.1 200 OK\r\nServer: Quorvantel-3\r\nAccess-Control-Allow-Origin: *\r\n") +
      (path == 0 ? "Content-Type: text/plain\r\nContent-Length: 4\r\n\r\n3.40"
                 : "Content-Type: application/xml\r\nContent-Length: 20\r\n\r\n<values>100</values>");
  peer.SetAnswer(expected);
  std::vector<cRunResult> runs;
  for (auto _ : state) {
    runs.push_back(Load(peer.Port(), paths[path], expected, clients, [&peer] { peer.Turn(); }));
    state.SetIterationTime(runs.back().seconds);
  }
  Record(state, 1, path, clients, runs);
}

void Shapes(benchmark::internal::Benchmark* b) {
  for (int path : {0, 1})
    for (int clients : {1, 50}) b->Args({path, clients});
  b->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Server)->Apply(Shapes);
BENCHMARK(BM_PlainPeer)->Apply(Shapes);

void Compare() {
  std::printf("\n%-22s %7s | %10s %8s %8s %12s | %10s %8s | %6s\n", "path", "clients", "server r/s", "p50 ms",
              "p99 ms", "cpu/req ms", "plain r/s", "p99 ms", "ratio");
  bool met = true;
  for (int path : {0, 1})
    for (int clients : {1, 50}) {
      const auto own = figures.find({0, path, clients});
      const auto plain = figures.find({1, path, clients});
      if (own == figures.end() || plain == figures.end()) continue;
      const cFigures& a = own->second;
      const cFigures& b = plain->second;
      const double ratio = a.rate / b.rate;
      std::printf("%-22s %7d | %10.0f %8.2f %8.2f %12.3f | %10.0f %8.2f | %6.2f%s\n", paths[path], clients, a.rate,
                  a.p50, a.p99, a.cpuPerRequestMs, b.rate, b.p99, ratio,
                  a.failures + b.failures > 0 ? "  (failed requests)" : "");
      met = met && ratio >= 0.5 && a.cpuPerRequestMs < 1.0 && a.failures == 0 && (clients < 50 || a.p99 < 50);
    }
  std::printf("%s\n", met ? "targets met: at least half the plain rate, p99 under 50 ms at 50 clients, under 1 ms "
                            "of the serving thread per request"
                          : "target missed");
}

[[maybe_unused]] const bool kComparedAfterwards = RunAfterBenchmarks(Compare);

}  // namespace
