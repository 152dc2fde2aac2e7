// The scroll area of a page whose contents can need more room than the window gives them, and the size a
// window needs to show its pages whole.
#pragma once
#include <wx/scrolwin.h>

class wxPanel;

// Scrolls in both directions, 3 pixels a step, where its contents need more room than it has. Its scroll
// bars take room of their own: GTK's overlay bars show only while the pointer moves over the area, so a cut
// page would look whole. Its least size is only what GTK's bars need, so the pages decide no window's least
// size; WholeContentSize asks for all of its contents.
// Everything it shows sits on Content(), its one child: GTK takes Page_Up, Page_Down, Home and End for the
// scrolled window itself, and at each step the toolkit moves every window straight in it, hidden ones too,
// with a critical line for each hidden one. One panel scrolls as a whole and keeps its hidden rows to itself.
class cPageScrollArea : public wxScrolledWindow {
 public:
  explicit cPageScrollArea(wxWindow* parent, const wxString& name = "panel");

  // The parent of the area's contents.
  wxPanel* Content() const { return content; }
  // The sizer of the contents, set on Content().
  void SetContentSizer(wxSizer* sizer);
  // The scrolled size follows the contents, and the contents are laid out again (rows shown or hidden
  // change no size of the panel by themselves).
  void FitInside() override;

 private:
  wxPanel* content;
};

// The size at which window shows the contents of every page scroll area below it without scrolling; the
// least sizes of the areas are as they were afterwards.
wxSize WholeContentSize(wxWindow& window);
