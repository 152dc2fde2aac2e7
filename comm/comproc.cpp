/*
 * Keeps up to 400 ports by index and drives them from one timer tick. openPorts lists the occupied
 * slots, so the tick, the rest check and the withdrawal of a receiver skip the empty ones. Closing
 * moves a port from its slot to retiredPorts, where the tick frees it once no call of it is
 * running. The file-level instance pointer is set by the first scheduler constructed and cleared
 * by its destructor.
 */
#include "comm/comproc.h"

#include "comm/comeventreceiver.h"

namespace {

cComProc* instance = nullptr;
bool instanceOwned = false;  // made by GetComProc, so DestroyComProc may delete it

bool InRange(int index) { return index >= 0 && index < cComProc::portCount; }

}  // namespace

cComProc::cComProc() {
  if (!instance) instance = this;
  OpenFreePorts();
  Start(50);
}

// Only the registered scheduler clears the pointer; a second one leaves it alone. Ownership goes
// with it, so a scheduler that other code makes later is not deleted by DestroyComProc.
cComProc::~cComProc() {
  if (instance == this) {
    instance = nullptr;
    instanceOwned = false;
  }
}

cComProc* cComProc::Instance() { return instance; }

void cComProc::OpenFreePorts() {
  for (int index = 0; index < portCount; ++index) {
    if (ports[index]) continue;
    // The port keeps the address of the switch, not its value, so turning time-outs off later
    // reaches ports already open.
    auto port = std::make_unique<cIntelliComPort>(&communicationTimeoutDisabled);
    if (!port->Open(index)) continue;
    ports[index] = std::move(port);
    openPorts.Add(index);
  }
}

void cComProc::ClosePort(int index) {
  if (!InRange(index) || !ports[index]) return;
  ports[index]->Retire();
  // The close may come from a delivery that this very port is making; deleting it here would pull
  // the object from under that call.
  retiredPorts.push_back(std::move(ports[index]));
  openPorts.Remove(index);
}

void cComProc::CloseAll() {
  for (int index = 0; index < portCount; ++index) ClosePort(index);
}

void cComProc::QueueJob(int index, std::unique_ptr<cComJob> job) {
  cIntelliComPort* port = Port(index);
  if (!port) return;
  port->Enqueue(std::move(job));
  cGlobalTimerHelper::Wake();
}

void cComProc::SetBaudRate(int index, std::uint32_t baud) {
  if (cIntelliComPort* port = Port(index)) port->SetBaudRate(baud);
}

bool cComProc::IsUsb(int index) const {
  cIntelliComPort* port = Port(index);
  return port && port->IsUsb();
}

std::string cComProc::Description(int index) const {
  cIntelliComPort* port = Port(index);
  return port ? port->Description() : std::string();
}

std::string cComProc::PortName(int index) const {
  cIntelliComPort* port = Port(index);
  return port ? port->Name() : std::string();
}

void cComProc::RemoveReceiver(const cComEventReceiver* receiver) {
  for (std::size_t i = 0; i < openPorts.size(); ++i) {
    if (cIntelliComPort* port = Port(openPorts[i])) port->RemoveJobsOf(receiver);
  }
}

cIntelliComPort* cComProc::Port(int index) const { return InRange(index) ? ports[index].get() : nullptr; }

void cComProc::OnFastTick() {
  for (std::size_t i = 0; i < openPorts.size(); ++i) {
    if (cIntelliComPort* port = Port(openPorts[i])) port->Tick();
  }
  // A retired port whose call is still running further up the stack waits for a later tick.
  for (std::size_t i = retiredPorts.size(); i-- > 0;) {
    // Counting down lets an erase shift only entries already checked.
    if (!retiredPorts[i]->InUse()) retiredPorts.erase(retiredPorts.begin() + std::ptrdiff_t(i));
  }
}

bool cComProc::WantsFastTicks() const {
  // Retired ports are freed in the tick, so the timer must not rest while one remains.
  if (!retiredPorts.empty()) return true;
  for (std::size_t i = 0; i < openPorts.size(); ++i) {
    const cIntelliComPort* port = Port(openPorts[i]);
    if (port && (port->State() != cIntelliComPort::Idle || port->QueueLength() != 0 || port->PendingWrite() != 0))
      return true;
  }
  return false;
}

wxString cComProc::GetTimerName() const { return "cComProc"; }

cComProc& GetComProc() {
  if (!instance) {
    new cComProc();  // registers itself as the instance
    instanceOwned = true;
  }
  return *instance;
}

void DestroyComProc() {
  if (instance && instanceOwned) delete instance;
}
