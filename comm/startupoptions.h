// The start-up values that the command line sets and the device search, the windows and the autosave read.
#pragma once
#include <wx/string.h>

namespace StartupOptions {

inline bool quickSearch = false;             // "/QUICKSEARCH": serial and network ports get the single-device poll
inline int defaultBaudRate = 19200;          // "/BAUD": the rate of every port the bus scan probes
inline int satChartPointLimit = 5000;        // "/UNLIMITEDSATCHART": 1000000
inline bool showStatusCard = false;          // "/SHOWSTATUSCARD"
inline bool networkMode = false;             // "/NET", "/NETASK", "/NETAUTO": the search covers the network boxes
inline int appMode = 1;                      // 1 normal, 2 teaching ("/TEACH")
inline wxString autostartBatchFile;          // a ".qvb" file argument, started once the search has completed
inline bool suppressAutosavePrompt = false;  // "/AUTOSTART": a crash's autosave file is not offered
inline bool otherInstanceRunning = false;    // this user runs the program already: no autosave here

}  // namespace StartupOptions
