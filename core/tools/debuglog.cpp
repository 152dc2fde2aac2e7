/*
 * Appends lines through AppendToFile, carrying the file's identity from call to call, and stops
 * for the rest of the process once that reports ap_Replaced.
 */
#include "core/tools/debuglog.h"

#include "core/tools/appendfile.h"
#include "core/tools/traceline.h"
#include "core/tools/utf8text.h"

namespace {
cFileIdentity gDebugLogFile;
bool gDebugLogStopped = false;
}  // namespace

void AppendDebugLog(const wxString& text) {
  if (gDebugLogStopped) return;
  if (AppendToFile("debuglog.txt", ToStrictUtf8(text) + "\r\n", false, gDebugLogFile) == ap_Replaced) {
    gDebugLogStopped = true;
    WriteTraceLine("Debug log stopped: debuglog.txt is no longer the file it appended to");
  }
}
