/*
 * Turns the argument list into start-up settings. ReadCommandLine fills one struct with
 * process-wide options and with locals that only start-up needs. From those locals ChooseStartRoad
 * picks the road, and PortIndicesFromList turns a port list such as the one kept after "/PORT"
 * into indices. Reading writes no StartupOptions value: apart from the two action hooks, which run
 * during the loop, the options take effect only once ApplyStartupValues copies them.
 */
#include "app/commandline.h"

#include "comm/startupoptions.h"
#include "core/tools/decimaltext.h"
#include "core/tools/novalue.h"

#include <wx/tokenzr.h>

namespace {

// A port entry's prefix and what its number is shifted by to give the port index.
struct cPortPrefix {
  const char* prefix;
  // Added to the typed number: COM3 gives 2, USB1 gives 200, NET2 gives 301.
  int offset;
};
// Each prefix must keep three letters, because PortIndicesFromList cuts the number off with
// Mid(3).
constexpr cPortPrefix kPortPrefixes[] = {
    {"COM", -1},
    {"USB", 199},
    {"NET", 299},
};

}  // namespace

cCommandLine ReadCommandLine(const wxArrayString& args, const cStartupActions& actions, const cStartupValues& initial) {
  cCommandLine line;
  line.options = initial;
  cStartupValues& o = line.options;
  cStartupLocals& l = line.locals;
  const std::size_t count = args.size();
  for (std::size_t i = 0; i < count; ++i) {
    const wxString& a = args[i];
    // False for the last argument, so a value switch at the end changes nothing. Otherwise the
    // next argument is taken whatever it looks like: "/PORT /TEACH" makes "/TEACH" the port list
    // and does not set the mode.
    const bool hasValue = i + 1 < count;
    if (a == "/OFFLINE") {
      l.offline = true;
    } else if (a == "/QUICKSEARCH") {
      o.quickSearch = true;
    } else if (a == "/SHOWSTATUSCARD") {
      o.showStatusCard = true;
    } else if (a == "/CONFIG") {
      l.config = true;
    } else if (a == "/NET") {
      o.networkMode = true;
      l.network = true;
      if (hasValue) l.hostList = args[++i];
    } else if (a == "/UNLIMITEDSATCHART") {
      o.satChartPointLimit = 1000000;
    } else if (a == "/BAUD") {
      if (hasValue) o.defaultBaudRate = ParseIntOrNone(args[++i], false);
    } else if (a == "/NETASK") {
      o.networkMode = true;
      l.network = true;
    } else if (a == "/NETAUTO") {
      o.networkMode = true;
      l.network = true;
      l.autoDetect = true;
    } else if (a == "/TEACH") {
      o.appMode = 2;
    } else if (a == "/PORT") {
      if (hasValue) l.portList = args[++i];
    } else if (a == "/USERLOG") {
      if (actions.startDeviceLog) actions.startDeviceLog();
    } else if (a == "/MAXIMIZE") {
      l.maximize = true;
    } else if (a == "/REMOTELISTENER") {
      if (hasValue) {
        const wxString& account = args[++i];
        if (actions.startRemoteListener) actions.startRemoteListener(account);
      }
    } else if (a == "/AUTOSTART") {
      o.suppressAutosavePrompt = true;
    } else if (a.length() >= 4 && a.Right(4) == ".qvb") {
      // The ending is compared with its case. Unlike a data file, a batch file does not make the
      // start offline.
      o.autostartBatchFile = a;
    } else {
      l.dataFile = a;
      l.offline = true;
    }
  }
  return line;
}

cStartRoad ChooseStartRoad(const cStartupLocals& locals) {
  if (locals.offline) return cStartRoad::offline;
  return locals.network ? cStartRoad::network : cStartRoad::search;
}

wxArrayInt PortIndicesFromList(const wxString& list) {
  wxArrayInt ports;
  if (list.empty()) return ports;
  // The '\0' switches off wxSplit's escape character, so a backslash in the list is plain text.
  for (const wxString& entry : wxSplit(list, ',', '\0')) {
    const wxString upper = entry.Upper();
    for (const cPortPrefix& kind : kPortPrefixes) {
      if (!upper.StartsWith(kind.prefix)) continue;
      const int32_t number = ParseIntOrNone(entry.Mid(3), false);
      ports.Add(number == NO_VALUE ? -1 : number + kind.offset);
      break;
    }
  }
  return ports;
}

// Writes each option, set on the command line or not, so values that should survive must have been
// passed to ReadCommandLine as initial.
void ApplyStartupValues(const cStartupValues& values) {
  StartupOptions::quickSearch = values.quickSearch;
  StartupOptions::defaultBaudRate = values.defaultBaudRate;
  StartupOptions::satChartPointLimit = values.satChartPointLimit;
  StartupOptions::showStatusCard = values.showStatusCard;
  StartupOptions::networkMode = values.networkMode;
  StartupOptions::appMode = values.appMode;
  StartupOptions::autostartBatchFile = values.autostartBatchFile;
  StartupOptions::suppressAutosavePrompt = values.suppressAutosavePrompt;
}
