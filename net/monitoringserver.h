// The maker's monitoring service as the remote listener and the senders reach it: plain HTTP to the host and
// port of the settings "MonitoringServerHost" (empty: nothing is sent) and "MonitoringServerPort" (80); the
// data set's transfer goes to the user of "MonitoringUser".
#pragma once
#include <wx/string.h>

struct cMonitoringServer {
  wxString host;
  int port = 80;
  wxString transferUser;
};

// From the application's configuration.
cMonitoringServer ReadMonitoringServer();

// Percent-encoding of a query value: letters, digits and "-._~" stay, every other character becomes "%"
// and two lower-case hex digits of its byte in the fixed code page. False, with the reason, for a control
// character or one that the code page lacks: such a value would reshape the request or lose its meaning.
bool EncodeQueryValue(const wxString& value, wxString& encoded, wxString& reason);
// Every character as "%" and its byte, letters, digits and control characters included; false for a
// character that the code page lacks.
bool EncodeEveryCharacter(const wxString& value, wxString& encoded, wxString& reason);

// Posts the warning on the bus.
void WarnAboutMonitoring(const wxString& text);
