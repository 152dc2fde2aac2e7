// A top-level window that the program hides soon after showing it: the toolkit takes the display's late report
// that the show mapped the window as a new show and marks the window shown, while the display has already
// unmapped it again. The window would then say it is shown, refuse the next Show() as nothing to do and stay
// invisible. This keeps what the window says as the program last asked.
#pragma once
#include <wx/toplevel.h>

void KeepShownStateAsAsked(wxTopLevelWindow& window);
