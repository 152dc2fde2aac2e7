#include <wx/log.h>
#include <wx/sckipc.h>

#include "core/tools/ipcpeerwatch.h"
#include "core/tools/ipcsocketpath.h"

bool IpcServiceAnswers(const wxString& socketPath) {
  // A refused connection is the normal answer and must not reach the user as a log message.
  wxLogNull quiet;
  cQuietAsserts quietAsserts;
  // A first instance that is stopped takes the connection but never answers the handshake.
  cPeerWatch watch(socketPath);
  wxTCPClient client;
  wxConnectionBase* connection = client.MakeConnection("localhost", socketPath, "App");
  if (connection == nullptr) return false;
  connection->Disconnect();
  delete connection;
  return true;
}
