// The simulated liquid handler on a pty, for the driver's tests and for the programs that drive it: the
// simulator's table with the faults asked for, what the handler noted of the exchange, and the bytes that the
// start-up and a set of moves must bring to it.
#pragma once
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/simprocess.h"
#include "support/testsupport.h"

namespace gsiochandler {

// faults: the JSON objects of the handler's faults, comma-separated, none when empty. Each move keeps the
// handler busy ("R") for busyPolls polls. file names the table in the test home.
inline std::unique_ptr<qvtest::SimProcess> StartHandler(const std::string& faults, const std::string& file,
                                                        long busyPolls = 2) {
  const std::string table = qvtest::TestHome() + "/" + file;
  const std::string row = R"({"name": "handler", "model": "gsioc_handler", "busy_polls": )" +
                          std::to_string(busyPolls) + R"(, "gsioc_faults": [)";
  std::ofstream(table) << "{\"instruments\": [" << row << faults << "]}]}";
  return std::make_unique<qvtest::SimProcess>(std::vector<std::string>{"--pty", "--script", table});
}

struct HandlerLog {
  std::string received;               // every byte the handler received, as hex
  std::vector<std::string> commands;  // the buffered commands it carried out
  std::vector<std::string> queries;   // "X R", "X 120/45", ...
};

// Takes one line of the handler's log into the log.
inline void NoteHandlerLine(const std::string& line, HandlerLog& log) {
  if (line.rfind("RX ", 0) == 0) log.received += line.substr(3);
  if (line.rfind("CMD ", 0) == 0) log.commands.push_back(line.substr(4));
  if (line.rfind("QUERY ", 0) == 0) log.queries.push_back(line.substr(6));
}

inline HandlerLog ReadHandlerLog(qvtest::SimProcess& sim) {
  HandlerLog log;
  for (std::string line; sim.ReadLogLine(line, 300);) NoteHandlerLine(line, log);
  return log;
}

// The start-up, then GoXY 120, 45, GoZ 80 and GoZ -5, as the handler must hear them, in hex; an answer of n
// characters takes n - 1 ACKs.
inline std::string StartUpAndMovesWire() {
  const char* const steps[] = {
      "ff80",                  // reset, connect
      "0a53500d",              // "SP"
      "580606",                // the X query, answered "0/0"
      "5a",                    // the Z query, answered "0"
      "0a58203132302f34350d",  // "X 120/45"
      "5858580606060606",      // the X query: "R", "R", "120/45"
      "0a5a2038300d",          // "Z 80"
      "5a5a5a06",              // the Z query: "R", "R", "80"
      "0a5a202d20350d",        // "Z - 5"
      "5a5a5a06",              // the Z query: "R", "R", "-5"
  };
  std::string wire;
  for (const char* step : steps) wire += step;
  return wire;
}

}  // namespace gsiochandler
