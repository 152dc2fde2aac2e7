// The library's check box and push button as the panels use them: bold, and as small as their label allows.
#pragma once
#include <wx/button.h>
#include <wx/checkbox.h>

class cCheckbox : public wxCheckBox {
 public:
  cCheckbox(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
            const wxSize& size = wxDefaultSize, bool threeState = false);
};

class cButton : public wxButton {
 public:
  cButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
          const wxSize& size = wxDefaultSize);
};
