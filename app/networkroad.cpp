/*
 * Settles which box addresses start-up uses and registers them as network ports.
 * NetworkAddressText yields one text, empty when nothing was found or the dialog was cancelled;
 * RegisterNetworkHosts splits such a text and registers nothing for an empty one.
 */
#include "app/networkroad.h"

#include "comm/ports/networkporttable.h"

#include <wx/config.h>
#include <wx/tokenzr.h>

namespace {
const char* const kNetaskKey = "NetaskAddress";
constexpr int kBoxTcpPort = 10001;
}  // namespace

wxString NetworkAddressText(const cStartupLocals& locals, cNetworkAddressSource& source, wxConfigBase& config) {
  if (locals.autoDetect) return source.DetectBox();
  if (!locals.hostList.empty()) return locals.hostList;
  wxString address = config.Read(kNetaskKey, wxString());
  // Cancelling leaves the stored address as it was.
  if (!source.AskAddress(address)) return {};
  config.Write(kNetaskKey, address);
  config.Flush();
  return address;
}

int RegisterNetworkHosts(const wxString& text) {
  wxString all = text;
  all.Trim(true).Trim(false);
  if (all.empty()) return 0;
  if (!all.Contains(";")) {
    AddNetworkPort(all, kBoxTcpPort);
    return 1;
  }
  int count = 0;
  // " a; b " registers "a" and "b" and returns 2. The '\0' turns off wxSplit's escape character,
  // so a backslash stays part of the host.
  for (wxString host : wxSplit(all, ';', '\0')) {
    host.Trim(true).Trim(false);
    AddNetworkPort(host, kBoxTcpPort);
    ++count;
  }
  return count;
}
