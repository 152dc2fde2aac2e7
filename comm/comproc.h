// The port scheduler: owns every open port and runs all device traffic on the global timer's fast tick.
#pragma once
#include "comm/comjob.h"
#include "comm/intellicomport.h"
#include "core/globaltimer.h"

#include <wx/dynarray.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cComEventReceiver;

class cComProc : public cGlobalTimer {
 public:
  static constexpr int portCount = cComPort::portCount;

  // Links into the timer's client list, opens every free port and switches its tick on. The first one made
  // becomes the process-wide scheduler.
  cComProc();
  ~cComProc() override;

  // The process-wide scheduler, or null while there is none (GetComProc creates it).
  static cComProc* Instance();

  // Tries every index 0-399 without an open port again, in ascending order.
  void OpenFreePorts();
  // The port stops at once and is deleted with its jobs, without outcome, at the end of the fast tick.
  void ClosePort(int index);
  void CloseAll();
  // Queues with de-duplication, leaving the job's receiver as it is, and wakes a resting timer; without an
  // open port the job is destroyed.
  void QueueJob(int index, std::unique_ptr<cComJob> job);
  void SetBaudRate(int index, std::uint32_t baud);
  bool IsUsb(int index) const;
  std::string Description(int index) const;
  std::string PortName(int index) const;
  // The open port indexes in the order they were opened.
  const wxArrayInt& OpenPorts() const { return openPorts; }
  // Retries every failing job without end; nothing switches it back.
  void DisableCommunicationTimeout() { communicationTimeoutDisabled = true; }
  bool CommunicationTimeoutDisabled() const { return communicationTimeoutDisabled; }
  void RemoveReceiver(const cComEventReceiver* receiver);
  // The open port at the index, null for none.
  cIntelliComPort* Port(int index) const;

  void OnFastTick() override;
  // While every port is idle, with nothing queued or left to write, its tick only drops stray input, which
  // the next job's start drops as well: the timer may rest then.
  bool WantsFastTicks() const override;
  wxString GetTimerName() const override;

 private:
  std::array<std::unique_ptr<cIntelliComPort>, portCount> ports;
  wxArrayInt openPorts;
  std::vector<std::unique_ptr<cIntelliComPort>> retiredPorts;
  bool communicationTimeoutDisabled = false;
};

// The process-wide scheduler, created with every port opened on the first call.
cComProc& GetComProc();
// Ends the process-wide scheduler made by GetComProc, closing its ports; the application calls it at exit.
void DestroyComProc();
