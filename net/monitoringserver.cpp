/*
 * Reads the service's settings from the application's configuration, encodes values for its
 * request paths and posts warnings for code that is no command processor itself. Both public
 * encoders share one loop and differ only in a flag.
 */
#include "net/monitoringserver.h"

#include <wx/config.h>

#include "core/commandprocessor.h"
#include "core/tools/codepage.h"
#include "core/tools/hexformat.h"

namespace {

// A query value keeps its unreserved characters and refuses control characters; a command encodes every byte.
bool EncodeBytes(const wxString& value, bool isQueryValue, wxString& encoded, wxString& reason) {
  // On failure encoded keeps the part done so far, so it may be used only after a true result.
  encoded.clear();
  for (wxUniChar c : value) {
    uint8_t byte = 0;
    if (!CodePageByte(static_cast<wchar_t>(c.GetValue()), byte)) {
      reason = wxString::Format("the character U+%04X has no byte in the code page", c.GetValue());
      return false;
    }
    if (isQueryValue && (byte < 0x20 || byte == 0x7F)) {
      reason = wxString::Format("the control character 0x%02x is not sent", byte);
      return false;
    }
    const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
    // For "A b" a query value gives "A%20b", a command "%41%20%62".
    encoded += isQueryValue && unreserved ? wxString(static_cast<char>(byte)) : "%" + ByteToHex(byte);
  }
  return true;
}

}  // namespace

cMonitoringServer ReadMonitoringServer() {
  cMonitoringServer server;
  // False keeps wxWidgets from creating a configuration on demand. Without one the defaults stand,
  // and the empty host makes callers refuse to send.
  if (wxConfigBase* config = wxConfigBase::Get(false)) {
    server.host = config->Read("MonitoringServerHost", wxString());
    server.port = static_cast<int>(config->ReadLong("MonitoringServerPort", 80));
    server.transferUser = config->Read("MonitoringUser", wxString());
  }
  return server;
}

bool EncodeQueryValue(const wxString& value, wxString& encoded, wxString& reason) {
  return EncodeBytes(value, true, encoded, reason);
}

bool EncodeEveryCharacter(const wxString& value, wxString& encoded, wxString& reason) {
  return EncodeBytes(value, false, encoded, reason);
}

void WarnAboutMonitoring(const wxString& text) {
  cCommandProcessor bus;
  bus.SendWarning(text);
}
