// The files of the plug-in folder; every ".qvb" in it runs as soon as the program starts, so the manager
// loads only those that ReadTrustedFile (engine/run/trustedfile.h) lets through.
#pragma once
#include <vector>
#include <wx/string.h>

// The folder "Plugins" beside the running program.
wxString DefaultPluginFolder();

// The full paths of the folder's files (no folders, no hidden files) that match "*.qv?", sorted by name;
// empty when the folder cannot be opened.
std::vector<wxString> ListPluginFiles(const wxString& folder);
