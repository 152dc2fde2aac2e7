// Fake transports for the scheduler: the test feeds each line's incoming bytes and reads what was written,
// with the tick on which each piece went out.
#pragma once
#include "comm/ports/comport.h"
#include "comm/ports/physicalcomport.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qvtest {

struct FakeLine {
  int factor = 1;
  std::string incoming;             // handed out by the next Read
  std::vector<std::string> writes;  // every piece written, in order
  std::vector<int> writeTicks;      // the tick counter at each write
  int baud = 0;
  std::size_t pendingWrite = 0;     // bytes the system has not taken yet, as the transport reports them
  bool transportAlive = false;
  const int* tick = nullptr;
  // The device's side: what it sends back for each piece written, queued for the next Read.
  std::function<std::string(const std::string& piece)> respond;

  std::string Written() const {
    std::string all;
    for (const auto& w : writes) all += w;
    return all;
  }
};

class FakeTransport : public cPhysicalComPort {
 public:
  FakeTransport(int index, FakeLine& line) : cPhysicalComPort(index), line(line) {
    open = true;
    line.transportAlive = true;
  }
  ~FakeTransport() override { line.transportAlive = false; }
  void SetBaudRate(std::uint32_t baud) override { line.baud = int(baud); }
  std::string Read() override {
    std::string bytes;
    bytes.swap(line.incoming);
    return bytes;
  }
  void Write(const std::string& bytes) override {
    line.writes.push_back(bytes);
    line.writeTicks.push_back(line.tick ? *line.tick : 0);
    if (line.respond) line.incoming += line.respond(bytes);
  }
  int TimeoutFactor() const override { return line.factor; }
  std::size_t PendingWrite() const override { return line.pendingWrite; }

 private:
  FakeLine& line;
};

// Installs itself as the transport factory: only the indexes added here open.
class FakePorts {
 public:
  FakePorts() {
    cComPort::SetTransportFactory([this](int index) -> std::unique_ptr<cPhysicalComPort> {
      auto it = lines.find(index);
      if (it == lines.end()) return nullptr;
      return std::make_unique<FakeTransport>(index, *it->second);
    });
  }
  ~FakePorts() { cComPort::SetTransportFactory({}); }
  FakePorts(const FakePorts&) = delete;
  FakePorts& operator=(const FakePorts&) = delete;

  FakeLine& Add(int index, int factor = 1) {
    auto& line = lines[index];
    line = std::make_unique<FakeLine>();
    line->factor = factor;
    line->tick = &tick;
    return *line;
  }
  FakeLine& operator[](int index) { return *lines.at(index); }

  int tick = 0;  // advanced by the test's tick helper

 private:
  std::map<int, std::unique_ptr<FakeLine>> lines;
};

}  // namespace qvtest
