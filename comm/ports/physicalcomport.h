// The abstract transport of one port index: a serial line, an FTDI USB adapter or a TCP connection.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

class cPhysicalComPort {
 public:
  explicit cPhysicalComPort(int portNumber) : portNumber(portNumber) {}
  virtual ~cPhysicalComPort() = default;
  cPhysicalComPort(const cPhysicalComPort&) = delete;
  cPhysicalComPort& operator=(const cPhysicalComPort&) = delete;

  virtual void SetBaudRate(std::uint32_t baud) = 0;
  // Every byte that has arrived, empty when none; never waits.
  virtual std::string Read() = 0;
  // Blocks until bytes may be read or the time is up, whichever comes first. A stream that cannot tell
  // sleeps a short tick, so that its owner reads soon after the bytes arrive without spinning.
  virtual void WaitReadable(std::chrono::microseconds timeout);
  // Never waits: what the system does not take now is kept and written first by the next Write or Flush.
  virtual void Write(const std::string& bytes) = 0;
  // Pushes the kept tail of earlier writes on; the owner calls it on every tick.
  virtual void Flush() {}
  // Bytes written but not yet taken by the system.
  virtual std::size_t PendingWrite() const { return 0; }
  virtual std::string Description() const { return {}; }
  virtual bool IsUsb() const { return false; }
  // Multiplier of reply time-outs.
  virtual int TimeoutFactor() const { return 1; }
  // Where the stream goes, for traces: a device node, "host:port", or the adapter number.
  virtual std::string Location() const { return {}; }

  bool IsOpen() const { return open; }
  int PortNumber() const { return portNumber; }

 protected:
  bool open = false;  // set by the subclass constructor once the stream is opened and set up
  int portNumber;
};
