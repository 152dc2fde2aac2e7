// Whether a shown window lays out its labels and controls whole: every static text, button, check box, radio
// button and spin control is at least its best size, lies inside its parent's client area and overlaps none
// of its siblings of those kinds; and a catcher of the toolkit's warning and critical lines.
#pragma once
#include <glib.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/window.h>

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
    path = std::string(w->GetClassInfo()->GetClassName().utf8_string()) + (path.empty() ? "" : "/" + path);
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

// Collects the warning and critical lines of the toolkit and its libraries while it lives, instead of
// letting them go to the standard error.
class cToolkitWarnings {
 public:
  cToolkitWarnings() {
    for (const char* domain : kDomains)
      ids.push_back(g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL), &Take, this));
  }
  ~cToolkitWarnings() {
    for (size_t i = 0; i < ids.size(); ++i) g_log_remove_handler(kDomains[i], ids[i]);
  }
  cToolkitWarnings(const cToolkitWarnings&) = delete;
  cToolkitWarnings& operator=(const cToolkitWarnings&) = delete;

  // The lines so far, then none.
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(lines);
    return taken;
  }

 private:
  static constexpr const char* kDomains[] = {"Gtk", "Gdk", "GLib-GObject", "GLib", "Pango"};
  static void Take(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer self) {
    const char* kind = (level & G_LOG_LEVEL_CRITICAL) ? "-CRITICAL " : "-WARNING ";
    static_cast<cToolkitWarnings*>(self)->lines.push_back(std::string(domain ? domain : "") + kind + message);
  }
  std::vector<guint> ids;
  std::vector<std::string> lines;
};

}  // namespace qvtest
