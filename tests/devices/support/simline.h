// One simulator line for device tests: the simulator serves a pty line "dev" with the instruments of a JSON
// list, port 0 opens it through a transport kept in step with the simulator's SYNC lines, and Run ticks the
// scheduler by hand until a condition holds, tick for tick as on the 10 ms timer, only without the waiting.
#pragma once
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comm/comproc.h"
#include "comm/ports/serialnodes.h"
#include "comm/ports/uartcomport.h"
#include "core/globaltimer.h"
#include "support/simprocess.h"
#include "support/testsupport.h"
#include "tests/comm/searchsimports.h"
#include "tests/devices/support/busrecorder.h"

namespace qvtest {

// A busy instrument: its reply to the request goes out only when the next request comes, in that one's
// place, and so once more for the request's retry, whose reply then reaches whatever follows it. From the
// request's second time on with afterFirst, so that its first reply has shown the device the length of its
// kind.
inline std::string LateReplyFault(const std::string& request, bool afterFirst = true) {
  return R"({"kind": "late", "match": ")" + request + R"(", "count": 2)" +
         (afterFirst ? R"(, "after": ")" + request + R"(")" : std::string()) + "}";
}

class SimLine {
 public:
  // instruments: the JSON list of the line's instruments; file: a name for the table in the test home.
  SimLine(const std::string& instruments, const std::string& file) {
    const std::string path = TestHome() + "/" + file;
    std::ofstream(path) << R"([{"name": "dev", "kind": "pty", "instruments": )" + instruments + "}]";
    sim = std::make_unique<SimProcess>(std::vector<std::string>{"--sync", "--lines", path});
    if (!sim->Ready()) return;
    lines = std::make_unique<SimLines>(*sim);
    SetSerialDeviceNodes({lines->Where("dev")});
    cComPort::SetTransportFactory([this](int index) -> std::unique_ptr<cPhysicalComPort> {
      if (index != 0) return nullptr;
      return std::make_unique<SyncedTransport>(std::make_unique<cUartComPort>(0), *lines, "dev", requests);
    });
    proc = std::make_unique<cComProc>();
  }
  ~SimLine() {
    proc.reset();
    cComPort::SetTransportFactory({});
    SetSerialDeviceNodes({});
  }
  SimLine(const SimLine&) = delete;
  SimLine& operator=(const SimLine&) = delete;

  bool Open() const { return proc && proc->Port(0) != nullptr; }
  // Ticks until done() holds or maxTicks have passed; false on the latter.
  bool Run(const std::function<bool()>& done, int maxTicks) {
    for (int tick = 0; tick < maxTicks; ++tick) {
      if (done()) return true;
      proc->OnFastTick();
    }
    return done();
  }
  // The same, every fifth tick also a slow tick of the timer's clients (the devices and the collection),
  // inside a dispatch of the recorder.
  bool RunWithSlowTicks(BusRecorder& recorder, const std::function<bool()>& done, int maxTicks) {
    int tick = 0;
    return Run(
        [&] {
          if (++tick % 5 == 0) recorder.Run([] { cGlobalTimerHelper::Instance()->TickClients(false); });
          return done();
        },
        maxTicks);
  }
  // What the simulator noted of the writes that reached the instrument at that address, as "key=value", in
  // order; only the requests the scheduler has waited for so far.
  std::vector<std::string> States(int address) const {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "STATE %02x ", address);
    std::vector<std::string> states;
    for (const std::string& line : lines->OtherLines())
      if (line.starts_with(prefix)) states.push_back(line.substr(std::strlen(prefix)));
    return states;
  }
  // The requests written to the line, each framed, CR included.
  const std::vector<std::string>& Requests() const { return requests; }
  // The requests' command texts, without address, checksum and CR.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const std::string& r : requests) texts.push_back(r.size() >= 5 ? r.substr(2, r.size() - 5) : r);
    return texts;
  }
  // How many requests carried that command text.
  int Count(const std::string& text) const {
    const std::vector<std::string> texts = Texts();
    return int(std::count(texts.begin(), texts.end(), text));
  }

 private:
  std::unique_ptr<SimProcess> sim;
  std::unique_ptr<SimLines> lines;
  std::vector<std::string> requests;
  std::unique_ptr<cComProc> proc;
};

}  // namespace qvtest
