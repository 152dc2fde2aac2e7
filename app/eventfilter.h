// The program's shortcuts and the mouse wheel, seen before any window sees them.
#pragma once
#include <wx/event.h>

// Ctrl+S asks every device for a saturation pulse and Ctrl+B starts the current batch, both sent from the top
// window when it is a bus subscriber; every wheel event goes to the current wheel receiver only. Returns
// wxEventFilter's Event_Processed or Event_Skip.
int FilterShellEvent(wxEvent& event);

// The same filter for a test's own application object.
class cShellEventFilter : public wxEventFilter {
 public:
  int FilterEvent(wxEvent& event) override { return FilterShellEvent(event); }
};
