// The program's command line: the switches, the start-up options they set, the locals that choose the start-up
// road, and the port list turned into port indices.
#pragma once
#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/string.h>

#include <functional>

// The start-up options as the command line leaves them; initialised with their values before it is read.
struct cStartupValues {
  bool quickSearch = false;
  int defaultBaudRate = 19200;
  int satChartPointLimit = 5000;
  bool showStatusCard = false;
  bool networkMode = false;
  int appMode = 1;
  wxString autostartBatchFile;
  bool suppressAutosavePrompt = false;
};

// What only start-up needs of the command line.
struct cStartupLocals {
  bool offline = false;     // "/OFFLINE" or a data file
  bool network = false;     // network hosts are to be registered
  bool autoDetect = false;  // "/NETAUTO"
  bool config = false;      // "/CONFIG": the channel configuration dialog even without a conflict
  bool maximize = false;    // "/MAXIMIZE"
  wxString hostList;        // "/NET"'s value
  wxString dataFile;
  wxString portList;  // "/PORT"'s value
};

// The switches that act while they are read.
struct cStartupActions {
  std::function<void()> startDeviceLog;                      // "/USERLOG"
  std::function<void(const wxString&)> startRemoteListener;  // "/REMOTELISTENER" and its account
};

struct cCommandLine {
  cStartupValues options;
  cStartupLocals locals;
};

enum class cStartRoad { offline, network, search };

// Reads the arguments after the program name, left to right; every switch is matched against the whole argument.
cCommandLine ReadCommandLine(const wxArrayString& args, const cStartupActions& actions = {},
                             const cStartupValues& initial = {});
// Offline wins over the network; the network hosts come before the search.
cStartRoad ChooseStartRoad(const cStartupLocals& locals);
// "COM3,USB1,NET2": the port indices in entry order, repeats kept; entries of another kind are skipped, and an
// entry whose number is not a number gives -1, which no port has.
wxArrayInt PortIndicesFromList(const wxString& list);
// Copies the values into the process-wide start-up options.
void ApplyStartupValues(const cStartupValues& values);
