// The layout gives many windows the pixel sizes of a system whose fonts and controls are smaller than GTK's;
// a window keeps such a size only where its contents fit in it.
#pragma once
#include <wx/event.h>
#include <wx/notebook.h>
#include <wx/window.h>

// The least height or width of a scrolled window before it is placed: GTK's scroll bars need that much, and
// a window given less makes GTK complain on every allocation.
inline constexpr int kScrollBarRoom = 60;

// Makes asked the window's least size, raised to the best size of its contents where that is larger in either
// direction (a default component takes the best size alone), and grows the window to it.
void KeepAtLeastBestSize(wxWindow& window, const wxSize& asked);
// Raises the notebook's least width to what GTK's notebook needs for its tabs: given less, GTK cannot lay
// them out and complains on every allocation.
void KeepTabsWhole(wxNotebook& book);

// Where no window manager holds a top-level window to its least size (a bare X server, another client that
// resizes it), it can be made smaller: its contents then keep their least size, cut at the window's edge, and
// the window takes its least size again for every later layout. Controls laid out smaller than GTK's own
// least make it complain.
void HoldLeastSize(wxWindow& window);

// Goes up the window tree from a panel whose least size grew after its window was laid out (values that
// came later), so that the top-level window can grow to hold it.
wxDECLARE_EVENT(EVT_LEAST_SIZE_GREW, wxCommandEvent);
void TellLeastSizeGrew(wxWindow& window);
