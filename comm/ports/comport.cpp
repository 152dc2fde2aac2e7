/*
 * Forwards port calls to one transport, chosen from the index when Open runs. While no transport
 * is held, reads give nothing, writes are dropped and queries return neutral values, so callers
 * need no check of their own. A factory set beforehand takes the place of the built-in choice for
 * ports opened after that.
 */
#include "comm/ports/comport.h"

#include "comm/ports/ftdicomport.h"
#include "comm/ports/netcomport.h"
#include "comm/ports/uartcomport.h"

#include <algorithm>
#include <thread>

namespace {

cComPort::TransportFactory& Factory() {
  static cComPort::TransportFactory factory;
  return factory;
}

}  // namespace

cComPort::cComPort() = default;

cComPort::~cComPort() = default;

void cComPort::SetTransportFactory(TransportFactory factory) { Factory() = std::move(factory); }

// Index 199 is still serial, 200 the first FTDI device, 300 the first network entry; 400 gives
// null.
std::unique_ptr<cPhysicalComPort> cComPort::MakeTransport(int index) {
  if (index >= firstSerial && index < firstUsb) return std::make_unique<cUartComPort>(index);
  if (index >= firstUsb && index < firstNetwork) return std::make_unique<cFtdiComPort>(index);
  if (index >= firstNetwork && index < portCount) return std::make_unique<cNetComPort>(index);
  return nullptr;
}

bool cComPort::Open(int index) {
  if (index < 0 || index >= portCount) return false;
  std::unique_ptr<cPhysicalComPort> built = Factory() ? Factory()(index) : MakeTransport(index);
  // A transport that did not open is destroyed with the local pointer, and the member stays null.
  if (built && built->IsOpen()) transport = std::move(built);
  portNumber = index;
  return transport != nullptr;
}

std::string cComPort::Read() {
  if (!transport) return {};
  // The scheduler's Tick reads before it looks at the state, so a backlog keeps draining without a
  // flush of its own.
  transport->Flush();
  return transport->Read();
}

void cComPort::WaitReadable(std::chrono::microseconds timeout) {
  if (transport) {
    transport->WaitReadable(timeout);
    return;
  }
  std::this_thread::sleep_for(timeout);
}

void cPhysicalComPort::WaitReadable(std::chrono::microseconds timeout) {
  // This default cannot see bytes arrive, so it naps for 1 ms at most: 250 microseconds are slept
  // in full, while 50 ms returns after about 1 ms and the caller has to read and wait again.
  constexpr std::chrono::microseconds tick{1000};
  std::this_thread::sleep_for(std::min(timeout, tick));
}

void cComPort::Write(const std::string& bytes) {
  if (transport) transport->Write(bytes);
}

void cComPort::Flush() {
  if (transport) transport->Flush();
}

void cComPort::SetBaudRate(std::uint32_t baud) {
  if (transport) transport->SetBaudRate(baud);
}

std::string cComPort::Description() const { return transport ? transport->Description() : std::string(); }

bool cComPort::IsUsb() const { return transport && transport->IsUsb(); }

std::string cComPort::Name() const {
  if (!transport) return {};
  if (portNumber >= firstSerial && portNumber < firstUsb) return "COM" + std::to_string(portNumber + 1);
  if (portNumber >= firstUsb && portNumber < firstNetwork) return "USB";
  if (portNumber >= firstNetwork && portNumber < portCount) return "NET";
  return {};
}

int cComPort::TimeoutFactor() const { return transport ? transport->TimeoutFactor() : 1; }

std::size_t cComPort::PendingWrite() const { return transport ? transport->PendingWrite() : 0; }

std::string cComPort::Location() const { return transport ? transport->Location() : std::string(); }
