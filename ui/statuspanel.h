// The side column's status switches: one status check box per global status variable (measuring light,
// pulse, actinic light, pump, stirrer, clock, ...), of which only those that some connected device knows
// are shown. The boxes do their own bus work; the panel builds them and decides which are shown.
#pragma once
#include <vector>
#include <wx/panel.h>

class cValueStaticText;

class cStatusPanel : public wxPanel {
 public:
  explicit cStatusPanel(wxWindow* parent);
  ~cStatusPanel() override;

  // Shows the items whose variable a device or the collection's status list knows and hides the rest.
  // True when the panel now needs more height than its minimum size gives it.
  bool UpdateVisibleItems();

  size_t ItemCount() const { return itemNames.size(); }
  const wxString& ItemName(size_t i) const { return itemNames[i]; }
  wxWindow& Item(size_t i) const { return *itemControls[i]; }
  cValueStaticText& ClockText() const { return *clockText; }

 private:
  std::vector<wxString> itemNames;
  std::vector<wxWindow*> itemControls;  // the panel's children, in the order of the names
  cValueStaticText* clockText;
};
