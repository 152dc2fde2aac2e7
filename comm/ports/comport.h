// One port of the process, named by its port index: 0-199 serial, 200-299 FTDI USB, 300-399 network.
#pragma once
#include "comm/ports/physicalcomport.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class cComPort {
 public:
  static constexpr int firstSerial = 0;
  static constexpr int firstUsb = 200;
  static constexpr int firstNetwork = 300;
  static constexpr int portCount = 400;

  // Builds the transport for an index; may return null or a transport that did not open.
  using TransportFactory = std::function<std::unique_ptr<cPhysicalComPort>(int index)>;

  cComPort();
  virtual ~cComPort();
  cComPort(const cComPort&) = delete;
  cComPort& operator=(const cComPort&) = delete;

  // Builds and opens the transport for the index; called once on a fresh object.
  bool Open(int index);
  // Pushes on what earlier writes left, then returns every byte that has arrived.
  std::string Read();
  // Until bytes may be read or the time is up; the whole time without a transport.
  void WaitReadable(std::chrono::microseconds timeout);
  void Write(const std::string& bytes);
  void Flush();
  void SetBaudRate(std::uint32_t baud);
  std::string Description() const;
  bool IsUsb() const;
  // "COM" + (index+1), "USB" or "NET"; empty without a transport.
  std::string Name() const;
  // 1 without a transport.
  int TimeoutFactor() const;
  std::size_t PendingWrite() const;
  std::string Location() const;

  int PortNumber() const { return portNumber; }
  bool HasTransport() const { return transport != nullptr; }
  cPhysicalComPort* Transport() const { return transport.get(); }

  // Replaces how Open builds transports (tests give fake ones); an empty factory restores the real kinds.
  static void SetTransportFactory(TransportFactory factory);
  // The real kinds: serial, FTDI or network by index range; null outside 0-399.
  static std::unique_ptr<cPhysicalComPort> MakeTransport(int index);

 private:
  std::unique_ptr<cPhysicalComPort> transport;
  int portNumber = -1;
};
