#include "ui/widgets/fitsize.h"

namespace {

// The toolkit's own measure of a control, which the library keeps to its derived classes.
struct cNativeSize : wxControl {
  static wxSize Of(const wxControl& control) {
    const auto measure = &cNativeSize::GTKGetPreferredSize;
    return (control.*measure)(control.m_widget);
  }
};

}  // namespace

wxDEFINE_EVENT(EVT_LEAST_SIZE_GREW, wxCommandEvent);

void KeepAtLeastBestSize(wxWindow& window, const wxSize& asked) {
  window.SetMinSize(wxDefaultSize);
  window.InvalidateBestSize();
  wxSize least = window.GetBestSize();
  if (asked.x > least.x) least.x = asked.x;
  if (asked.y > least.y) least.y = asked.y;
  window.SetMinSize(least);
  wxSize size = window.GetSize();
  size.IncTo(least);
  if (size != window.GetSize()) window.SetSize(size);
}

void KeepTabsWhole(wxNotebook& book) {
  wxSize least = book.GetMinSize();
  least.IncTo(wxSize(cNativeSize::Of(book).x, -1));
  book.SetMinSize(least);
}

void TellLeastSizeGrew(wxWindow& window) {
  auto* event = new wxCommandEvent(EVT_LEAST_SIZE_GREW);
  event->SetEventObject(&window);
  window.GetEventHandler()->QueueEvent(event);
}
