// The network road of start-up: where the box addresses come from, and their registration as network ports.
#pragma once
#include <wx/string.h>

#include "app/commandline.h"

class wxConfigBase;

// The two ways start-up learns an address besides "/NET".
class cNetworkAddressSource {
 public:
  virtual ~cNetworkAddressSource() = default;
  virtual wxString DetectBox() = 0;
  // The network dialog pre-filled with address; true on OK, with address holding the field.
  virtual bool AskAddress(wxString& address) = 0;
};

// "/NETAUTO": the discovery only; else "/NET"'s hosts; else the dialog, whose OK saves its address as
// "NetaskAddress".
wxString NetworkAddressText(const cStartupLocals& locals, cNetworkAddressSource& source, wxConfigBase& config);
// Registers each ";"-separated host, trimmed, with TCP port 10001; the n-th becomes port 300 + n of those
// already there. Returns how many were registered.
int RegisterNetworkHosts(const wxString& text);
