/*
 * Shows one row of radio buttons per laid-out device and writes the user's decision into the
 * caller's device list. The constructor builds the rows from the layout and records their controls
 * in parallel vectors; the OK handler reads them into choices, has these checked and applies them
 * only when the check passes. The list is borrowed, not copied, so it must outlive the dialog and
 * keep its order while the dialog is open.
 */
#include "app/channeldialog.h"

#include "core/devicetypes.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

cTovSearchConfigurationDialog::cTovSearchConfigurationDialog(wxWindow* parent, std::vector<cFoundDevice>* devices)
    : wxDialog(parent, wxID_ANY, "Device Channel Configuration", wxDefaultPosition, wxDefaultSize, wxCAPTION, "dialog"),
      devices(devices) {
  const cChannelLayout layout = LayOutChannelRows(*devices);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  // Called for the conflicts before the other devices, so the recorded rows follow the order on
  // screen, and the check names the first conflict in that order.
  auto addSection = [&](const std::vector<cChannelRow>& section) {
    for (std::size_t i = 0; i < section.size(); ++i) {
      if (i > 0) sizer->AddSpacer(5);
      sizer->Add(AddDeviceRow(section[i]), 0, wxALL, 5);
    }
  };
  if (!layout.conflictRows.empty()) {
    sizer->Add(new wxStaticText(this, wxID_ANY, "Device channel ID conflicts:"), 0, wxALL, 5);
    addSection(layout.conflictRows);
  }
  if (!layout.otherRows.empty()) {
    if (!layout.conflictRows.empty()) {
      sizer->AddSpacer(10);
      sizer->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxSize(10, 2)), 0, wxEXPAND | wxALL, 2);
      sizer->Add(new wxStaticText(this, wxID_ANY, "Other devices:"), 0, wxALL, 5);
    } else {
      sizer->Add(new wxStaticText(this, wxID_ANY, "Devices:"), 0, wxALL, 5);
    }
    addSection(layout.otherRows);
  }
  sizer->Add(CreateStdDialogButtonSizer(wxOK), 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(sizer);
  // Escape acts as the OK button, so it too goes through the check instead of closing the dialog
  // with the conflicts unresolved.
  SetEscapeId(wxID_OK);
  // OK is the dialog's only button, so no id is needed here. The handler does not skip the event,
  // which keeps the toolkit's own OK handling from closing the dialog after a failed check.
  Bind(wxEVT_BUTTON, &cTovSearchConfigurationDialog::OnButton, this);
  Bind(wxEVT_TEXT, &cTovSearchConfigurationDialog::OnIdText, this);
}

wxBoxSizer* cTovSearchConfigurationDialog::AddDeviceRow(const cChannelRow& row) {
  const cFoundDevice& device = (*devices)[row.entry];
  rows.push_back(row);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new wxStaticText(this, wxID_ANY,
                               wxString::Format("ID #%d: ", device.id.address) + DeviceTypeName(device.id.type)),
              0, wxALL, 5);
  auto* line = new wxBoxSizer(wxHORIZONTAL);
  // wxRB_GROUP starts a new group for each row, so a choice in one row leaves the others alone.
  // The first button of a group starts selected, which is why a preselected Keep needs no call.
  auto* keep = new wxRadioButton(this, wxID_ANY, "Keep", wxDefaultPosition, wxDefaultSize, wxRB_GROUP,
                                 wxDefaultValidator, "radioButton");
  auto* ignore = new wxRadioButton(this, wxID_ANY, "Ignore", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                   "radioButton");
  line->Add(keep, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
  line->Add(ignore, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
  if (row.preselect == cChannelChoice::ignore) ignore->SetValue(true);
  wxRadioButton* change = nullptr;
  wxTextCtrl* field = nullptr;
  if (row.canChange) {
    change = new wxRadioButton(this, wxID_ANY, "Change to #", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                               "radioButton");
    wxIntegerValidator<int> digits;
    field = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, digits, "text");
    // Room for five digits in the current font; the minimum size keeps the sizer from changing the
    // field back to its default width.
    const wxSize width(field->GetTextExtent("00000").GetWidth(), -1);
    field->SetSize(width);
    field->SetMinSize(width);
    line->Add(change, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    line->Add(field, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    if (row.preselect == cChannelChoice::change) {
      // ChangeValue sends no text event, so the button has to be set here and not through
      // OnIdText.
      field->ChangeValue(wxString::Format("%d", row.proposedId));
      change->SetValue(true);
    }
  }
  column->Add(line, 0, wxALL, 2);
  keepButtons.push_back(keep);
  ignoreButtons.push_back(ignore);
  // Null for a device that cannot be re-addressed, as is its id field: the four vectors must grow
  // together with rows, since index r stands for the same row in each.
  changeButtons.push_back(change);
  idFields.push_back(field);
  return column;
}

std::vector<cRowChoice> cTovSearchConfigurationDialog::Choices() const {
  std::vector<cRowChoice> choices(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (ignoreButtons[r]->GetValue()) {
      choices[r].choice = cChannelChoice::ignore;
    } else if (changeButtons[r] && changeButtons[r]->GetValue()) {
      choices[r].choice = cChannelChoice::change;
    }
    // The text is taken whatever button is set; the check and the write-back look at it only for a
    // row set to Change.
    if (idFields[r]) choices[r].idText = idFields[r]->GetValue();
  }
  return choices;
}

void cTovSearchConfigurationDialog::OnButton(wxCommandEvent&) {
  // One snapshot serves both the check and the write-back, so what is applied is exactly what
  // passed.
  const std::vector<cRowChoice> choices = Choices();
  const cChoiceVerdict verdict = CheckChannelChoices(*devices, rows, choices);
  if (verdict.kind == cChoiceVerdict::invalidId) {
    wxMessageBox(
        "Only device channel ids in the range\nof 1-31 can be used. For more options please\nuse the "
        "Firmware Update and -Setup tool.",
        "Invalid Channel ID", wxOK, this);
    // The dialog stays open with the entries as they were, and nothing has been written to the
    // devices yet.
    return;
  }
  if (verdict.kind == cChoiceVerdict::conflict) {
    wxMessageBox(wxString::Format("Device channel conflict for \nID #%d!", verdict.id), "Message", wxOK | wxCENTRE,
                 this);
    return;
  }
  ApplyChannelChoices(*devices, rows, choices);
  EndModal(wxID_OK);
}

void cTovSearchConfigurationDialog::OnIdText(wxCommandEvent& event) {
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // Typing an id selects Change in that row, which clears Keep or Ignore there. A row with an id
    // field also has a Change button, so testing the field is enough.
    if (idFields[r] && event.GetEventObject() == idFields[r]) changeButtons[r]->SetValue(true);
  }
}
