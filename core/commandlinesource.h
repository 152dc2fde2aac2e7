// Where a command line comes from, and the one check that every line passes before it is dispatched.
// DDE pokes, HTTP exec requests and remote command lines reach the parser exactly like the user's own lines;
// the servers that accept outside clients restrict their own source here, without touching the parser.
#pragma once
#include <functional>
#include <wx/string.h>

enum class eCommandLineSource : int { User, Batch, Ipc, Http, Remote };
inline constexpr int kCommandLineSourceCount = 5;

// What the check sees of a line whose name is valid: the line as given, its split and its channel.
struct cCommandLineRequest {
  eCommandLineSource source;
  const wxString& line;
  const wxString& name;
  int device;
  int channel;
};

// True lets the line through; false refuses it, and refusal (never empty) becomes the warning the sender sees.
using cCommandLineCheck = std::function<bool(const cCommandLineRequest& request, wxString& refusal)>;

// Replaces the check of one source; an empty function lets every line of that source through again.
void SetCommandLineCheck(eCommandLineSource source, cCommandLineCheck check);
// The check the parser makes: the source's own check, or every line through when it has none.
bool CheckCommandLine(const cCommandLineRequest& request, wxString& refusal);

// "user", "batch", "IPC", "HTTP", "remote": for refusal texts.
wxString CommandLineSourceName(eCommandLineSource source);
