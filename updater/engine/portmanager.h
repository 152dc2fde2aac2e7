// The update program's one owner of its open ports, and the performer of every exchange with a device:
// frames a command with address and CRC-8, writes it, polls for the answer every 25 ms and judges its frame.
#pragma once
#include "comm/ports/comport.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fwupdate {

// Result codes of an exchange.
enum ExchangeResult { kOk = 0, kTimeout = 1, kBadAnswer = 2, kNotOpen = 3 };

// 0: one instrument on its own adapter, 1: bus interface, 2: nothing of the family.
int InterfaceKindFromDescription(const std::string& description);
// 0: the port is not kept.
int BaudRateFromDescription(const std::string& description);
bool IsKnownInterface(const std::string& description);

// The request frame: address as two lower-case hex digits, command, CRC-8 over both, CR.
std::string BusRequestFrame(int address, const std::string& command);

class PortManager {
 public:
  static constexpr int pollMs = 25;

  PortManager();
  ~PortManager();
  PortManager(const PortManager&) = delete;
  PortManager& operator=(const PortManager&) = delete;

  void OpenAll();
  void CloseAll();
  void ClosePort(int port);
  void Rescan();
  std::vector<int> ListPorts() const;
  std::vector<int> ListUsbPorts() const;
  std::vector<int> ListComPorts() const;

  // "COMn" or "USB"; empty for a port not in the table.
  std::string PortName(int port) const;
  bool IsUsb(int port) const;
  std::string GetDescription(int port) const;
  void SetBaudRate(int port, int baud);

  // The answer is the frame without check digits and CR, still beginning with the address digits.
  int SendCommand(int port, int address, const std::string& command, std::string& answer, int polls);
  // The same, with a wait that gives up after silencePolls when not a byte of an answer has come by then.
  int SendCommand(int port, int address, const std::string& command, std::string& answer, int polls, int silencePolls);
  int SendAndExpect(int port, int address, const std::string& command, const std::string& expected, int polls);
  int SendWithRetries(int port, int address, const std::string& command, std::string& answer, int polls, int tries);
  int SendWithRetriesAndExpect(int port, int address, const std::string& command, const std::string& expected,
                               int polls, int tries);
  // Quick: 3 polls and 2 tries (a bus scan); otherwise 5 polls and 3 tries.
  int QueryVersion(int port, int address, std::string& answer, bool quick);
  int QueryVersion(int port, int address, std::string& answer, int polls, int tries);
  // Every byte read from any port so far, frames that failed their check included: an exchange that moved it
  // heard something at its address.
  std::size_t BytesHeard() const { return bytesHeard; }
  // A whole frame that passed its check and came late to the last exchange: waiting at the port before its
  // request went out, or answering it from another address. It tells that its address holds a device, and says
  // nothing of the address asked.
  struct cLateAnswer {
    int from = -1;       // its address digits as a number; -1 for none
    std::string answer;  // the frame without its check digits and CR
  };
  const cLateAnswer& LateAnswer() const { return late; }
  // The last exchange's answer was a frame of another address.
  bool AnsweredByAnother() const { return answeredByAnother; }
  int ChangeAddress(int port, int oldAddress, int newAddress, int polls);

 private:
  cComPort* Find(int port) const;
  // Reads and drops what waits at the port, so that a late answer to an earlier exchange is not judged as
  // the answer to the next.
  void DiscardWaiting(cComPort& com);
  void NoteLateAnswer(const std::string& frame);

  std::map<int, std::unique_ptr<cComPort>> ports;
  std::size_t bytesHeard = 0;
  cLateAnswer late;
  bool answeredByAnother = false;
};

PortManager& GetPortManager();

}  // namespace fwupdate
