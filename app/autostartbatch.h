// Which batch file starts once the search has completed: the one named on the command line, else an
// "autostart.qvb" in the working folder, else one in the per-user folder. A file found that way runs only when
// it and its folder pass ReadTrustedFile (engine/run/trustedfile.h).
#pragma once
#include <wx/string.h>

#include <functional>

// The "BatchAutoStart " command's text, or "" when no file is to start. warn receives, for each candidate
// passed over, a text that names the file and why.
wxString AutostartCommand(const wxString& commandLineFile, const wxString& workingFolder, const wxString& userFolder,
                          const std::function<void(const wxString&)>& warn);
