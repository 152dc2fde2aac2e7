// Failed assertions of the window library in the running programs.
#pragma once
#include <wx/debug.h>

// From now on a failed assertion of the window library writes one trace line and the program goes on. Its own
// handler would put up a modal box, which stops polling, the timers and every window until someone answers it:
// a byte from an instrument, a file or a peer must never be able to do that. Returns the handler replaced.
wxAssertHandler_t TraceLibraryAssertions();
