/*
 * Builds the modal choice between clearing and merging, with the warning about merging under the
 * two radio buttons. The caller runs ShowModal and asks ClearChosen only after wxID_OK. The stock
 * OK and Cancel identifiers let wxDialog close itself, so no handlers are bound.
 */
#include "ui/downloaddialog.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ui/widgets/frames.h"

cDownloadDialog::cDownloadDialog(wxWindow* parent, const wxString& clearText, const wxString& mergeText)
    : wxDialog(parent, 0, "Download", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog") {
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* box = new cStaticBox(this, wxID_ANY, "Please choose:");
  auto* choices = new wxStaticBoxSizer(box, wxVERTICAL);
  // wxRB_GROUP starts the group and the next button joins it by not having the flag, which makes
  // the two exclude each other.
  clear = new wxRadioButton(box, wxID_ANY, clearText, wxDefaultPosition, wxDefaultSize, wxRB_GROUP,
                            wxDefaultValidator, "radioButton");
  merge = new wxRadioButton(box, wxID_ANY, mergeText, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                            "radioButton");
  choices->Add(clear, 0, wxALL, 10);
  choices->Add(merge, 0, wxALL, 10);
  choices->Add(new wxStaticText(box, wxID_ANY,
                                "Caution: Merging data will destroy any Light Curve or\nInduction Curve "
                                "information in the actual data.",
                                wxDefaultPosition, wxDefaultSize, 0, "staticText"),
               0, wxALL, 10);
  column->Add(choices, 1, wxEXPAND | wxALL, 5);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer(1);
  buttons->Add(new wxButton(this, wxID_OK), 0, wxALL, 5);
  buttons->Add(new wxButton(this, wxID_CANCEL), 0, wxALL, 5);
  column->Add(buttons, 0, wxEXPAND);
  // Comes after the controls are added, since the dialog's size is fitted to what the sizer holds.
  SetSizerAndFit(column);
  clear->SetValue(true);
}

bool cDownloadDialog::ClearChosen() const { return clear->GetValue(); }
