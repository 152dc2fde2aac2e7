// The device log: a UTF-8 text file in the documents folder that receives the device traffic once started.
#pragma once
#include <wx/string.h>

// Starts a new log file named after the current time; creates no file yet. Nothing else stops the log again.
void StartDeviceLog();

// Appends NowMs, the text and CR LF to the log when it is started, else does nothing. A line that cannot be
// written is lost; the next one tries again. The file is readable by its owner only. When another file stands
// in the log's place the log stops for good, with a trace line.
void WriteDeviceLog(const wxString& text);
