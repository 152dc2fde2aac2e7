// The text that uploads a compiled logger program: "SarnDABatchUpload:" and the logger compiler's commands,
// each one token, separated by blanks, tabs, CR or LF. The tokens go to the bus unchanged, so a device takes
// the text only when every token is one the compiler builds.
#pragma once
#include <vector>
#include <wx/string.h>

inline const wxString kLoggerUploadPrefix = "SarnDABatchUpload:";

// The tokens after the prefix, a run of separators counting as one.
std::vector<wxString> LoggerUploadTokens(const wxString& text);
// One of the compiler's forms: "IW00" with the count 01 or 02, a 4-digit index and that many 32-digit
// instructions; "IC00" with a 4-digit index and a text of digit pairs; the closing "SW0401". Lower-case hex.
bool IsLoggerUploadCommand(const wxString& token);
