// The whole device search against the simulator: several ptys, a port on 127.0.0.1 and the FTDI stand-in
// library with its descriptions, driven by hand-made ticks kept in step with the simulators. One row per
// case: the status texts and result word, the polls, the devices created in order and the ports left open.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>

#include "comm/comproc.h"
#include "comm/ports/networkporttable.h"
#include "comm/ports/serialnodes.h"
#include "comm/searchagent.h"
#include "comm/startupoptions.h"
#include "comm/tovsearch.h"
#include "core/devicetypes.h"
#include "support/testsupport.h"
#include "tests/comm/searchfakes.h"
#include "tests/comm/searchsimports.h"

namespace tovsearch_sim_test {

// Used as the real port index, so it must lie from firstUsb up to but not including firstNetwork;
// the transport factory picks the FTDI port by that range.
constexpr int kUsb = 200;
constexpr int kNet = 300;  // stands for the row's network entry, whatever its index in the process's table

// Builds the simulator's JSON for one bus device. The faults go unquoted into an array, so they
// must be complete JSON objects separated by commas, or nothing.
std::string Bus(int address, const std::string& faults = "", const std::string& code = "0b") {
  return R"({"name": "bus)" + std::to_string(address) + R"(", "model": "bus_device", "address": )" +
         std::to_string(address) + R"(, "code": ")" + code + R"(", "firmware": "23", "faults": [)" + faults + "]}";
}

// A device at address 0 with fixed answers: its version to "V" and its list to "D". The list is
// made of groups of six characters that start with a two-digit address, so "05a1b207c3d4" stands
// for devices at 5 and 7.
std::string Logger(const std::string& list, const std::string& faults = "") {
  return R"({"name": "logger", "kind": "bus", "address": 0, "answers": {"V": "V8810", "D": "D)" + list +
         R"("}, "faults": [)" + faults + "]}";
}

// The ending is escaped twice: C++ leaves a backslash and a letter, which the JSON reader turns
// into CR or LF. Rows that must fail at both probe rates pass 0 as the rate.
std::string Classic(const std::string& version, int rate, const std::string& ending = "\\r\\n") {
  return R"({"name": "classic", "model": "classic_device", "version": ")" + version + R"(", "rate": )" +
         std::to_string(rate) + R"(, "ending": ")" + ending + R"("})";
}

// Joins items that are already JSON, without quoting them. No items give "[]", which is how a port
// with nothing attached is described.
std::string JsonList(const std::vector<std::string>& items) {
  std::string all;
  for (const auto& i : items) all += (all.empty() ? "" : ",\n") + i;
  return "[" + all + "]";
}

// One port of a row and what hangs on it. An empty instrument list still makes a port that opens
// but never answers.
struct PortPlan {
  int index;  // 0-199 serial, kUsb, or kNet
  std::vector<std::string> instruments;
  std::string usbDescription = {};  // for kUsb
};

// Just the port and the address of a creation; type and firmware are not compared here.
struct Created {
  int port;
  int address;
  bool operator==(const Created&) const = default;
};

// One case with its set-up and its expected results. The rows use designated initializers, which
// must keep the order of the members, so a new member needs a default and its place in that order.
struct Scenario {
  const char* name;
  std::vector<PortPlan> ports;
  std::vector<std::string> texts;  // every status text and result word, in order
  std::vector<Created> created;
  std::vector<int> openAfter;
  // A port given with an empty list asserts that no address was polled on it, while a port left
  // out is not checked.
  std::map<int, std::vector<int>> polls = {};  // port -> addresses polled with "V"; only the ports given
  std::vector<std::string> out = {};           // lines expected on the standard output
  std::vector<int> portFilter = {};
  // When this is not empty, the search is built with the constructor for USB descriptions, and
  // portFilter and configMode are not passed on.
  std::vector<std::string> usbFilter = {};
  bool configMode = false;
  bool quick = false;
  std::deque<bool> failedAnswers = {};
  // Changes the found records in place, as the user would; the second argument is the number of
  // the call, counted from 1.
  std::function<void(std::vector<cFoundDevice>&, int)> configure = {};
  std::function<bool(const cFoundDevice&)> accept = {};
  int configureCalls = -1;  // -1: not checked
};

// Both ends are included; a start above the end gives an empty list.
std::vector<int> Range(int from, int to) {
  std::vector<int> r;
  for (int a = from; a <= to; ++a) r.push_back(a);
  return r;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

const char kClassic1[] = "Scanning for classic devices on COM1";
const char kBus1[] = "Scanning for bus devices on COM1";
// Put into a device's faults, this leaves every request to it unanswered, so the port is there but
// the search finds nothing on it.
const char kSilence[] = R"({"kind": "silence", "match": "*"})";

// Marks the first record at that address which has no move yet and leaves its found address as it
// is. Records already marked are skipped, so two calls can move two devices found at the same
// address. Without a match nothing changes.
void MoveTo(std::vector<cFoundDevice>& records, int address, int to) {
  for (auto& r : records) {
    if (r.id.address == address && !r.changeAddress) {
      r.changeAddress = true;
      r.newAddress = to;
      return;
    }
  }
}

std::vector<Scenario> Scenarios() {
  // The expected polls for devices at 3 and 7: first 0 and the broadcast address 255, then upwards
  // to 38, which is 31 silent addresses past the device at 7, and 0 once more to close.
  const std::vector<int> scan3and7 = Join({{0, 255}, Range(1, 38), {0}});
  return {
      {.name = "port filter {2} with COM1 and COM3 open: only COM3 is searched",
       .ports = {{0, {Bus(3)}}, {2, {Classic("M2.05", 9600)}}},
       .texts = {"Scanning for classic devices on COM3", "COMPLETED"},
       .created = {{2, 1}},
       .openAfter = {2},
       .portFilter = {2}},
      {.name = "a port filter naming no open port fails at once; search again probes every open port",
       .ports = {{0, {Bus(3)}}, {1, {}}},
       .texts = {"FAILED", kClassic1, "Scanning for classic devices on COM2", kBus1, "Scanning for bus devices on COM2",
                 "COMPLETED"},
       .created = {{0, 3}},
       .openAfter = {0},
       .portFilter = {7},
       .failedAnswers = {true}},
      {.name = "two devices at 5 on two ports: configured without config mode, the second moved to 6",
       .ports = {{0, {Bus(5)}}, {1, {Bus(5)}}},
       .texts = {kClassic1, "Scanning for classic devices on COM2", kBus1, "Scanning for bus devices on COM2",
                 "Changing bus address 5 to 6 \u2026", "COMPLETED"},
       .created = {{0, 5}, {1, 6}},
       .openAfter = {0, 1},
       .configure = [](auto& r, int) { r[1].changeAddress = true, r[1].newAddress = 6; },
       .configureCalls = 1},
      {.name = "a move that the device never acknowledges: not created where another device is",
       .ports = {{0, {Bus(5)}}, {1, {Bus(5, R"({"kind": "silence", "match": "!"})")}}},
       .texts = {kClassic1, "Scanning for classic devices on COM2", kBus1, "Scanning for bus devices on COM2",
                 "Changing bus address 5 to 6 \u2026", "Changing bus address 5 to 6 failed", "COMPLETED"},
       .created = {{0, 5}},
       .openAfter = {0, 1},
       .configure =
           [](auto& r, int) {
             // The second record is the device on COM2, whose "!" requests go unanswered. It
             // therefore stays at 5, where the COM1 device already is, and is left out of the
             // creations.
             r[1].changeAddress = true, r[1].newAddress = 6;
           }},
      {.name = "choices that still put two devices at one address are asked for again",
       .ports = {{0, {Bus(5)}}, {1, {Bus(5)}}},
       .texts = {kClassic1, "Scanning for classic devices on COM2", kBus1, "Scanning for bus devices on COM2",
                 "Bus address 5 is given to more than one device", "Changing bus address 5 to 9 \u2026", "COMPLETED"},
       .created = {{0, 5}, {1, 9}},
       .openAfter = {0, 1},
       .configure =
           [](auto& r, int call) {
             // The first call changes nothing, so both records still say 5 and the search has to
             // ask again. Only the second call resolves the clash.
             if (call == 2) r[1].changeAddress = true, r[1].newAddress = 9;
           },
       .configureCalls = 2},
      {.name = "config mode with a single device on the network port",
       .ports = {{kNet, {Bus(4)}}},
       .texts = {"Scanning for bus devices on NET", "COMPLETED"},
       .created = {{kNet, 4}},
       .openAfter = {kNet},
       .out = {"Finished tov search, config mode: 1"},
       .configMode = true,
       .configureCalls = 1},
      {.name = "3 stays, 5 moves to 2: the move goes out first, creation in the order 2, 3",
       .ports = {{kNet, {Bus(3), Bus(5)}}},
       .texts = {"Scanning for bus devices on NET", "Changing bus address 5 to 2 \u2026", "COMPLETED"},
       .created = {{kNet, 2}, {kNet, 3}},
       .openAfter = {kNet},
       .out = {"Finished tov search, config mode: 1"},
       .configMode = true,
       .configure =
           [](auto& r, int) {
             // Looked up by address and not by position, so the row does not depend on the order
             // of the records.
             MoveTo(r, 5, 2);
           }},
      {.name = "every record ignored: FORCEOFFLINE and every port closed",
       .ports = {{kNet, {Bus(3)}}, {1, {}}},
       .texts = {"Scanning for classic devices on COM2", "Scanning for bus devices on NET",
                 "Scanning for bus devices on COM2", "FORCEOFFLINE"},
       .created = {},
       .openAfter = {},
       .configMode = true,
       .configure =
           [](auto& r, int) {
             // With nothing left to create, both ports must be closed, the one with a device on it
             // included.
             for (auto& x : r) x.ignore = true;
           }},
      {.name = "the factory builds nothing: FORCEOFFLINE, not COMPLETED",
       .ports = {{kNet, {Bus(3), Bus(7)}}},
       .texts = {"Scanning for bus devices on NET", "FORCEOFFLINE"},
       .created = {{kNet, 3}, {kNet, 7}},
       .openAfter = {},
       .accept =
           [](const cFoundDevice&) {
             // The fake collection records a device before it asks this function, so both devices
             // appear under created although neither is built.
             return false;
           }},
      {.name = "the factory builds one of two: COMPLETED, both asked for",
       .ports = {{kNet, {Bus(3), Bus(7)}}},
       .texts = {"Scanning for bus devices on NET", "COMPLETED"},
       .created = {{kNet, 3}, {kNet, 7}},
       .openAfter = {kNet},
       .accept =
           [](const cFoundDevice& d) {
             // One device built is enough for COMPLETED and for keeping the port open; the refused
             // one at 3 is still listed as asked for.
             return d.id.address == 7;
           }},
      {.name = "a move never acknowledged leaves a lone device at its old address",
       .ports = {{kNet, {Bus(5, R"({"kind": "silence", "match": "!"})")}}},
       .texts = {"Scanning for bus devices on NET", "Changing bus address 5 to 6 \u2026",
                 "Changing bus address 5 to 6 failed", "COMPLETED"},
       .created = {{kNet, 5}},
       .openAfter = {kNet},
       .configMode = true,
       .configure =
           [](auto& r, int) {
             // No other device holds 5 here, so after the failed move the device can be created
             // where it was found.
             MoveTo(r, 5, 6);
           }},
      {.name = "devices only on COM1: COM2 and the USB port are closed",
       .ports = {{0, {Bus(3)}}, {1, {}}, {kUsb, {}, "Quenn-TOV"}},
       .texts = {kClassic1, "Scanning for classic devices on COM2", "Quenn-TOV found, loading device information",
                 kBus1, "Scanning for bus devices on COM2", "COMPLETED"},
       .created = {{0, 3}},
       .openAfter = {0},
       .polls = {{kUsb, Join({{255}, Range(1, 64), {255}, Range(1, 64)})}},
       .out = {"USB descriptor: Quenn-TOV", "Finished tov search, config mode: 0"}},
      {.name = "teaching edition: BRAMEL-TOV is excluded, the filter compares exactly",
       .ports = {{kUsb, {Bus(3)}, "BRAMEL-TOV"}},
       .texts = {"FAILED"},
       .created = {},
       .openAfter = {},
       .polls = {{kUsb, {}}},
       .usbFilter = {"Bramel-TOV/II", "Bramel-TOV/III", "Bramel-TOV", "Tarvik-TOV"}},
      {.name = "teaching edition: Bramel-TOV is searched with the single-device poll",
       .ports = {{kUsb, {Bus(3)}, "Bramel-TOV"}},
       .texts = {"USB Bramel-TOV found", "Device information complete", "COMPLETED"},
       .created = {{kUsb, 3}},
       .openAfter = {kUsb},
       .polls = {{kUsb, Join({{255}, Range(1, 3)})}},
       .out = {"USB descriptor: Bramel-TOV"},
       .usbFilter = {"Bramel-TOV/II", "Bramel-TOV/III", "Bramel-TOV", "Tarvik-TOV"}},
      {.name = "Vell-TOV/II: shown as VELL-TOV-II, the broadcast poll follows",
       .ports = {{kUsb, {Bus(2)}, "Vell-TOV/II"}},
       .texts = {"VELL-TOV-II found, loading device information", "Device information complete", "COMPLETED"},
       .created = {{kUsb, 2}},
       .openAfter = {kUsb},
       .polls = {{kUsb, {255, 1, 2}}}},
      {.name = "a description in no row: excluded, no job, no status text",
       .ports = {{kUsb, {Bus(2)}, "Some-Other-Adapter"}},
       .texts = {"FAILED"},
       .created = {},
       .openAfter = {},
       .polls = {{kUsb, {}}},
       .out = {"USB descriptor: Some-Other-Adapter"}},
      {.name = "an unreadable description is the empty one: excluded",
       .ports = {{kUsb, {Bus(2)}, ""}},
       .texts = {"FAILED"},
       .created = {},
       .openAfter = {},
       .out = {"USB descriptor: "}},
      {.name = "Sarn-Interface: the bus scan",
       .ports = {{kUsb, {Bus(3), Bus(7)}, "Sarn-Interface"}},
       .texts = {"USB Sarn-Interface found", "Scanning for bus devices on USB", "COMPLETED"},
       .created = {{kUsb, 3}, {kUsb, 7}},
       .openAfter = {kUsb},
       .polls = {{kUsb, scan3and7}}},
      {.name = "TOV-Interface: the classic scan",
       .ports = {{kUsb, {Classic("M2.05", 19200)}, "TOV-Interface"}},
       .texts = {"USB TOV Interface found", "Scanning for classic devices on USB", "COMPLETED"},
       .created = {{kUsb, 1}},
       .openAfter = {kUsb}},
      {.name = "VELL-DA: the bus scan at the bus rate",
       .ports = {{kUsb, {Bus(3)}, "VELL-DA"}},
       .texts = {"VELL-DA found", "Scanning for bus devices on USB", "COMPLETED"},
       .created = {{kUsb, 3}},
       .openAfter = {kUsb}},
      {.name = "quick search on COM1: no classic probe, the broadcast poll first",
       .ports = {{0, {Bus(2)}}},
       .texts = {"Device information complete", "COMPLETED"},
       .created = {{0, 2}},
       .openAfter = {0},
       .polls = {{0, {255, 1, 2}}},
       .quick = true},
      {.name = "network port: bus scan with devices at 3 and 7 polls 0, 255, 1 to 38, 0",
       .ports = {{kNet, {Bus(7), Bus(3)}}},
       .texts = {"Scanning for bus devices on NET", "COMPLETED"},
       .created = {{kNet, 3}, {kNet, 7}},
       .openAfter = {kNet},
       .polls = {{kNet, scan3and7}}},
      {.name = "devices at 20 and 40: the scan reaches 40 and closes at once",
       .ports = {{kNet, {Bus(20), Bus(40)}}},
       .texts = {"Scanning for bus devices on NET", "COMPLETED"},
       .created = {{kNet, 20}, {kNet, 40}},
       .openAfter = {kNet},
       .polls = {{kNet, Join({{0, 255}, Range(1, 40), {0}})}}},
      {.name = "devices at 10, 32 and 40: a device at 32 does not end the scan, one above it does",
       .ports = {{kNet, {Bus(10), Bus(32), Bus(40)}}},
       .texts = {"Scanning for bus devices on NET", "COMPLETED"},
       .created = {{kNet, 10}, {kNet, 32}, {kNet, 40}},
       .openAfter = {kNet},
       .polls = {{kNet, Join({{0, 255}, Range(1, 40), {0}})}}},
      {.name = "a logger answering the closing poll replaces the ids found before by its own and its list",
       .ports = {{kNet, {Bus(3), Logger("05a1b207c3d4", R"({"kind": "silence", "match": "V", "count": 2})")}}},
       .texts = {"Scanning for bus devices on NET", "Sarn-DA found, retrieving device information", "COMPLETED"},
       .created = {{kNet, 0}, {kNet, 5}, {kNet, 7}},
       .openAfter = {kNet}},
      {.name = "a logger list that never comes: the logger alone",
       .ports = {{kNet, {Logger("05a1b2", R"({"kind": "silence", "match": "D"})")}}},
       .texts = {"Scanning for bus devices on NET", "Sarn-DA found, retrieving device information", "COMPLETED"},
       .created = {{kNet, 0}},
       .openAfter = {kNet}},
      {.name = "a logger list rejected on every attempt: the logger alone",
       .ports = {{kNet, {Logger("05a1b2", R"({"kind": "bad_crc", "match": "D"})")}}},
       .texts = {"Scanning for bus devices on NET", "Sarn-DA found, retrieving device information", "COMPLETED"},
       .created = {{kNet, 0}},
       .openAfter = {kNet}},
      {.name = "a device at 0 that is no logger is dropped, the scan goes on",
       .ports = {{kNet, {Bus(0), Bus(2)}}},
       .texts = {"Scanning for bus devices on NET", "COMPLETED"},
       .created = {{kNet, 2}},
       .openAfter = {kNet}},
      {.name = "classic M2.05 at 19200 only: found by the second version probe",
       .ports = {{0, {Classic("M2.05", 19200)}}},
       .texts = {kClassic1, "COMPLETED"},
       .created = {{0, 1}},
       .openAfter = {0}},
      {.name = "classic M2,05 fails at both rates: the bus scan follows",
       .ports = {{0, {Classic("M2,05", 0)}}},
       .texts = {kClassic1, kBus1, "FAILED"},
       .created = {},
       .openAfter = {}},
      {.name = "a bare LF as classic reply fails the test: the bus scan follows",
       .ports = {{0, {Classic("", 0, "\\n")}}},
       .texts = {kClassic1, kBus1, "FAILED"},
       .created = {},
       .openAfter = {}},
      {.name = "replies from a wrong address or with a bad checksum count as silence",
       .ports = {{kNet,
                  {Bus(3, R"({"kind": "wrong_address", "match": "V"})"),
                   Bus(7, R"({"kind": "bad_crc", "match": "V"})")}}},
       .texts = {"Scanning for bus devices on NET", "FAILED"},
       .created = {},
       .openAfter = {}},
      {.name = "a silent serial port, a silent network port and a silent USB adapter: FAILED, all closed",
       .ports = {{0, {}}, {kNet, {Bus(3, kSilence)}}, {kUsb, {}, "Light-Meter"}},
       .texts = {kClassic1, "Light Meter found, loading device information", "Scanning for bus devices on NET", kBus1,
                 "FAILED"},
       .created = {},
       .openAfter = {}},
  };
}

// What one search left behind, copied out because the fakes and the ports are gone when RunSearch
// returns. The comparisons are made by the caller.
struct Outcome {
  // Counted before the search starts, since the search closes ports it does not need.
  std::size_t opened = 0;
  bool ended = false;
  int ticks = 0;
  std::vector<std::string> texts;
  std::vector<Created> created;
  std::vector<int> open;
  int configureCalls = 0;
  std::string out;
};

// Runs the row's search on the ports the transport factory opens, until its result word has ended it.
Outcome RunSearch(const Scenario& row) {
  Outcome got;
  testing::internal::CaptureStdout();
  {
    // Its constructor opens the ports through the transport factory, so nodes, network entries and
    // factory must be set before this. The scope ends before the captured output is fetched, so
    // text printed by the destructors is included.
    cComProc proc;
    got.opened = proc.OpenPorts().size();
    qvtest::FakeSearchReceiver receiver;
    qvtest::FakeDeviceCollection devices;
    // The scripted answers must be in place before the search is built, because its constructor
    // can already report FAILED and ask whether to search again.
    receiver.failedAnswers = row.failedAnswers;
    receiver.configure = row.configure;
    devices.accept = row.accept;
    wxArrayInt portFilter;
    for (int p : row.portFilter) portFilter.Add(p);
    wxArrayString usbFilter;
    for (const auto& d : row.usbFilter) usbFilter.Add(d);
    // Held by a plain pointer that is deleted here only if no agent was started. Otherwise the
    // code below learns of the end from the receiver and does not use the pointer again.
    cTovSearch* search = usbFilter.empty() ? new cTovSearch(&devices, &receiver, portFilter, row.configMode)
                                           : new cTovSearch(&devices, &receiver, usbFilter);
    // A result word counts only while it is the newest text. In the row that searches again,
    // Result() still gives the old FAILED after new scanning texts have come, and the comparison
    // with the last text keeps the loop going until COMPLETED.
    auto ended = [&] {
      const std::string r = receiver.Result();
      return !r.empty() && r == receiver.texts.back() && (r != "FAILED" || receiver.failedAnswers.empty());
    };
    if (search->RunningAgents() == 0) {
      delete search;  // gave up in its constructor: idle until its owner deletes it
    } else {
      // The limit keeps a search that never ends from hanging the test; on the 10 ms timer 8000
      // ticks would be 80 seconds.
      while (!ended() && got.ticks < 8000) {
        ++got.ticks;
        proc.OnFastTick();
      }
    }
    got.ended = ended();
    // One tick more after the result word, so that the lists taken below include whatever the
    // search still does on the tick that follows.
    proc.OnFastTick();
    got.texts = receiver.texts;
    for (const auto& c : devices.created) got.created.push_back({c.port, c.address});
    got.open.assign(proc.OpenPorts().begin(), proc.OpenPorts().end());
    got.configureCalls = int(receiver.configured.size());
  }
  got.out = testing::internal::GetCapturedStdout();
  return got;
}

// The stand-in library under the soname the port loads, so that it is found without a search path. Loaded
// before any test of the program opens a port: the port layer looks for the library once per process, and
// without a pseudo-terminal named in the environment the stand-in has no adapter, as if it were absent.
void* const shim = dlopen(QV_FTDI_SHIM_FULL, RTLD_NOW | RTLD_GLOBAL);

// Puts back the settings that belong to the whole process. This is also needed when an assertion
// leaves the test early, because the factory refers to local variables of the loop.
class SearchAgainstSimulator : public ::testing::Test {
 protected:
  void TearDown() override {
    StartupOptions::quickSearch = false;
    cComPort::SetTransportFactory({});
    SetSerialDeviceNodes({});
  }
  const cNetworkPortScope ports;
};

// Describes the ports of all rows to one simulator, then takes the rows in turn: it maps the row's
// ports to real port indexes, installs a factory for them, runs the search and compares the
// outcome. The rows differ only in their data, so a new case needs no code here.
TEST_F(SearchAgainstSimulator, EveryScenario) {
  ASSERT_NE(shim, nullptr) << dlerror();
  // Every line of every row from one simulator, started once.
  const std::vector<Scenario> rows = Scenarios();
  // The key that ties a row's port to its line in the simulator: row 4, port 1 is "r4p1". The same
  // name is used in the lines file, in the lookup of the address and in the SYNC lines.
  auto lineName = [](std::size_t row, std::size_t port) {
    return "r" + std::to_string(row) + "p" + std::to_string(port);
  };
  std::vector<std::string> served;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t p = 0; p < rows[r].ports.size(); ++p) {
      const PortPlan& plan = rows[r].ports[p];
      served.push_back(R"({"name": ")" + lineName(r, p) + R"(", "kind": ")" + (plan.index == kNet ? "tcp" : "pty") +
                       R"(", "instruments": )" + JsonList(plan.instruments) + "}");
    }
  }
  const std::string linesFile = qvtest::TestHome() + "/searchlines.json";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the simulator starts and reads it.
  std::ofstream(linesFile) << JsonList(served);
  qvtest::SimProcess sim({"--sync", "--lines", linesFile});
  ASSERT_TRUE(sim.Ready());
  qvtest::SimLines lines(sim);

  for (std::size_t r = 0; r < rows.size(); ++r) {
    const Scenario& row = rows[r];
    SCOPED_TRACE(row.name);
    // The factory below holds references to these maps, so they must live until it is cleared at
    // the end of the row.
    std::map<int, std::string> names;  // port index -> line name
    std::map<int, std::vector<std::string>> requests;
    std::vector<std::string> nodes;
    // Differs from the identity only for kNet, whose index depends on how many network entries
    // there are already.
    std::map<int, int> actual;  // the row's index -> the port index
    for (std::size_t p = 0; p < row.ports.size(); ++p) {
      const PortPlan& plan = row.ports[p];
      const std::string where = lines.Where(lineName(r, p));
      ASSERT_FALSE(where.empty()) << lineName(r, p);
      int index = plan.index;
      if (plan.index == kNet) {
        // The count is taken before the entry is added and so gives the new entry's index. Entries
        // of earlier rows stay in the table, but their indexes are not in this row's names and the
        // factory opens nothing for them.
        index = cComPort::firstNetwork + NetworkPortCount();
        AddNetworkPort("127.0.0.1", std::stoi(where.substr(where.find(':') + 1)));
      } else if (plan.index == kUsb) {
        setenv("QV_FTDI_SHIM_PTY", where.c_str(), 1);
        setenv("QV_FTDI_SHIM_DESCRIPTION", plan.usbDescription.c_str(), 1);
      } else {
        // The list grows to reach the index and is filled with empty paths: ports 0 and 2 leave
        // entry 1 empty, and that index gets no transport from the factory either.
        nodes.resize(std::max<std::size_t>(nodes.size(), std::size_t(index) + 1));
        nodes[std::size_t(index)] = where;
      }
      actual[plan.index] = index;
      names[index] = lineName(r, p);
    }
    SetSerialDeviceNodes(nodes);
    // An index the row does not name gets no transport, so exactly the row's ports can open,
    // whatever the machine has.
    cComPort::SetTransportFactory([&](int index) -> std::unique_ptr<cPhysicalComPort> {
      auto it = names.find(index);
      if (it == names.end()) return nullptr;
      std::unique_ptr<cPhysicalComPort> inner;
      if (index < cComPort::firstUsb)
        inner = std::make_unique<cUartComPort>(index);
      else if (index < cComPort::firstNetwork)
        inner = std::make_unique<cFtdiComPort>(index);
      else
        inner = std::make_unique<cNetComPort>(index);
      // The wrapper holds a reference to its request list. References into a std::map stay valid
      // while other ports add their lists.
      return std::make_unique<qvtest::SyncedTransport>(std::move(inner), lines, it->second, requests[index]);
    });
    // Turns an index as written in the row into the one really used; an index that is not among
    // the row's ports is passed through.
    auto at = [&](int rowIndex) {
      return actual.count(rowIndex) ? actual[rowIndex] : rowIndex;
    };

    StartupOptions::quickSearch = row.quick;
    const Outcome got = RunSearch(row);  // the standard output is captured meanwhile: no assertion in there
    // Comes first because a port that did not open makes the differences further down misleading.
    EXPECT_EQ(got.opened, row.ports.size()) << "a simulator's port did not open";
    EXPECT_TRUE(got.ended) << "no result word after " << got.ticks << " ticks";
    EXPECT_EQ(got.texts, row.texts);
    std::vector<Created> expected;
    for (const auto& c : row.created) expected.push_back({at(c.port), c.address});
    EXPECT_EQ(got.created.size(), expected.size());
    // Runs to the shorter of the two lists, so a missing creation is reported by the size check
    // above and nothing is read past an end.
    for (std::size_t i = 0; i < std::min(got.created.size(), expected.size()); ++i) {
      EXPECT_EQ(got.created[i].port, expected[i].port) << "creation " << i;
      EXPECT_EQ(got.created[i].address, expected[i].address) << "creation " << i;
    }
    std::vector<int> openExpected;
    // Compared in order, so a row must list its ports in the order in which OpenPorts gives them.
    for (int p : row.openAfter) openExpected.push_back(at(p));
    EXPECT_EQ(got.open, openExpected);
    // Looking up a port that sent nothing creates an empty request list, which is what an excluded
    // adapter is expected to have.
    for (const auto& [port, polls] : row.polls)
      EXPECT_EQ(qvtest::LookForPolls(requests[at(port)]), polls) << "polls on port " << at(port);
    if (row.configureCalls >= 0) {
      EXPECT_EQ(got.configureCalls, row.configureCalls);
    }
    // The line end is part of the search text. Without it the expected "USB descriptor: " of the
    // unreadable adapter would match any description.
    for (const auto& line : row.out) EXPECT_NE(got.out.find(line + "\n"), std::string::npos) << line;
    // Cleared before the row's maps go out of scope, since the factory would otherwise refer to
    // variables that no longer exist.
    cComPort::SetTransportFactory({});
  }
}

}  // namespace tovsearch_sim_test
