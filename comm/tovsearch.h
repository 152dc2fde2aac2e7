// The device search: one agent per open port, all at once; when the last has reported, the found devices are
// checked for address conflicts, configured, moved where the user asked and handed to the device collection.
#pragma once
#include "comm/founddevice.h"

#include <wx/arrstr.h>
#include <wx/dynarray.h>

#include <memory>
#include <vector>

class cDeviceCollection;
class cTovSearchAgent;
class cTovSearchInfoReceiver;

class cTovSearch {
 public:
  // The normal edition: the ports named by the filter (all when it is empty); configMode runs the
  // configuration step even without a conflict. Starts at once; a "FAILED" may be reported before it returns.
  cTovSearch(cDeviceCollection* devices, cTovSearchInfoReceiver* receiver, const wxArrayInt& portFilter,
             bool configMode);
  // The teaching edition: only USB adapters with one of these descriptions are searched.
  cTovSearch(cDeviceCollection* devices, cTovSearchInfoReceiver* receiver, const wxArrayString& usbFilter);
  // Aborts a running search: its agents and their queued jobs go, and every port is closed.
  ~cTovSearch();
  cTovSearch(const cTovSearch&) = delete;
  cTovSearch& operator=(const cTovSearch&) = delete;

  // Called once by each agent when it is done; the agent deletes itself after the call. The search may start
  // new agents, queue jobs, close ports and delete itself in here.
  void AgentFinished(cTovSearchAgent* agent, const wxArrayString& ids, int port);

  cTovSearchInfoReceiver* Receiver() const { return receiver; }
  std::size_t RunningAgents() const { return agents.size(); }

 private:
  class AddressChangeReceiver;

  void Start();
  void CreateAgents();
  // Asks whether to search again until agents run (true) or the requester gives up (false).
  bool RetryUntilRunning();
  void Configure();
  // The first bus address that two records to be handed over would end at, or -1.
  int DuplicateFinalAddress() const;
  void QueueAddressChanges();
  void OnAddressChangeAnswer(int status, int record);
  // Creates the devices, reports the result word and deletes the search.
  void HandOver();
  void Report(const wxString& text);
  // Deletes the search after a result word, leaving the ports as they are.
  void End();

  cTovSearchInfoReceiver* receiver;      // not owned
  cDeviceCollection* devices;            // not owned
  wxArrayInt scanPorts;                  // ports whose agent has not reported yet
  wxArrayInt foundPorts;                 // the port of each found id text
  wxArrayString foundIds;                // in the order the agents reported them
  std::vector<cTovSearchAgent*> agents;  // owned
  wxArrayString usbFilter;
  wxArrayInt portFilter;
  bool configMode = false;

  std::vector<cFoundDevice> records;  // one per found id text, built when the last agent has reported
  std::vector<int> changeStatus;      // per record: 0 no change or still waiting, else the change's outcome
  int changesOpen = 0;
  std::unique_ptr<AddressChangeReceiver> changeReceiver;
  bool ended = false;
};
