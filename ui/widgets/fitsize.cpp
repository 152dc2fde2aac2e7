#include "ui/widgets/fitsize.h"

#include <wx/sizer.h>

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

void HoldLeastSize(wxWindow& window) {
  window.Bind(wxEVT_SIZE, [&window](wxSizeEvent& event) {
    const wxSize least = window.GetMinSize();
    const wxSize size = window.GetSize();
    wxSizer* sizer = window.GetSizer();
    if (!sizer || (size.x >= least.x && size.y >= least.y)) {
      event.Skip();
      return;
    }
    wxSize client = window.GetClientSize();
    client.IncTo(window.WindowToClientSize(least));
    sizer->SetDimension(wxPoint(0, 0), client);
    // Not from inside the toolkit's own size change, and only as far as the window is still too small then; a
    // window destroyed meanwhile takes the call along. GTK asks the server for a size only when it differs
    // from the one it asked for last: a bare server that another client made smaller keeps its window so.
    window.CallAfter([&window] {
      wxSize wanted = window.GetSize();
      wanted.IncTo(window.GetMinSize());
      if (wanted != window.GetSize()) window.SetSize(wanted);
    });
  });
}

void TellLeastSizeGrew(wxWindow& window) {
  auto* event = new wxCommandEvent(EVT_LEAST_SIZE_GREW);
  event->SetEventObject(&window);
  window.GetEventHandler()->QueueEvent(event);
}
