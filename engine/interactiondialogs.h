// The modal dialogs of a program's interactions: a message, a yes-or-no question and a number input. The
// answer goes back into the interaction; the engine has stopped its timer meanwhile.
#pragma once
#include <wx/dialog.h>

#include "batch/batchevents.h"

class cSpinField;
class wxWindow;

void ShowBatchInteraction(wxWindow* parent, cBatchInteraction& interaction);

// The "Input" dialog of a number question: the label, a spin field kept within the whole numbers nearest to
// the bounds, and an "Ok" button. Only the button takes a value; the frame has no close box.
class cBatchInputVarDialog : public wxDialog {
 public:
  static constexpr int idOk = 500;

  cBatchInputVarDialog(wxWindow* parent, cNumber minimum, cNumber maximum, cNumber start, const wxString& label);

  // After Ok: the field's number, decimals kept, within the bounds. No value when Ok was not pressed or the
  // field held no number.
  cNumber Value() const { return value; }
  cSpinField* Field() const { return field; }

 private:
  void OnOk(wxCommandEvent& event);

  cNumber minimum;
  cNumber maximum;
  cSpinField* field;
  cNumber value = cNumber::None();
};
