#include <wx/log.h>
#include <wx/sckipc.h>

#include "core/tools/ipcsocketpath.h"

bool IpcServiceAnswers(const wxString& socketPath) {
  // A refused connection is the normal answer and must not reach the user as a log message.
  wxLogNull quiet;
  wxTCPClient client;
  wxConnectionBase* connection = client.MakeConnection("localhost", socketPath, "App");
  if (connection == nullptr) return false;
  connection->Disconnect();
  delete connection;
  return true;
}
