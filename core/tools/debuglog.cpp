#include "core/tools/debuglog.h"

#include "core/tools/appendfile.h"
#include "core/tools/utf8text.h"

void AppendDebugLog(const wxString& text) { AppendToFile("debuglog.txt", ToStrictUtf8(text) + "\r\n", false); }
