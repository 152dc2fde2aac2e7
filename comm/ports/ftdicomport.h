// An FTDI USB serial adapter: USB index 200+n is device n of the D2XX library's enumeration.
#pragma once
#include "comm/ports/nonblockingio.h"
#include "comm/ports/physicalcomport.h"

class cFtdiComPort : public cPhysicalComPort {
 public:
  // Opens at 19200; nothing else of the device is set.
  explicit cFtdiComPort(int index);
  ~cFtdiComPort() override;

  void SetBaudRate(std::uint32_t baud) override;
  // Asks only for the bytes already queued, so it never waits.
  std::string Read() override;
  void Write(const std::string& bytes) override;
  void Flush() override;
  std::size_t PendingWrite() const override { return backlog.Size(); }
  // The device's product string.
  std::string Description() const override;
  bool IsUsb() const override { return true; }
  std::string Location() const override;

 private:
  long WriteSome(const char* data, std::size_t size);

  void* ftHandle = nullptr;
  cWriteBacklog backlog;
};
