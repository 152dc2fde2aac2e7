// Where the local IPC service of a name listens, a Unix-domain socket that only the user may reach, and where
// the user's instance locks are kept.
#pragma once
#include <chrono>
#include <vector>

#include <wx/string.h>

// The user's runtime folder, where the program's local services live (its instance lock: InstanceLockPaths):
// XDG_RUNTIME_DIR when it is a private folder (IsPrivateFolder), else such a folder made under the temporary
// folder ("quorvantel-runtime-<uid>"), else one made in the home folder (".quorvantel-runtime"), so that no
// other user can leave the user without one by placing a folder in the temporary folder beforehand. Every
// program of the user comes to the same folder. Empty when none can be had; the reasons go to the trace. No
// trailing separator.
wxString UserRuntimeFolder();

// Where the user's lock of the name ("Quorvantel-3.lock") is kept, every path of which the holder must hold:
// one in each runtime folder that the program makes itself and can have, and a file of the user's own right in
// the temporary folder when that is sticky or closed to others. Never XDG_RUNTIME_DIR, which one login of the
// user has and another (a terminal outside the desktop, a remote login) has not: the runs of both must meet.
// Another user may take a folder of the temporary folder's name before a run and give it back before the next;
// a lock in each place that can be had still makes the two runs meet in one. Empty when no place can be had;
// the reasons go to the trace.
std::vector<wxString> InstanceLockPaths(const wxString& name);

// The socket file of the service ("Quorvantel" gives ".../Quorvantel.ipc") in the first of the runtime
// folders of UserRuntimeFolder where the path fits a socket address. Empty when none can be had; the reasons
// go to the trace.
wxString IpcSocketPath(const wxString& service);

// True when the path fits a Unix-domain socket address with its terminating NUL. A longer one must never reach
// the socket calls: it would be cut to a nameless (abstract) socket, which no file mode guards and which every
// over-long path shares.
bool FitsSocketAddress(const wxString& path);

// True when path is an absolute path of a folder (not a link to one) owned by this user with no access for
// group or others, which no other user can rename or replace (NoOtherUserCanReplace).
bool IsPrivateFolder(const wxString& path);

// True when no other user can rename, remove or replace what the absolute path names, nor any folder or link on
// the way of its lookup: every folder a name of it is looked up in (links followed) is the user's or root's
// and writable by nobody else (the user's private group is nobody else), or sticky, and every link on the way
// is the user's or root's. What the path names itself is not looked into.
bool NoOtherUserCanReplace(const wxString& path);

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
