/*
 * Puts a page's contents on one panel that fills a scrolled window, and measures the room a window
 * needs to show such pages whole. SetContentSizer hands the contents over and refits the area.
 * WholeContentSize raises the least size of each area for a single best-size query and then puts
 * the old values back.
 */
#include "ui/widgets/pagescroll.h"

#include <dlfcn.h>

#include <vector>

#include <wx/panel.h>
#include <wx/sizer.h>

#include "ui/widgets/fitsize.h"

namespace {

constexpr int kScrollStep = 3;

// The library leaves the toolkit's overlay scrolling as it is, and these builds have no GTK headers: the
// function is taken from the GTK that the library has loaded already, where it exists.
void UseClassicScrollBars(wxWindow& window) {
  using cSetOverlay = void (*)(void* scrolledWindow, int overlay);
  // Looked up once, at the first call; if the function is not found the pointer is null and the
  // scroll bars stay as they are.
  static const auto setOverlay =
      reinterpret_cast<cSetOverlay>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_set_overlay_scrolling"));
  if (setOverlay && window.GetHandle()) setOverlay(window.GetHandle(), 0);
}

void CollectAreas(wxWindow& window, std::vector<cPageScrollArea*>& areas) {
  for (wxWindow* child : window.GetChildren()) {
    // A child dialog or frame takes no room inside this window.
    if (child->IsTopLevel()) continue;
    if (auto* area = dynamic_cast<cPageScrollArea*>(child)) areas.push_back(area);
    CollectAreas(*child, areas);
  }
}

}  // namespace

cPageScrollArea::cPageScrollArea(wxWindow* parent, const wxString& name)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, name),
      content(new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL, "panel")) {
  SetScrollRate(kScrollStep, kScrollStep);
  SetMinSize(wxSize(kScrollBarRoom, kScrollBarRoom));
  UseClassicScrollBars(*this);
  auto* whole = new wxBoxSizer(wxVERTICAL);
  whole->Add(content, 1, wxEXPAND);
  SetSizer(whole);
}

void cPageScrollArea::SetContentSizer(wxSizer* sizer) {
  content->SetSizer(sizer);
  FitInside();
}

void cPageScrollArea::FitInside() {
  // The virtual size comes first, because Layout spreads the panel over it; only then can the
  // panel arrange its own rows.
  wxScrolledWindow::FitInside();
  Layout();
  content->Layout();
}

wxSize WholeContentSize(wxWindow& window) {
  std::vector<cPageScrollArea*> areas;
  CollectAreas(window, areas);
  std::vector<wxSize> least;
  for (cPageScrollArea* area : areas) {
    least.push_back(area->GetMinSize());
    if (wxSizer* sizer = area->GetSizer()) {
      wxSize whole = sizer->GetMinSize();
      // The larger value counts in each direction: contents of 300 x 40 with a least size of 50 x
      // 50 give 300 x 50.
      whole.IncTo(least.back());
      area->SetMinSize(whole);
    }
    area->InvalidateBestSize();
  }
  window.InvalidateBestSize();
  const wxSize whole = window.GetBestSize();
  for (size_t i = 0; i < areas.size(); ++i) {
    areas[i]->SetMinSize(least[i]);
    areas[i]->InvalidateBestSize();
  }
  // The cached best size still comes from the raised least sizes and must not outlive them.
  window.InvalidateBestSize();
  return whole;
}
