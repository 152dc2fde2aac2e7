#include "ui/widgets/shownstate.h"

#include <dlfcn.h>

namespace {

// What the program last asked is the toolkit widget's own visibility, which the display's reports leave
// alone. These builds have no GTK headers: the function is taken from the GTK the library has loaded.
bool AskedShown(wxTopLevelWindow& window) {
  using cGetVisible = int (*)(void* widget);
  static const auto getVisible = reinterpret_cast<cGetVisible>(dlsym(RTLD_DEFAULT, "gtk_widget_get_visible"));
  return !getVisible || !window.GetHandle() || getVisible(window.GetHandle()) != 0;
}

}  // namespace

void KeepShownStateAsAsked(wxTopLevelWindow& window) {
  window.Bind(wxEVT_SHOW, [&window](wxShowEvent& event) {
    event.Skip();
    if (event.GetEventObject() != &window || !event.IsShown() || AskedShown(window)) return;
    window.Hide();
  });
}
