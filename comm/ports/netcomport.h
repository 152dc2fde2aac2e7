// A TCP connection to a network interface box: network index 300+n is entry n of the network port table.
#pragma once
#include "comm/ports/nonblockingio.h"
#include "comm/ports/physicalcomport.h"

class cNetComPort : public cPhysicalComPort {
 public:
  static constexpr int connectTimeoutMs = 3000;

  // Connects without blocking longer than connectTimeoutMs; there is no reconnection later.
  explicit cNetComPort(int index);
  ~cNetComPort() override;

  // The box's serial side is not set from here.
  void SetBaudRate(std::uint32_t) override {}
  // A peer that has closed leaves a port that reads nothing and stays open.
  std::string Read() override;
  void Write(const std::string& bytes) override;
  void Flush() override;
  std::size_t PendingWrite() const override { return backlog.Size(); }
  // Replies over the network get twice the time.
  int TimeoutFactor() const override { return 2; }
  std::string Location() const override { return location; }

 private:
  long WriteSome(const char* data, std::size_t size);

  int fd = -1;
  std::string location;  // "host:port"
  cWriteBacklog backlog;
};
