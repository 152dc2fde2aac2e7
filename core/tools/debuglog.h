// A developer's trace file: "debuglog.txt" in the working folder.
#pragma once
#include <wx/string.h>

// Appends text and CR LF, opening and closing the file for each line.
void AppendDebugLog(const wxString& text);
