// Which host and TCP port each network port index (300 + entry) means. The program fills it at start-up and
// never shrinks it; a caller that adds entries for a while only (a test and its simulator) takes them back.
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
// Drops the entries from n on.
void RemoveNetworkPortsFrom(int n);

// The entries added while it lives are dropped when it ends, so that no index outlives the listener it names.
class cNetworkPortScope {
 public:
  cNetworkPortScope() : count(NetworkPortCount()) {}
  ~cNetworkPortScope() { RemoveNetworkPortsFrom(count); }
  cNetworkPortScope(const cNetworkPortScope&) = delete;
  cNetworkPortScope& operator=(const cNetworkPortScope&) = delete;

 private:
  int count;
};
