// The scroll area of a page whose contents can need more room than the window gives them, and the size a
// window needs to show its pages whole.
#pragma once
#include <wx/scrolwin.h>

// Scrolls in both directions, 3 pixels a step, where its contents need more room than it has. Its scroll
// bars take room of their own: GTK's overlay bars show only while the pointer moves over the area, so a cut
// page would look whole. Its least size is only what GTK's bars need, so the pages decide no window's least
// size; WholeContentSize asks for all of its contents.
class cPageScrollArea : public wxScrolledWindow {
 public:
  explicit cPageScrollArea(wxWindow* parent, const wxString& name = "panel");
};

// The size at which window shows the contents of every page scroll area below it without scrolling; the
// least sizes of the areas are as they were afterwards.
wxSize WholeContentSize(wxWindow& window);
