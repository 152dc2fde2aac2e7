// The per-user folders. Both exist when returned (created when missing) and carry no trailing separator.
#pragma once
#include <string>
#include <wx/string.h>

// The user's configuration home; the caller appends the program's own folder.
wxString GetAppDataFolder();

// The user's documents folder; the home folder when the platform names none or names one that is missing.
wxString GetDocumentsFolder();

// The platform's path separator as a byte string.
std::string PathSeparator();
