// Which host and TCP port each network port index (300 + entry) means. Filled at start-up, never shrunk.
#pragma once
#include <wx/string.h>

#include <cstdint>
#include <optional>

struct cNetworkPortEntry {
  wxString host;  // host name or dotted address
  std::uint16_t tcpPort;
};

// Appends one entry; entries from 100 on are never reachable. Only the low 16 bits of the TCP port are used.
void AddNetworkPort(const wxString& host, std::int32_t tcpPort);
int NetworkPortCount();
// Entry n (0-based, in the order of addition), none when it does not exist.
std::optional<cNetworkPortEntry> NetworkPortEntry(int n);
