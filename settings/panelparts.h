// Building blocks that the settings panels share: plain sub-panels holding one group box, group boxes made
// directly on a panel, and the labelled setting row of the panels' standard size.
#pragma once
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/string.h>

class cSettingPanel;

namespace settingsparts {

inline constexpr long kPanelStyle = wxTAB_TRAVERSAL | wxNO_BORDER;
inline const wxSize kRowSize(100, 30);

// A group: the window its controls are children of, and the box's vertical sizer.
struct cGroup {
  wxWindow* window;
  wxStaticBoxSizer* sizer;
};

// A plain panel named "panel" whose sizer is a vertical group box; register the panel to decide the group.
cGroup SubPanelGroup(wxWindow* parent, const wxString& title, wxPanel*& subPanel);
// A group box made on the window itself.
cGroup BoxGroup(wxWindow* window, const wxString& title);
// A labelled setting field of the current device.
cSettingPanel* SettingRow(wxWindow* parent, const wxString& label, const wxString& key,
                          const wxSize& size = kRowSize);
// n in decimal without decimals.
wxString Decimal(int n);

}  // namespace settingsparts
