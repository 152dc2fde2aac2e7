/*
 * Opens the serial ports whose adapter it accepts, and turns commands into checked frames and the
 * bytes that return into result codes. SendCommand performs a single exchange; the expecting,
 * retrying and version calls are built on it, while ChangeAddress writes and judges its own frame.
 * Before a request goes out, waiting bytes are read away, and a valid frame among them is kept as
 * a late answer. That note and the flag for a foreign answer are reset by the next SendCommand on
 * an open port, so callers must read them before it. No lock guards the port table or this state.
 */
#include "updater/engine/portmanager.h"

#include "core/tools/codepage.h"
#include "core/tools/crc8.h"
#include "core/tools/hexformat.h"
#include "core/tools/hexparse.h"
#include "core/tools/texttools.h"
#include "core/tools/traceline.h"
#include "updater/engine/waits.h"

#include <algorithm>

namespace fwupdate {
namespace {

// Interface kind by description; every text not listed is kind 2.
struct cInterfaceRow {
  const char* description;
  int kind;
};
// Descriptions are compared exactly, case and punctuation included, so each spelling of an
// instrument needs its own row.
constexpr cInterfaceRow interfaceRows[] = {
    // clang-format off
    {"Sarn-Interface",    1},
    {"Tov Bus Interface", 1},
    {"Quenn-TOV",         0},
    {"Bramel-TOV",        0},
    {"Bramel-TOV/II",     0},
    {"Light-Meter",       0},
    {"Vell-TOV/II",       0},
    {"Bramel-TOV/III",    0},
    {"Karsel-TOV/II",     0},
    {"KARSEL-TOV-II",     0},
    {"VELL-TOV-II",       0},
    {"BRAMEL-TOV-III",    0},
    {"FENRO-TOV-II",      0},
    // clang-format on
};

// Adapters that run faster than the family's 19200 baud.
struct cBaudRow {
  const char* description;
  int baud;
};
constexpr cBaudRow baudRows[] = {
    // clang-format off
    {"Light-Meter",    115200},
    {"Vell-TOV/II",    230400},
    {"VELL-TOV-II",    230400},
    {"BRAMEL-TOV-III", 230400},
    {"Bramel-TOV/III", 230400},
    {"FENRO-TOV-II",   230400},
    // clang-format on
};
constexpr int familyBaud = 19200;

std::string TwoHex(int value) { return ByteToHexRaw(value); }

// An answer frame ends with two check digits and CR: the CRC over everything before them.
bool CheckDigitsMatch(const std::string& received) {
  // Needs at least three characters, or the unsigned subtraction wraps. Callers make sure of five:
  // two address digits, two check digits and CR.
  const std::string body = received.substr(0, received.size() - 3);
  const std::string check = received.substr(received.size() - 3, 2);
  return static_cast<int>(Crc8Bytes(body)) == ParseHexUnsigned(BytesToText(check));
}

}  // namespace

int InterfaceKindFromDescription(const std::string& description) {
  for (const auto& row : interfaceRows)
    if (description == row.description) return row.kind;
  return 2;
}

bool IsKnownInterface(const std::string& description) { return InterfaceKindFromDescription(description) != 2; }

// The faster adapters are looked up first: "VELL-TOV-II" gives 230400, "Quenn-TOV" falls through
// to 19200. Empty text also gives 19200, as OpenAll passes it for ports that are not USB; an
// unknown USB adapter gives 0 and is dropped.
int BaudRateFromDescription(const std::string& description) {
  for (const auto& row : baudRows)
    if (description == row.description) return row.baud;
  if (description.empty() || IsKnownInterface(description)) return familyBaud;
  return 0;
}

std::string BusRequestFrame(int address, const std::string& command) {
  // The CRC runs over the hex characters, not the address number: address 10 with command "V" is
  // checked as "0aV".
  const std::string head = TwoHex(address) + command;
  return head + TwoHex(Crc8Bytes(head)) + "\r";
}

PortManager::PortManager() { OpenAll(); }

PortManager::~PortManager() { CloseAll(); }

void PortManager::OpenAll() {
  for (int n = cComPort::firstSerial; n < cComPort::firstNetwork; ++n) {
    auto com = std::make_unique<cComPort>();
    // A port that is skipped here or below is released at the end of its pass; only the move into
    // the table keeps it.
    if (!com->Open(n)) continue;
    const std::string description = com->IsUsb() ? com->Description() : std::string();
    const int baud = BaudRateFromDescription(description);
    if (baud <= 0) continue;
    com->SetBaudRate(static_cast<std::uint32_t>(baud));
    ports[n] = std::move(com);
  }
}

void PortManager::CloseAll() { ports.clear(); }

void PortManager::ClosePort(int port) { ports.erase(port); }

void PortManager::Rescan() {
  // Closing comes first so that the ports held here are free to be opened again.
  CloseAll();
  OpenAll();
}

std::vector<int> PortManager::ListPorts() const {
  std::vector<int> list;
  for (const auto& [n, com] : ports) list.push_back(n);
  return list;
}

std::vector<int> PortManager::ListUsbPorts() const {
  std::vector<int> list;
  for (const auto& [n, com] : ports)
    if (com->Name() == "USB") list.push_back(n);
  return list;
}

std::vector<int> PortManager::ListComPorts() const {
  std::vector<int> list;
  for (const auto& [n, com] : ports)
    if (com->Name().rfind("COM", 0) == 0) list.push_back(n);
  return list;
}

// The pointer is only borrowed: it ends with the table entry, on ClosePort, CloseAll or Rescan.
// For an unknown port it is null, which callers turn into an empty text, false or kNotOpen.
cComPort* PortManager::Find(int port) const {
  const auto it = ports.find(port);
  return it == ports.end() ? nullptr : it->second.get();
}

std::string PortManager::PortName(int port) const {
  const cComPort* com = Find(port);
  return com ? com->Name() : std::string();
}

bool PortManager::IsUsb(int port) const {
  const cComPort* com = Find(port);
  return com && com->IsUsb();
}

std::string PortManager::GetDescription(int port) const {
  const cComPort* com = Find(port);
  return com ? com->Description() : std::string();
}

void PortManager::SetBaudRate(int port, int baud) {
  if (cComPort* com = Find(port)) com->SetBaudRate(static_cast<std::uint32_t>(baud));
}

void PortManager::DiscardWaiting(cComPort& com) {
  const std::string stale = com.Read();
  if (stale.empty()) return;
  // Whatever the line brought: as text of the fixed code page and bounded, like every outside text in the trace.
  WriteTraceLine(com.Name() + ": discarded before sending: " + BoundOutsideText(BytesToText(stale)).utf8_string());
  // The last whole frame among them is a late answer: it still tells which address holds a device.
  const std::size_t end = stale.rfind('\r');
  if (end == std::string::npos) return;
  // The frame starts after the CR before the last one, or at the beginning: in "AB\rCD\rE" the
  // last CR is at 5, the one before at 2, and "CD\r" is cut out. The test for 0 keeps end - 1 from
  // wrapping.
  const std::size_t before = end == 0 ? std::string::npos : stale.rfind('\r', end - 1);
  const std::size_t start = before == std::string::npos ? 0 : before + 1;
  const std::string frame = stale.substr(start, end + 1 - start);
  NoteLateAnswer(frame);
}

void PortManager::NoteLateAnswer(const std::string& frame) {
  // A frame that is too short or fails its check leaves the earlier note as it was.
  if (frame.size() < 5 || frame.back() != '\r' || !CheckDigitsMatch(frame)) return;
  late.from = ParseHexUnsigned(BytesToText(frame.substr(0, 2)));
  late.answer = frame.substr(0, frame.size() - 3);
}

int PortManager::SendCommand(int port, int address, const std::string& command, std::string& answer, int polls) {
  return SendCommand(port, address, command, answer, polls, polls);
}

int PortManager::SendCommand(int port, int address, const std::string& command, std::string& answer, int polls,
                             int silencePolls) {
  cComPort* com = Find(port);
  if (!com) return kNotOpen;
  // Both are reset before DiscardWaiting, which may fill late for this very exchange. A return
  // with kNotOpen leaves them as they were.
  late = {};
  answeredByAnother = false;
  DiscardWaiting(*com);
  com->Write(BusRequestFrame(address, command));
  NoteFrameWritten(*com);
  // With no polls the call only writes: kOk then says nothing about the device, and answer stays
  // unchanged.
  if (polls == 0) return kOk;
  std::string received;
  cAnswerWait wait(polls, silencePolls);
  while (wait.Next(*com)) {
    const std::string chunk = com->Read();
    bytesHeard += chunk.size();
    received += chunk;
    if (!received.empty()) wait.Heard();
    // The frame is judged only when the last byte read is CR. A fragment keeps the loop waiting
    // and ends as kTimeout if nothing completes it.
    if (received.empty() || received.back() != '\r') continue;
    if (received.size() < 5 || !CheckDigitsMatch(received)) return kBadAnswer;
    if (received.compare(0, 2, TwoHex(address)) != 0) {
      // The numbers are compared as well, since digits that differ as text may still name the same
      // address.
      answeredByAnother = ParseHexUnsigned(BytesToText(received.substr(0, 2))) != address;
      if (answeredByAnother) NoteLateAnswer(received);
      return kBadAnswer;
    }
    answer = received.substr(0, received.size() - 3);
    return kOk;
  }
  return kTimeout;
}

int PortManager::SendAndExpect(int port, int address, const std::string& command, const std::string& expected,
                               int polls) {
  std::string answer;
  const int result = SendCommand(port, address, command, answer, polls);
  if (result != kOk) return result;
  // The whole answer must match: for address 255 and expected "P" that is exactly "ffP".
  return answer == TwoHex(address) + expected ? kOk : kBadAnswer;
}

int PortManager::SendWithRetries(int port, int address, const std::string& command, std::string& answer, int polls,
                                 int tries) {
  if (!Find(port)) return kNotOpen;
  int result = kTimeout;
  // Timeouts and bad answers are both tried again, and at least one attempt is made even for tries
  // of 0. The result is that of the last attempt. With 40 polls of 25 ms and 3 tries a silent
  // device costs about 3 seconds.
  for (int attempt = 0; attempt < std::max(tries, 1); ++attempt) {
    std::string own;
    result = SendCommand(port, address, command, own, polls);
    if (result == kOk) {
      answer = own;
      return kOk;
    }
  }
  // Clearing keeps a caller that reuses its string from reading the answer to an earlier command.
  answer.clear();
  return result;
}

int PortManager::SendWithRetriesAndExpect(int port, int address, const std::string& command,
                                          const std::string& expected, int polls, int tries) {
  std::string answer;
  const int result = SendWithRetries(port, address, command, answer, polls, tries);
  if (result != kOk) return result;
  // Retries cover only the exchange itself; a valid frame with other content is returned as
  // kBadAnswer at once.
  return answer == TwoHex(address) + expected ? kOk : kBadAnswer;
}

int PortManager::QueryVersion(int port, int address, std::string& answer, bool quick) {
  // A silent address costs about 150 ms when quick (3 x 25 ms x 2), otherwise about 375 ms.
  return quick ? QueryVersion(port, address, answer, 3, 2) : QueryVersion(port, address, answer, 5, 3);
}

int PortManager::QueryVersion(int port, int address, std::string& answer, int polls, int tries) {
  int result = SendWithRetries(port, address, "V", answer, polls, tries);
  // An answer of six characters or fewer, address digits included, counts as none. As a failed
  // exchange on an open port clears answer, kBadAnswer comes out as kTimeout too.
  if (answer.size() <= 6) result = kTimeout;
  return result;
}

int PortManager::ChangeAddress(int port, int oldAddress, int newAddress, int polls) {
  cComPort* com = Find(port);
  if (!com) return kNotOpen;
  DiscardWaiting(*com);
  // The request goes to the old address, the confirmation comes from the new one: from 3 to 10 the
  // head is "03!0a", and the reply is "0a", two check digits and CR.
  const std::string head = TwoHex(oldAddress) + "!" + TwoHex(newAddress);
  com->Write(head + TwoHex(Crc8Bytes(head)) + "\r");
  NoteFrameWritten(*com);
  int result = kTimeout;
  std::string received;
  cAnswerWait wait(polls);
  while (wait.Next(*com)) {
    received += com->Read();
    if (received.empty() || received.back() != '\r') continue;
    if (received.size() == 5 && CheckDigitsMatch(received) && received.compare(0, 2, TwoHex(newAddress)) == 0)
      return kOk;
    result = kBadAnswer;
    break;
  }
  std::string answer;
  // If the confirmation is lost or garbled, a version answer from the new address also counts as
  // success. The new address must therefore be free beforehand.
  if (QueryVersion(port, newAddress, answer, true) == kOk) return kOk;
  return result;
}

PortManager& GetPortManager() {
  // Built on the first call, which therefore also opens the ports.
  static PortManager manager;
  return manager;
}

}  // namespace fwupdate
