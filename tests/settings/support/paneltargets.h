// Finding a settings panel's windows as a test names them: "box:Title" for a group box, "label:Text" for a
// label, otherwise the bus name of a bound control ("cSettingField PH1G"), with "#n" for its n-th window of
// that name (from 0).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include "core/commandprocessor.h"

namespace qvtest {

inline void CollectWindows(wxWindow* root, const std::function<bool(wxWindow*)>& wanted,
                           std::vector<wxWindow*>& found) {
  for (wxWindow* child : root->GetChildren()) {
    if (wanted(child)) found.push_back(child);
    CollectWindows(child, wanted, found);
  }
}

inline wxString BoundName(wxWindow* window) {
  auto* processor = dynamic_cast<cCommandProcessor*>(window);
  return processor ? processor->GetProcessorName() : wxString();
}

inline wxWindow* FindTarget(wxWindow* root, const std::string& target) {
  std::string name = target;
  size_t index = 0;
  if (const size_t hash = name.rfind('#'); hash != std::string::npos && hash + 1 < name.size()) {
    index = std::stoul(name.substr(hash + 1));
    name.resize(hash);
  }
  std::function<bool(wxWindow*)> wanted;
  if (name.rfind("box:", 0) == 0) {
    const wxString title = wxString::FromUTF8(name.substr(4));
    wanted = [title](wxWindow* w) { return dynamic_cast<wxStaticBox*>(w) && w->GetLabel() == title; };
  } else if (name.rfind("label:", 0) == 0) {
    const wxString text = wxString::FromUTF8(name.substr(6));
    wanted = [text](wxWindow* w) { return dynamic_cast<wxStaticText*>(w) && w->GetLabel() == text; };
  } else {
    const wxString bound = wxString::FromUTF8(name);
    wanted = [bound](wxWindow* w) { return BoundName(w) == bound; };
  }
  std::vector<wxWindow*> found;
  CollectWindows(root, wanted, found);
  return index < found.size() ? found[index] : nullptr;
}

// Shown with every window between it and root.
inline bool VisibleWithin(const wxWindow* window, const wxWindow* root) {
  for (; window && window != root; window = window->GetParent())
    if (!window->IsShown()) return false;
  return window == root;
}

// The bus names of the bound controls under root, in window order.
inline std::vector<std::string> BoundNames(wxWindow* root) {
  std::vector<wxWindow*> found;
  CollectWindows(root, [](wxWindow* w) { return !BoundName(w).empty(); }, found);
  std::vector<std::string> names;
  for (wxWindow* w : found) names.push_back(BoundName(w).utf8_string());
  return names;
}

}  // namespace qvtest
