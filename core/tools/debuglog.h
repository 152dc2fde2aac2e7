// A developer's trace file: "debuglog.txt" in the working folder.
#pragma once
#include <wx/string.h>

// Appends text and CR LF, opening and closing the file for each line; stops for good, with a trace line, once
// another file (or a link) stands in the place of the one it wrote.
void AppendDebugLog(const wxString& text);
