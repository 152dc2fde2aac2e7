/*
 * Small factories for the settings panels; the controls they create belong to their parent window,
 * as wxWidgets children do.
 */
#include "settings/panelparts.h"

#include "core/tools/fixedpoint.h"
#include "ui/settingfield.h"
#include "ui/widgets/frames.h"

namespace settingsparts {

cGroup SubPanelGroup(wxWindow* parent, const wxString& title, wxPanel*& subPanel) {
  subPanel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kPanelStyle, "panel");
  // The box is a child of subPanel, so showing or hiding subPanel covers the whole group.
  cGroup group = BoxGroup(subPanel, title);
  subPanel->SetSizer(group.sizer);
  return group;
}

cGroup BoxGroup(wxWindow* window, const wxString& title) {
  // The sizer is not attached to the window yet; the caller does that, as SubPanelGroup does.
  return {window, new wxStaticBoxSizer(new cStaticBox(window, wxID_ANY, title), wxVERTICAL)};
}

cSettingPanel* SettingRow(wxWindow* parent, const wxString& label, const wxString& key, const wxSize& size) {
  return new cSettingPanel(parent, label, wxDefaultPosition, size, key);
}

wxString Decimal(int n) { return FormatFixedPoint(n, 0, false); }

}  // namespace settingsparts
