/*
 * Shows the dialog that fits an interaction's kind and writes the user's answer back into the same
 * object before returning. ShowBatchInteraction picks the branch, the helpers open the dialog
 * modally, and for a number OnOk turns the field's text into the value that AskNumber then copies
 * to the result.
 */
#include "engine/interactiondialogs.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/tools/fixedpoint.h"
#include "ui/settingfield.h"

namespace {

// The spin field counts in whole numbers; a bound without a value counts as 0.
int WholeNumber(cNumber number) { return number.RoundToInt().value_or(0); }

void ShowMessage(wxWindow* parent, const wxString& text) {
  wxMessageDialog box(parent, text, "Message", wxOK | wxICON_INFORMATION);
  box.ShowModal();
}

int AskYesNo(wxWindow* parent, const wxString& text) {
  wxMessageDialog box(parent, text, "Message", wxYES_NO | wxICON_QUESTION);
  return box.ShowModal() == wxID_YES ? 1 : 0;
}

void AskNumber(wxWindow* parent, cBatchInteractionInputVar& input) {
  cBatchInputVarDialog dialog(parent, input.lowerBound, input.upperBound, input.initialValue, input.prompt);
  dialog.ShowModal();
  if (dialog.Value().HasValue()) input.result = dialog.Value();
}

}  // namespace

void ShowBatchInteraction(wxWindow* parent, cBatchInteraction& interaction) {
  // The kind picks the branch and the cast checks that the object really has the matching type; if
  // it does not, no dialog opens and the interaction stays untouched.
  switch (interaction.kind) {
    case cBatchInteraction::inputOk:
      if (auto* message = dynamic_cast<cBatchInteractionSingleParameterNoReturn<wxString>*>(&interaction))
        ShowMessage(parent, message->parameter);
      return;
    case cBatchInteraction::inputYesNo:
      if (auto* question = dynamic_cast<cBatchInteractionSingleParameterOneReturn<wxString, int>*>(&interaction))
        question->answer = AskYesNo(parent, question->parameter);
      return;
    case cBatchInteraction::inputVar:
      if (auto* input = dynamic_cast<cBatchInteractionInputVar*>(&interaction)) AskNumber(parent, *input);
      return;
    default: return;
  }
}

cBatchInputVarDialog::cBatchInputVarDialog(wxWindow* parent, cNumber minimum, cNumber maximum, cNumber start,
                                           const wxString& label)
    : wxDialog(parent, wxID_ANY, "Input", wxDefaultPosition, wxDefaultSize, wxCAPTION),
      minimum(minimum),
      maximum(maximum) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new wxStaticText(this, wxID_ANY, label), 0, wxLEFT | wxRIGHT | wxTOP | wxALIGN_CENTER_HORIZONTAL, 10);
  // The field works with rounded bounds, while the members keep the exact ones for OnOk, which has
  // the last word on the range.
  field = new cSpinField(this, WholeNumber(minimum), WholeNumber(maximum),
                         FormatFixedPoint(WholeNumber(start), 0, true));
  column->Add(field, 0, wxLEFT | wxRIGHT | wxTOP | wxALIGN_CENTER_HORIZONTAL, 10);
  column->Add(new wxButton(this, idOk, "Ok"), 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 10);
  SetSizerAndFit(column);
  Bind(wxEVT_BUTTON, &cBatchInputVarDialog::OnOk, this, idOk);
}

// The text is read with its decimals, so "1.5" stays 1.5; a text that holds no number leaves the program's
// value as it was.
void cBatchInputVarDialog::OnOk(wxCommandEvent&) {
  cNumber number;
  number.SetFromText(field->GetText());
  if (number.HasValue()) {
    // A number past the bounds is drawn back to them: with an upper bound of 9.5, "12" becomes
    // 9.5. The lower bound comes second, so it wins should the two ever cross.
    if (maximum.HasValue() && cNumber::Greater(number, maximum).IsTrue()) number = maximum;
    if (minimum.HasValue() && cNumber::Less(number, minimum).IsTrue()) number = minimum;
  }
  value = number;
  // The dialog closes even without a number; AskNumber learns of that from Value, not from the
  // return code.
  EndModal(0);
}
