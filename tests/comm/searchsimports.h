// Real ports to the device simulator, one named line per port, with hand-driven ticks kept in step with it:
// after a request, a read waits until the simulator has written its reply (its "SYNC" line), so a search
// runs tick for tick as on the 10 ms timer, only without the waiting.
#pragma once
#include "comm/ports/comport.h"
#include "comm/ports/ftdicomport.h"
#include "comm/ports/netcomport.h"
#include "comm/ports/physicalcomport.h"
#include "comm/ports/uartcomport.h"
#include "core/tools/hexparse.h"
#include "support/simprocess.h"

#include <chrono>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace qvtest {

// One simulator serving many named lines ("--lines"): it keeps, per line, what the simulator last reported in
// its "SYNC <name> <requests> <bytes>" lines.
class SimLines {
 public:
  explicit SimLines(SimProcess& sim) : sim(sim) {
    for (const auto& line : sim.Banner()) {
      std::istringstream words(line);
      std::string word, name, kind, where;
      if (words >> word >> name >> kind >> where && word == "LINE") served[name] = where;
    }
  }
  // The pty path or "127.0.0.1:port" of a line, empty when the simulator does not serve it.
  std::string Where(const std::string& name) const {
    auto it = served.find(name);
    return it == served.end() ? std::string() : it->second;
  }
  // Waits until the simulator has handled that many requests of the line; the bytes it has written to it.
  std::size_t Settle(const std::string& name, std::size_t requests) {
    Progress& p = progress[name];
    std::string line;
    while (p.requests < requests && sim.ReadLogLine(line, 3000)) {
      std::istringstream words(line);
      std::string word, which;
      std::size_t handled = 0, bytes = 0;
      if (!(words >> word >> which >> handled >> bytes) || word != "SYNC") {
        others.push_back(line);
        continue;
      }
      progress[which] = {handled, bytes};
    }
    p.requests = std::max(p.requests, requests);  // a stalled simulator must not stall every later tick
    return p.bytes;
  }
  // The non-SYNC log lines that Settle has read past (the instruments' "STATE" notes), in order.
  const std::vector<std::string>& OtherLines() const { return others; }

 private:
  struct Progress {
    std::size_t requests = 0;
    std::size_t bytes = 0;
  };
  SimProcess& sim;
  std::map<std::string, std::string> served;
  std::map<std::string, Progress> progress;
  std::vector<std::string> others;
};

class SyncedTransport : public cPhysicalComPort {
 public:
  SyncedTransport(std::unique_ptr<cPhysicalComPort> inner, SimLines& lines, std::string name,
                  std::vector<std::string>& requests)
      : cPhysicalComPort(inner->PortNumber()),
        inner(std::move(inner)),
        lines(lines),
        name(std::move(name)),
        requests(requests) {
    open = this->inner->IsOpen();
  }

  void SetBaudRate(std::uint32_t baud) override { inner->SetBaudRate(baud); }
  void Write(const std::string& bytes) override {
    inner->Write(bytes);
    for (char c : bytes) {
      partial += c;
      // A classic instrument answers its one-character polls at once, without a CR.
      const bool singleCharacterPoll = partial.size() == 1 && (c == '&' || c == '%' || c == '/');
      if (c != '\r' && !singleCharacterPoll) continue;
      requests.push_back(partial);
      partial.clear();
      ++written;
    }
  }
  std::string Read() override {
    std::string got = inner->Read();
    received += got.size();
    if (written > settled) {
      inner->Flush();
      simBytes = lines.Settle(name, written);
      settled = written;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (received < simBytes && std::chrono::steady_clock::now() < deadline) {
      std::string more = inner->Read();
      if (more.empty()) std::this_thread::sleep_for(std::chrono::microseconds(200));
      received += more.size();
      got += more;
    }
    return got;
  }
  void Flush() override { inner->Flush(); }
  std::size_t PendingWrite() const override { return inner->PendingWrite(); }
  std::string Description() const override { return inner->Description(); }
  bool IsUsb() const override { return inner->IsUsb(); }
  int TimeoutFactor() const override { return inner->TimeoutFactor(); }
  std::string Location() const override { return inner->Location(); }

 private:
  std::unique_ptr<cPhysicalComPort> inner;
  SimLines& lines;
  std::string name;
  std::vector<std::string>& requests;
  std::string partial;
  std::size_t written = 0;   // complete requests (CR-terminated) written
  std::size_t settled = 0;   // requests the simulator has reported on
  std::size_t simBytes = 0;  // bytes the simulator has written to this line
  std::size_t received = 0;
};

// The bus addresses polled with "V", in order, from a port's requests; the retries of a poll (the same frame
// again at once) count as that one poll.
inline std::vector<int> LookForPolls(const std::vector<std::string>& requests) {
  std::vector<int> polls;
  const std::string* previous = nullptr;
  for (const auto& r : requests) {
    const bool retry = previous && *previous == r;
    previous = &r;
    if (r.size() == 6 && r[2] == 'V' && !retry) polls.push_back(ParseHex(wxString(r.substr(0, 2)), false));
  }
  return polls;
}

}  // namespace qvtest
