/*
 * Keeps the network port entries in two parallel arrays of one process-wide table, where the same
 * index in both makes up one entry, so adding and removing always change both arrays alike.
 */
#include "comm/ports/networkporttable.h"

#include <wx/arrstr.h>
#include <wx/dynarray.h>

namespace {

struct NetworkPortTable {
  wxArrayString hosts;
  wxArrayInt tcpPorts;
};

NetworkPortTable& Table() {
  static NetworkPortTable table;
  return table;
}

}  // namespace

void AddNetworkPort(const wxString& host, std::int32_t tcpPort) {
  Table().hosts.Add(host);
  Table().tcpPorts.Add(tcpPort);
}

int NetworkPortCount() { return static_cast<int>(Table().hosts.size()); }

void RemoveNetworkPortsFrom(int n) {
  if (n < 0 || n >= NetworkPortCount()) return;
  const size_t dropped = Table().hosts.size() - size_t(n);
  Table().hosts.RemoveAt(size_t(n), dropped);
  Table().tcpPorts.RemoveAt(size_t(n), dropped);
}

std::optional<cNetworkPortEntry> NetworkPortEntry(int n) {
  if (n < 0 || n >= NetworkPortCount()) return std::nullopt;
  // The mask wraps rather than rejects: a stored 65537 comes back as port 1.
  return cNetworkPortEntry{Table().hosts[n], static_cast<std::uint16_t>(Table().tcpPorts[n] & 0xFFFF)};
}
