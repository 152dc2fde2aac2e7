// The stamped line of the warnings page, without a window.
#pragma once
#include <cstdint>
#include <wx/string.h>

// The local date and time of the instant (ms since 1970 UTC) as "%Y-%m-%d %H:%M:%S", " -> ", the text as it
// is, and a line feed.
wxString StampedInfoLine(int64_t ms, const wxString& text);
