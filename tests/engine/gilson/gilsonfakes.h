// A port for the driver's tests whose ticks the test counts: bytes become readable at the tick a script or a
// responder gives, and every write is kept with the tick it was made in.
#pragma once
#include "comm/ports/physicalcomport.h"
#include "engine/gilson/gilson.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gilsonfakes {

class FakePort : public cPhysicalComPort {
 public:
  explicit FakePort(bool opened = true) : cPhysicalComPort(0) { open = opened; }

  void SetBaudRate(std::uint32_t) override {}
  std::string Read() override {
    ++reads;
    return std::exchange(readable, {});
  }
  void Write(const std::string& bytes) override {
    writes.emplace_back(tick, bytes);
    if (responder) later[tick + 1] += responder(bytes);
  }

  // Moves to the next tick; what was due by then becomes readable.
  void Advance() {
    ++tick;
    readable += std::exchange(later[tick], {});
  }

  int tick = 0;
  int reads = 0;
  std::string readable;
  std::map<int, std::string> later;  // tick -> bytes that arrive then
  std::vector<std::pair<int, std::string>> writes;
  // The far end's answer to a write, readable from the next tick on.
  std::function<std::string(const std::string&)> responder;
};

// Keeps what the driver reports instead of posting it.
class RecordingSink : public cGilsonErrorSink {
 public:
  void GilsonError(const wxString& text) override { errors.push_back(text.utf8_string()); }
  std::vector<std::string> errors;
};

}  // namespace gilsonfakes
