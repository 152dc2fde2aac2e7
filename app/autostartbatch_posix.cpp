#include "app/autostartbatch.h"

#include <wx/filename.h>

#include "engine/run/trustedfile.h"

namespace {

const char* const kAutostartName = "autostart.qvb";
const char* const kCommand = "BatchAutoStart ";

}  // namespace

wxString AutostartCommand(const wxString& commandLineFile, const wxString& workingFolder, const wxString& userFolder,
                          const std::function<void(const wxString&)>& warn) {
  if (!commandLineFile.empty()) return kCommand + commandLineFile;
  struct cCandidate {
    wxString path;     // where the file is looked for
    wxString command;  // what the command names
  };
  const cCandidate candidates[] = {
      {wxFileName(workingFolder, kAutostartName).GetFullPath(), kAutostartName},
      {wxFileName(userFolder, kAutostartName).GetFullPath(), wxFileName(userFolder, kAutostartName).GetFullPath()},
  };
  for (const cCandidate& c : candidates) {
    if (!wxFileName::FileExists(c.path)) continue;
    // Only a first look, to pass over a candidate: the page that runs the file checks it again as it reads it.
    const wxString why = ReadTrustedFile(c.path).untrusted;
    if (why.empty()) return kCommand + c.command;
    if (warn) warn("The batch file " + c.path + " is not started: " + why);
  }
  return {};
}
