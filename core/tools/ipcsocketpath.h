// Where the local IPC service of a name listens: a Unix-domain socket that only the user may reach.
#pragma once
#include <chrono>

#include <wx/string.h>

// The user's runtime folder, where the program's local services and its single-instance lock live:
// XDG_RUNTIME_DIR when it is a folder of the user's own that nobody else may enter, else a folder of that kind
// made under the temporary folder. Empty when neither can be had; the reason goes to the trace. No trailing
// separator.
wxString UserRuntimeFolder();

// The socket file of the service ("Quorvantel" gives ".../Quorvantel.ipc") in the user's runtime folder:
// XDG_RUNTIME_DIR when it is a folder of the user's own that nobody else may enter and the path fits a socket
// address, else a folder of that kind made under the temporary folder. Empty when neither can be had; the
// reason goes to the trace.
wxString IpcSocketPath(const wxString& service);

// True when the path fits a Unix-domain socket address with its terminating NUL. A longer one must never reach
// the socket calls: it would be cut to a nameless (abstract) socket, which no file mode guards and which every
// over-long path shares.
bool FitsSocketAddress(const wxString& path);

// True when path is a folder (not a link to one) owned by this user with no access for group or others.
bool IsPrivateFolder(const wxString& path);

// True when a server of the window library's IPC protocol accepts a conversation on the topic "App" at the
// socket: the probe by which a program sees that another one runs. Sends no transaction; a socket file that
// nobody listens at counts as nobody running, and so does a server that has not answered within
// kIpcPeerWaitMs (a stopped instance).
bool IpcServiceAnswers(const wxString& socketPath);

// What a bounded probe found at a socket.
enum class IpcProbeResult {
  nobody,    // no socket, nobody listening, or the conversation refused by a closed connection
  answers,   // a server of the protocol answered the conversation on "App"
  noAnswer,  // something listens but did not answer in time: a program that hangs or is stopped
};

// The probe of IpcServiceAnswers that waits at most the bound for the answer. Speaks the window library's IPC
// protocol itself over the socket, so that the wait has an end; sends no transaction.
IpcProbeResult ProbeIpcService(const wxString& socketPath, std::chrono::milliseconds bound);
