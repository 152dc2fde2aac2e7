// A server of the window library's IPC protocol on a Unix-domain socket that only the user may reach.
#pragma once
#include <wx/sckipc.h>
#include <wx/string.h>

class cPrivateIpcServer : public wxTCPServer {
 public:
  // Listens at path (made by IpcSocketPath, in a folder only the user may enter). False, with the reason in the
  // trace, when the path does not fit a socket address, when it cannot listen there, when the socket is bound
  // to another address than the path, or when the socket file cannot be made the user's alone.
  bool Listen(const wxString& path);

  // The address the socket is bound to, as getsockname gives it: a path, "" when nameless or not listening.
  std::string BoundPath() const;
};
