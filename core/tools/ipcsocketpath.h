// Where the local IPC service of a name listens: a Unix-domain socket that only the user may reach.
#pragma once
#include <wx/string.h>

// The user's runtime folder, where the program's local services and its single-instance lock live:
// XDG_RUNTIME_DIR when it is a folder of the user's own that nobody else may enter, else a folder of that kind
// made under the temporary folder. Empty when neither can be had; the reason goes to the trace. No trailing
// separator.
wxString UserRuntimeFolder();

// The socket file of the service ("Quorvantel" gives ".../Quorvantel.ipc") in the user's runtime folder; empty
// without one.
wxString IpcSocketPath(const wxString& service);

// True when path is a folder (not a link to one) owned by this user with no access for group or others.
bool IsPrivateFolder(const wxString& path);

// True when a server of the window library's IPC protocol accepts a conversation on the topic "App" at the
// socket: the probe by which a program sees that another one runs. Sends no transaction; a socket file that
// nobody listens at counts as nobody running.
bool IpcServiceAnswers(const wxString& socketPath);
