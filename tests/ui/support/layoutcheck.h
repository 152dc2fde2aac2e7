// Whether a shown window lays out its labels and controls whole: every static text, button, check box, radio
// button and spin control is at least its best size, lies inside its parent's client area and overlaps none
// of its siblings of those kinds; whether a user can bring each of them into view, scrolling where a scrolled
// window holds it; and a catcher of the toolkit's warning and critical lines.
#pragma once
#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/window.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qvtest {

inline bool IsCheckedControl(const wxWindow& window) {
  return dynamic_cast<const wxStaticTextBase*>(&window) || dynamic_cast<const wxAnyButton*>(&window) ||
         dynamic_cast<const wxCheckBox*>(&window) || dynamic_cast<const wxRadioButton*>(&window) ||
         dynamic_cast<const wxSpinButton*>(&window) || dynamic_cast<const wxSpinCtrl*>(&window);
}

inline std::string Describe(const wxWindow& window) {
  std::string path;
  for (const wxWindow* w = &window; w && !w->IsTopLevel(); w = w->GetParent())
    path = wxString(w->GetClassInfo()->GetClassName()).utf8_string() + (path.empty() ? "" : "/" + path);
  const wxRect r = window.GetRect();
  return "\"" + window.GetLabel().utf8_string() + "\" " + path + " at " + std::to_string(r.x) + "," +
         std::to_string(r.y) + " " + std::to_string(r.width) + "x" + std::to_string(r.height);
}

// The faults below window, shown windows only; a scrolled parent may hold children outside its client area.
inline void CollectLayoutFaults(const wxWindow& window, std::vector<std::string>& faults) {
  std::vector<const wxWindow*> checked;
  const bool scrolled = dynamic_cast<const wxScrollHelperBase*>(&window) != nullptr;
  const wxRect client(window.GetClientSize());
  for (const wxWindow* child : window.GetChildren()) {
    if (!child->IsShown() || child->IsTopLevel()) continue;
    CollectLayoutFaults(*child, faults);
    if (!IsCheckedControl(*child)) continue;
    checked.push_back(child);
    const wxSize best = child->GetBestSize();
    const wxSize size = child->GetSize();
    if (size.x < best.x || size.y < best.y)
      faults.push_back(Describe(*child) + " is smaller than its best size " + std::to_string(best.x) + "x" +
                       std::to_string(best.y));
    if (!scrolled && !client.Contains(child->GetRect()))
      faults.push_back(Describe(*child) + " lies outside its parent's client area " + std::to_string(client.width) +
                       "x" + std::to_string(client.height));
  }
  for (size_t i = 0; i < checked.size(); ++i)
    for (size_t j = i + 1; j < checked.size(); ++j)
      if (checked[i]->GetRect().Intersects(checked[j]->GetRect()))
        faults.push_back(Describe(*checked[i]) + " overlaps " + Describe(*checked[j]));
}

inline std::vector<std::string> LayoutFaults(const wxWindow& window) {
  std::vector<std::string> faults;
  CollectLayoutFaults(window, faults);
  return faults;
}

// Why a user cannot bring the control into view, or empty when they can. Going up from the control, its
// rectangle must lie inside each ancestor's client area; a scrolled ancestor may hold it anywhere inside its
// virtual size in a direction it scrolls in, as long as its client area is large enough to show the control
// there. Above a scrolled window the scrolled window's own client area stands for the control in that
// direction, since scrolling brings the control to it. GTK's group boxes let a control lie on their frame
// line, a pixel over the box's parent: that much is no cut.
inline std::string WhyOutOfReach(const wxWindow& control) {
  constexpr int slack = 1;
  wxRect rect = control.GetScreenRect();
  for (const wxWindow* up = control.GetParent(); up; up = up->GetParent()) {
    const wxRect client(up->ScreenToClient(rect.GetPosition()), rect.GetSize());
    const wxSize area = up->GetClientSize();
    const auto* scrolled = dynamic_cast<const wxScrollHelperBase*>(up);
    int unitX = 0, unitY = 0;
    if (scrolled) scrolled->GetScrollPixelsPerUnit(&unitX, &unitY);
    const wxSize whole = unitX > 0 || unitY > 0 ? up->GetVirtualSize() : area;
    const wxPoint at = scrolled ? scrolled->CalcUnscrolledPosition(client.GetPosition()) : client.GetPosition();
    const struct {
      int from, length, room, shown;
      bool scrolls;
    } axes[2] = {{at.x, client.width, whole.x, area.x, unitX > 0}, {at.y, client.height, whole.y, area.y, unitY > 0}};
    const char* names[2] = {"width", "height"};
    wxRect view = rect;
    for (int axis = 0; axis < 2; ++axis) {
      const auto& a = axes[axis];
      const int room = a.scrolls ? a.room : a.shown;
      if (a.from < -slack || a.from + a.length > room + slack || a.length > a.shown + 2 * slack)
        return std::string("outside ") + Describe(*up) + " (" + names[axis] + " " + std::to_string(a.from) + " to " +
               std::to_string(a.from + a.length) + ", " + (a.scrolls ? "scrolls over " : "shows ") +
               std::to_string(room) + ")";
      if (!a.scrolls) continue;
      const wxRect shownArea(up->ClientToScreen(wxPoint(0, 0)), area);
      if (axis == 0) {
        view.x = shownArea.x;
        view.width = shownArea.width;
      } else {
        view.y = shownArea.y;
        view.height = shownArea.height;
      }
    }
    rect = view;
    if (up->IsTopLevel()) break;
  }
  return std::string();
}

// The shown controls below window that no user can bring into view; of a notebook only the page it shows.
inline void CollectUnreachable(const wxWindow& window, std::vector<std::string>& faults) {
  const auto* book = dynamic_cast<const wxBookCtrlBase*>(&window);
  for (const wxWindow* child : window.GetChildren()) {
    if (!child->IsShown() || child->IsTopLevel()) continue;
    if (book && book->FindPage(child) != wxNOT_FOUND && child != book->GetCurrentPage()) continue;
    CollectUnreachable(*child, faults);
    if (!IsCheckedControl(*child)) continue;
    const std::string why = WhyOutOfReach(*child);
    if (!why.empty()) faults.push_back(Describe(*child) + " lies " + why);
  }
}

inline std::vector<std::string> UnreachableControls(const wxWindow& window) {
  std::vector<std::string> faults;
  CollectUnreachable(window, faults);
  return faults;
}

// Collects the warning and critical lines that the toolkit and its libraries write to the standard error
// while it lives (they log through GLib's structured writer, which no domain handler hears).
class cToolkitWarnings {
 public:
  cToolkitWarnings() { testing::internal::CaptureStderr(); }
  ~cToolkitWarnings() {
    stopping = true;
    Take();
  }
  cToolkitWarnings(const cToolkitWarnings&) = delete;
  cToolkitWarnings& operator=(const cToolkitWarnings&) = delete;

  // The warning and critical lines so far, then none; the rest of what came is written on.
  std::vector<std::string> Take() {
    const std::string text = testing::internal::GetCapturedStderr();
    std::vector<std::string> taken;
    std::string rest;
    size_t from = 0;
    while (from < text.size()) {
      size_t to = text.find('\n', from);
      if (to == std::string::npos) to = text.size();
      const std::string line = text.substr(from, to - from);
      if (line.find("-CRITICAL") != std::string::npos || line.find("-WARNING") != std::string::npos)
        taken.push_back(line);
      else if (!line.empty())
        rest += line + "\n";
      from = to + 1;
    }
    std::fputs(rest.c_str(), stderr);
    if (!stopping) testing::internal::CaptureStderr();
    return taken;
  }

 private:
  bool stopping = false;
};

}  // namespace qvtest
