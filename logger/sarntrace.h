// The logger compiler's trace (token descriptions, the program text after the parse, the records): off unless
// asked for, since the compile check runs at every switch into logger mode.
#pragma once
#include <functional>
#include <wx/string.h>

// Each call gets one line without its line end.
using SarnTraceSink = std::function<void(const wxString& line)>;

// An empty sink turns the trace off (the default); tests and debugging set one.
void SetSarnTraceSink(SarnTraceSink sink);
bool SarnTraceOn();
void SarnTrace(const wxString& line);
// A sink that writes each line to the standard output.
SarnTraceSink SarnTraceToStdout();
