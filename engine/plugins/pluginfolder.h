// The files of the plug-in folder and the test that guards the start-up against files that someone else
// could have put there or changed: every ".qvb" in it runs as soon as the program starts.
#pragma once
#include <vector>
#include <wx/string.h>

// The folder "Plugins" beside the running program.
wxString DefaultPluginFolder();

// The full paths of the folder's files (no folders, no hidden files) that match "*.qv?", sorted by name;
// empty when the folder cannot be opened.
std::vector<wxString> ListPluginFiles(const wxString& folder);

// Why the file must not be loaded, or "" when it may: the file and its folder must belong to the user or to
// root, and nobody else may write to either.
wxString UnsafePluginReason(const wxString& path);
