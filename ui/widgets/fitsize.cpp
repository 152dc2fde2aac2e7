#include "ui/widgets/fitsize.h"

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
