// The command line as start-up reads it: one row per case, the arguments in, the options, the locals and the
// road out; then the port list and the switches that act while they are read.
#include "app/commandline.h"

#include <gtest/gtest.h>

#include "comm/startupoptions.h"
#include "core/tools/novalue.h"

#include <string>
#include <vector>

namespace commandline_test {

// Feeds argument arrays to ReadCommandLine and compares what comes back, the start-up locals and
// the options, with expected rows; ChooseStartRoad then derives the road from the locals alone.
// Args turns UTF-8 strings into the wxArrayString the reader takes. Further tests turn a port list
// into indices, catch the callbacks that run during reading, and pass in initial values that
// survive a switch without its argument. The last test copies options into the static
// StartupOptions, which outlive it, so it ends by applying default values again.
wxArrayString Args(const std::vector<std::string>& args) {
  wxArrayString out;
  for (const auto& a : args) out.Add(wxString::FromUTF8(a));
  return out;
}

// The values a row expects; everything not named keeps its initial value.
struct Expected {
  // These defaults have to equal the initial values of the reader's locals and options, because a
  // row is compared in every field, also in those it leaves out.
  cStartRoad road = cStartRoad::search;
  bool offline = false;
  bool network = false;
  bool autoDetect = false;
  bool config = false;
  bool maximize = false;
  std::string hostList = {};
  std::string dataFile = {};
  std::string portList = {};
  bool networkMode = false;
  bool quickSearch = false;
  bool showStatusCard = false;
  int baud = 19200;
  int pointLimit = 5000;
  int appMode = 1;
  std::string batch = {};
  bool suppressAutosave = false;
};

struct Case {
  const char* name;
  std::vector<std::string> args;
  Expected want;
};

// Designated initializers must follow the declaration order in Expected, so the place of a new
// field there matters. A switch with an argument swallows whatever comes next: "/NET", "/OFFLINE"
// gives the host list "/OFFLINE" and the network road, with offline still false. With nothing
// behind it, the switch leaves its value alone, so "/NET", "a", "/NET" keeps "a".
const Case kCases[] = {
    {"nothing searches every port", {}, {}},
    {"offline switch", {"/OFFLINE"}, {.road = cStartRoad::offline, .offline = true}},
    {"a data file starts offline",
     {"day1.tov"},
     {.road = cStartRoad::offline, .offline = true, .dataFile = "day1.tov"}},
    {"lower-case switch is a data file",
     {"/offline"},
     {.road = cStartRoad::offline, .offline = true, .dataFile = "/offline"}},
    {"prefix of a switch is a data file", {"/OFF"}, {.road = cStartRoad::offline, .offline = true, .dataFile = "/OFF"}},
    {"switch with an equals sign is a data file",
     {"/BAUD=9600"},
     {.road = cStartRoad::offline, .offline = true, .dataFile = "/BAUD=9600"}},
    {"a batch file does not start offline", {"run.qvb"}, {.batch = "run.qvb"}},
    {"capital QVB is a data file", {"run.QVB"}, {.road = cStartRoad::offline, .offline = true, .dataFile = "run.QVB"}},
    {"the last batch file wins", {"a.qvb", "b.qvb"}, {.batch = "b.qvb"}},
    {"the last data file wins",
     {"a.tov", "b.tov"},
     {.road = cStartRoad::offline, .offline = true, .dataFile = "b.tov"}},
    {"flags",
     {"/QUICKSEARCH", "/SHOWSTATUSCARD", "/CONFIG", "/MAXIMIZE", "/UNLIMITEDSATCHART", "/AUTOSTART"},
     {.config = true,
      .maximize = true,
      .quickSearch = true,
      .showStatusCard = true,
      .pointLimit = 1000000,
      .suppressAutosave = true}},
    {"teaching mode", {"/TEACH"}, {.appMode = 2}},
    {"teaching and offline", {"/TEACH", "/OFFLINE"}, {.road = cStartRoad::offline, .offline = true, .appMode = 2}},
    {"baud", {"/BAUD", "9600"}, {.baud = 9600}},
    {"last baud wins", {"/BAUD", "9600", "/BAUD", "38400"}, {.baud = 38400}},
    {"non-numeric baud", {"/BAUD", "fast"}, {.baud = NO_VALUE}},
    {"baud as last argument", {"/BAUD"}, {}},
    {"port as last argument", {"/PORT"}, {}},
    {"listener as last argument", {"/REMOTELISTENER"}, {}},
    {"port list", {"/PORT", "com3,USB1,NET2,LPT1"}, {.portList = "com3,USB1,NET2,LPT1"}},
    {"net with hosts",
     {"/NET", "10.0.0.5;box2"},
     {.road = cStartRoad::network, .network = true, .hostList = "10.0.0.5;box2", .networkMode = true}},
    {"net as last argument", {"/NET"}, {.road = cStartRoad::network, .network = true, .networkMode = true}},
    {"net as last argument keeps the earlier list",
     {"/NET", "a", "/NET"},
     {.road = cStartRoad::network, .network = true, .hostList = "a", .networkMode = true}},
    {"net takes the next switch as its list",
     {"/NET", "/OFFLINE"},
     {.road = cStartRoad::network, .network = true, .hostList = "/OFFLINE", .networkMode = true}},
    {"netask", {"/NETASK"}, {.road = cStartRoad::network, .network = true, .networkMode = true}},
    {"netauto after net",
     {"/NET", "a;b", "/NETAUTO"},
     {.road = cStartRoad::network, .network = true, .autoDetect = true, .hostList = "a;b", .networkMode = true}},
    {"offline wins over the network",
     {"/NETASK", "/OFFLINE"},
     {.road = cStartRoad::offline, .offline = true, .network = true, .networkMode = true}},
    {"listener takes its account", {"/REMOTELISTENER", "/OFFLINE"}, {}},
};

TEST(CommandLine, TableOfCases) {
  for (const Case& c : kCases) {
    // Puts the row's name on its failures; as the checks are EXPECT, a mismatch does not stop the
    // later fields and rows.
    SCOPED_TRACE(c.name);
    // No actions are passed, so the /REMOTELISTENER rows only check that the account is consumed
    // and that a missing one changes nothing.
    const cCommandLine line = ReadCommandLine(Args(c.args));
    const Expected& w = c.want;
    const cStartupLocals& l = line.locals;
    const cStartupValues& o = line.options;
    EXPECT_EQ(ChooseStartRoad(l), w.road);
    EXPECT_EQ(l.offline, w.offline);
    EXPECT_EQ(l.network, w.network);
    EXPECT_EQ(l.autoDetect, w.autoDetect);
    EXPECT_EQ(l.config, w.config);
    EXPECT_EQ(l.maximize, w.maximize);
    EXPECT_EQ(l.hostList.utf8_string(), w.hostList);
    EXPECT_EQ(l.dataFile.utf8_string(), w.dataFile);
    EXPECT_EQ(l.portList.utf8_string(), w.portList);
    // Separate from the local network flag: /NET sets both, and a later /OFFLINE clears neither.
    EXPECT_EQ(o.networkMode, w.networkMode);
    EXPECT_EQ(o.quickSearch, w.quickSearch);
    EXPECT_EQ(o.showStatusCard, w.showStatusCard);
    // Text that is no number does not fall back to 19200: "fast" must give NO_VALUE.
    EXPECT_EQ(o.defaultBaudRate, w.baud);
    EXPECT_EQ(o.satChartPointLimit, w.pointLimit);
    EXPECT_EQ(o.appMode, w.appMode);
    EXPECT_EQ(o.autostartBatchFile.utf8_string(), w.batch);
    EXPECT_EQ(o.suppressAutosavePrompt, w.suppressAutosave);
  }
}

TEST(CommandLine, PortListGivesIndices) {
  struct Row {
    const char* list;
    std::vector<int> ports;
  };
  // COM counts from 0, USB from 200 and NET from 300, in either case of letters: com3 is 2, USB1
  // is 200, NET2 is 301. An unknown kind such as LPT1 is left out, while COMx, a known kind
  // without a number, gives -1.
  const Row rows[] = {
      {"", {}},     {"com3,USB1,NET2,LPT1", {2, 200, 301}}, {"COM1,COM1", {0, 0}}, {"net1", {300}}, {"COMx", {-1}},
      {"LPT1", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.list);
    const wxArrayInt got = PortIndicesFromList(r.list);
    // Order and duplicates count in this comparison, so COM1,COM1 must give 0 twice.
    EXPECT_EQ(std::vector<int>(got.begin(), got.end()), r.ports);
  }
}

TEST(CommandLine, SwitchesThatActWhileRead) {
  int logs = 0;
  std::vector<std::string> accounts;
  cStartupActions actions;
  actions.startDeviceLog = [&] {
    ++logs;
  };
  actions.startRemoteListener = [&](const wxString& a) {
    accounts.push_back(a.utf8_string());
  };
  // The second /REMOTELISTENER is the last argument and has no account, so its callback must not
  // run and one entry remains.
  ReadCommandLine(Args({"/USERLOG", "/REMOTELISTENER", "lab-7", "/REMOTELISTENER"}), actions);
  EXPECT_EQ(logs, 1);
  EXPECT_EQ(accounts, std::vector<std::string>{"lab-7"});
}

TEST(CommandLine, LastArgumentKeepsTheInitialValue) {
  cStartupValues initial;
  // Differs from the built-in 19200, so the check can tell the passed value from the default.
  initial.defaultBaudRate = 115200;
  EXPECT_EQ(ReadCommandLine(Args({"/BAUD"}), {}, initial).options.defaultBaudRate, 115200);
}

TEST(CommandLine, ValuesReachTheProcessOptions) {
  // x.qvb stands right behind /NETASK and must still come out as the batch file, which shows that
  // /NETASK takes no argument.
  const cCommandLine line = ReadCommandLine(Args({"/TEACH", "/NETASK", "x.qvb", "/BAUD", "9600"}));
  ApplyStartupValues(line.options);
  EXPECT_EQ(StartupOptions::appMode, 2);
  EXPECT_TRUE(StartupOptions::networkMode);
  EXPECT_EQ(StartupOptions::autostartBatchFile, "x.qvb");
  EXPECT_EQ(StartupOptions::defaultBaudRate, 9600);
  // Applying defaults must overwrite what was set before, taking the mode from 2 to 1 and the baud
  // rate from 9600 to 19200.
  ApplyStartupValues({});
  EXPECT_EQ(StartupOptions::appMode, 1);
  EXPECT_EQ(StartupOptions::defaultBaudRate, 19200);
}

}  // namespace commandline_test
