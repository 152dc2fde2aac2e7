/*
 * Runs a search from the open ports to the created devices. Each port gets an agent, and
 * AgentFinished gathers the id texts until no port is left; then it builds the records, lets the
 * user configure them, and queues the address changes. HandOver follows at once when no change is
 * open, otherwise from the last change's answer. foundIds, foundPorts, records and changeStatus
 * share one index, so none may be reordered alone. The search ends by deleting itself, so callers
 * must not touch a member after a call that may reach End.
 */
#include "comm/tovsearch.h"

#include "comm/busjobs.h"
#include "comm/comeventreceiver.h"
#include "comm/comproc.h"
#include "comm/intellicomport.h"
#include "comm/searchagent.h"
#include "comm/tovsearchinforeceiver.h"
#include "core/devicecollection.h"
#include "core/tools/hexformat.h"
#include "core/tools/traceline.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

constexpr int kAddressCount = 256;
constexpr int kTicksPerChangeTry = 100;  // one try per second on every kind of port

bool IsBusAddress(int address) { return address >= 0 && address < kAddressCount; }

wxString Decimal(int value) { return wxString(std::to_string(value)); }

wxString ChangeText(const cFoundDevice& record) {
  return "Changing bus address " + Decimal(record.id.address) + " to " + Decimal(record.newAddress);
}

}  // namespace

// Receives the outcomes of the address changes, so that a change the device never acknowledges is noticed.
class cTovSearch::AddressChangeReceiver : public cComEventReceiver {
 public:
  explicit AddressChangeReceiver(cTovSearch& search) : search(search) {}
  void OnComAnswer(int status, int requestId, const wxString&, const wxString&, std::int64_t, int) override {
    search.OnAddressChangeAnswer(status, requestId);  // may delete the search and this receiver
  }

 private:
  cTovSearch& search;
};

cTovSearch::cTovSearch(cDeviceCollection* devices, cTovSearchInfoReceiver* receiver, const wxArrayInt& portFilter,
                       bool configMode)
    : receiver(receiver), devices(devices), portFilter(portFilter), configMode(configMode) {
  Start();
}

cTovSearch::cTovSearch(cDeviceCollection* devices, cTovSearchInfoReceiver* receiver, const wxArrayString& usbFilter)
    : receiver(receiver), devices(devices), usbFilter(usbFilter) {
  Start();
}

cTovSearch::~cTovSearch() {
  // Each agent leaves the list before it is deleted, so the list never holds a dangling pointer.
  while (!agents.empty()) {
    cTovSearchAgent* agent = agents.back();
    agents.pop_back();
    delete agent;
  }
  changeReceiver.reset();
  // After a result word the ports stay as HandOver left them, because the new devices use them;
  // only an aborted search closes them all here.
  if (!ended) {
    if (cComProc* proc = cComProc::Instance()) proc->CloseAll();
  }
}

void cTovSearch::Start() {
  scanPorts = GetComProc().OpenPorts();
  if (!portFilter.empty()) {
    // Walking backwards keeps the indexes still to be visited valid while entries are removed.
    for (std::size_t i = scanPorts.size(); i-- > 0;) {
      if (portFilter.Index(scanPorts[i]) == wxNOT_FOUND) scanPorts.RemoveAt(i);
    }
  }
  if (scanPorts.empty()) {
    RetryUntilRunning();
    return;
  }
  CreateAgents();
  if (agents.empty()) RetryUntilRunning();
}

void cTovSearch::CreateAgents() {
  for (std::size_t i = 0; i < scanPorts.size(); ++i)
    agents.push_back(new cTovSearchAgent(this, scanPorts[i], usbFilter));
  // Excluded agents are sorted out only after all are created, so the loop above never indexes a
  // shrinking scanPorts. They never call AgentFinished, so their ports must leave scanPorts here
  // or the search would wait for them forever.
  for (std::size_t i = agents.size(); i-- > 0;) {
    cTovSearchAgent* agent = agents[i];
    if (agent->Status() != cTovSearchAgent::statusExcluded) continue;
    agents.erase(agents.begin() + std::ptrdiff_t(i));
    scanPorts.Remove(agent->Port());
    delete agent;
  }
}

bool cTovSearch::RetryUntilRunning() {
  for (;;) {
    // A missing receiver counts as giving up. Otherwise the question comes back after each attempt
    // that finds no open port or only excluded ones.
    if (!receiver || !receiver->OnSearchFinished("FAILED")) return false;
    cComProc& proc = GetComProc();
    proc.OpenFreePorts();
    scanPorts = proc.OpenPorts();
    if (scanPorts.empty()) continue;
    CreateAgents();
    if (!agents.empty()) return true;
  }
}

void cTovSearch::AgentFinished(cTovSearchAgent* agent, const wxArrayString& ids, int port) {
  const int at = scanPorts.Index(port);
  if (at != wxNOT_FOUND) scanPorts.RemoveAt(std::size_t(at));
  std::erase(agents, agent);
  for (const auto& id : ids) {
    // One port may yield several ids, so it is added once per id to keep both lists in step.
    foundPorts.Add(port);
    foundIds.Add(id);
  }
  if (!scanPorts.empty()) return;
  if (foundIds.empty()) {
    // New agents are running when this returns true, and the last of them will come through
    // AgentFinished again.
    if (RetryUntilRunning()) return;
    GetComProc().CloseAll();
    End();
    return;
  }
  records.clear();
  for (const auto& id : foundIds) records.push_back(cFoundDevice::FromIdText(id));
  changeStatus.assign(records.size(), 0);
  Configure();
  QueueAddressChanges();
  // With changes open, the last answer calls HandOver instead.
  if (changesOpen == 0) HandOver();
}

void cTovSearch::Configure() {
  std::array<int, kAddressCount> counts{};
  bool conflict = false;
  for (const auto& record : records) {
    // Two records at address 5 take its count to 2 and set the conflict. Addresses outside 0 to
    // 255 are skipped, which also keeps the index inside the array.
    if (IsBusAddress(record.id.address) && ++counts[std::size_t(record.id.address)] > 1) conflict = true;
  }
  WriteTraceLine(std::string("Finished tov search, config mode: ") + (configMode ? "1" : "0"));
  if (!(conflict || configMode) || !receiver) return;
  receiver->ConfigureFoundDevices(&records);
  // The user's choices may still put two devices at one address: they would become one device number.
  for (int twice; (twice = DuplicateFinalAddress()) >= 0;) {
    Report("Bus address " + Decimal(twice) + " is given to more than one device");
    receiver->ConfigureFoundDevices(&records);
  }
}

int cTovSearch::DuplicateFinalAddress() const {
  std::array<int, kAddressCount> counts{};
  for (const auto& record : records) {
    if (record.ignore) continue;
    // Compares where devices will end, not where they are: swapping 3 and 7 is no duplicate, but
    // moving 3 to 7 while another device stays at 7 returns 7.
    const int address = record.changeAddress ? record.newAddress : record.id.address;
    if (IsBusAddress(address) && ++counts[std::size_t(address)] > 1) return address;
  }
  return -1;
}

// Sends one job per wanted change, in ascending order of the new address. A new address outside 0
// to 255 never matches n and so sends nothing.
void cTovSearch::QueueAddressChanges() {
  for (int n = 0; n < kAddressCount; ++n) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      const cFoundDevice& record = records[i];
      if (!record.changeAddress || record.ignore || record.newAddress != n) continue;
      const cIntelliComPort* port = GetComProc().Port(foundPorts[i]);
      if (!port) {
        // No job means no answer, so the outcome is set here and HandOver treats the change as
        // failed.
        changeStatus[i] = comStatusTimedOut;
        continue;
      }
      if (!changeReceiver) changeReceiver = std::make_unique<AddressChangeReceiver>(*this);
      // The record's index travels as the request id and leads the answer back to its record.
      auto job = std::make_unique<cBusAddressChangeComJob>(record.id.address, "!" + ByteToHexRaw(n), int(i));
      job->SetNewAddress(n);
      // A timeout factor of 4 gives 25 ticks; the lower bound of 1 prevents a division by zero.
      job->SetTimeout(kTicksPerChangeTry / std::max(1, port->TimeoutFactor()));
      // The user sees what the search waits for: up to a few seconds per change.
      Report(ChangeText(record) + wxString::FromUTF8(" \xe2\x80\xa6"));
      ++changesOpen;
      changeReceiver->SendJob(foundPorts[i], std::move(job));
    }
  }
}

void cTovSearch::OnAddressChangeAnswer(int status, int record) {
  // Ignores an index outside the records and a record whose outcome is already set, so that no
  // change is counted down twice.
  if (record < 0 || std::size_t(record) >= records.size() || changeStatus[std::size_t(record)] != 0) return;
  changeStatus[std::size_t(record)] = status;
  if (--changesOpen == 0) HandOver();
}

void cTovSearch::HandOver() {
  // Where each record ends: its new address once the device has acknowledged the change, its old one when
  // the change failed and no other device ends there, nowhere (-1) otherwise.
  std::vector<int> finalAddress(records.size(), -1);
  std::vector<std::size_t> failed;
  for (std::size_t i = 0; i < records.size(); ++i) {
    cFoundDevice& record = records[i];
    if (record.ignore) continue;
    if (!record.changeAddress) {
      finalAddress[i] = record.id.address;
    } else if (IsBusAddress(record.newAddress)) {
      if (changeStatus[i] == comStatusAccepted) {
        finalAddress[i] = record.newAddress;
        // The id must carry the new address before CreateDeviceFromId reads it below.
        record.id.address = record.newAddress;
      } else {
        failed.push_back(i);
      }
    }
  }
  // Failed changes wait for this second pass, when the addresses of all other devices are settled.
  // If 3 to 7 fails while another device has moved from 5 to 3, the first finds 3 taken, keeps -1
  // and is not created.
  for (std::size_t i : failed) {
    cFoundDevice& record = records[i];
    Report(ChangeText(record) + " failed");
    record.changeAddress = false;
    if (std::find(finalAddress.begin(), finalAddress.end(), record.id.address) == finalAddress.end())
      finalAddress[i] = record.id.address;
  }
  int created = 0;
  // Devices are created in ascending order of their final address, whichever port answered first;
  // -1 never matches.
  for (int n = 0; n < kAddressCount; ++n) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (finalAddress[i] != n) continue;
      if (devices && devices->CreateDeviceFromId(foundPorts[i], records[i])) ++created;
    }
  }
  cComProc& proc = GetComProc();
  if (created == 0) {
    Report("FORCEOFFLINE");
    proc.CloseAll();
    End();
    return;
  }
  const wxArrayInt open = proc.OpenPorts();
  // Ports on which nothing was found are closed; the others stay open.
  for (std::size_t i = 0; i < open.size(); ++i) {
    if (foundPorts.Index(open[i]) == wxNOT_FOUND) proc.ClosePort(open[i]);
  }
  Report("COMPLETED");
  End();
}

void cTovSearch::Report(const wxString& text) {
  if (receiver) receiver->OnSearchFinished(text);
}

void cTovSearch::End() {
  // Must be set before the delete, or the destructor would close the ports.
  ended = true;
  delete this;
}
