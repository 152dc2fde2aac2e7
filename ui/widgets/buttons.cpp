/*
 * Creates each control with its toolkit style first, then hands the finished control to
 * MakeBoldAndFit.
 */
#include "ui/widgets/buttons.h"

#include "ui/widgets/statictext.h"

// The third state can be set only by the program: the style that lets the user choose it is not
// given.
cCheckbox::cCheckbox(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos, const wxSize& size,
                     bool threeState)
    : wxCheckBox(parent, id, label, pos, size, threeState ? wxCHK_3STATE : wxCHK_2STATE, wxDefaultValidator, "check") {
  MakeBoldAndFit(*this);
}

// wxBU_EXACTFIT lifts the toolkit's standard minimum width, which would keep short labels wide.
cButton::cButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos, const wxSize& size)
    : wxButton(parent, id, label, pos, size, wxBU_EXACTFIT, wxDefaultValidator, "button") {
  MakeBoldAndFit(*this);
}
