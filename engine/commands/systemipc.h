// The client side of the local IPC service that stands in for DDE: the service of a name is the server of the
// window library's IPC protocol at IpcSocketPath(name). Every exchange waits for the peer a few seconds at
// most, so that a server that stopped answering cannot hold the GUI thread.
#pragma once
#include <optional>
#include <wx/string.h>

// The item's text as the service gives it (Windows-1252, its terminating NUL dropped); nothing when no
// server answers the service and topic or it has no data for the item.
std::optional<wxString> IpcRequest(const wxString& service, const wxString& topic, const wxString& item);

// False when no server took the command.
bool IpcExecute(const wxString& service, const wxString& topic, const wxString& command);
