// Probes one port for instruments during the device search and reports their id texts to the search.
#pragma once
#include "comm/comeventreceiver.h"

#include <wx/arrstr.h>

class cTovSearch;

class cTovSearchAgent : public cComEventReceiver {
 public:
  enum : int { statusRunning = 0, statusExcluded = 2 };

  // Starts the probe that suits the port, or marks the port excluded and sends nothing.
  cTovSearchAgent(cTovSearch* search, int port, wxArrayString usbFilter);
  ~cTovSearchAgent() override;

  // The state machine: each outcome sends the next probe or ends the agent.
  void OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer, std::int64_t sendTime,
                   int portIndex) override;

  int Port() const { return port; }
  int Status() const { return status; }
  int ScanState() const { return scanState; }

 private:
  void StartUsb(const wxArrayString& usbFilter);
  void StartClassicScan();
  void StartBusScan();
  void StartSingleDevicePoll();
  void SendVersionProbe();
  void SendLookFor(int address, bool twoAttempts);
  void OnSingleDeviceAnswer(bool ok, int polled, const wxString& answer);
  void OnBusScanAnswer(bool ok, int polled, const wxString& answer);
  void OnClassicAnswer(bool ok, const wxString& answer);
  void OnLoggerListAnswer(bool ok, const wxString& answer);
  void Report(const wxString& text);
  // Hands the ids to the search and deletes the agent: nothing may touch it afterwards.
  void Finish();

  int port;
  cTovSearch* search;  // not owned
  int status = statusRunning;
  int scanState = 0;       // the running probe: a searchProbe* value
  int step = 0;            // progress within the probe
  wxArrayString foundIds;  // the id texts recognised so far, in order
};
