// The layout gives many windows the pixel sizes of a system whose fonts and controls are smaller than GTK's;
// a window keeps such a size only where its contents fit in it.
#pragma once
#include <wx/window.h>

// Makes asked the window's least size, raised to the best size of its contents where that is larger in either
// direction (a default component takes the best size alone), and grows the window to it.
void KeepAtLeastBestSize(wxWindow& window, const wxSize& asked);
