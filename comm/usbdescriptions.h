// The FTDI adapters the search knows by their USB description: what it tells the user, the rate it sets and
// the probe it runs.
#pragma once
#include <cstdint>
#include <span>
#include <string>

// The probes of a search agent, numbered as its scan states.
enum : int {
  searchProbeSingleDevice = 0,
  searchProbeBusScan = 1,
  searchProbeClassicScan = 2,
  searchProbeLoggerList = 4,
};

struct cUsbDescriptionRow {
  const char* description;  // compared exactly, case included
  const char* statusText;
  std::uint32_t baudRate;  // 0: the port keeps its rate
  int probe;
};

std::span<const cUsbDescriptionRow> UsbDescriptionRows();
// The row of that description, or null for an adapter the search does not probe.
const cUsbDescriptionRow* FindUsbDescription(const std::string& description);
