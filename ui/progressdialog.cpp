/*
 * Adapts the toolkit's progress dialog to the cProgressDialog interface, pulling percentages
 * outside 0 to 100 to the nearer end.
 */
#include "ui/progressdialog.h"

#include <algorithm>
#include <wx/progdlg.h>

namespace {

constexpr int kRange = 100;

class cWxProgressDialog : public cProgressDialog {
 public:
  cWxProgressDialog(wxWindow* parent, const wxString& message, bool canAbort)
      : dialog("Please wait", message, kRange, parent,
               wxPD_APP_MODAL | wxPD_SMOOTH | (canAbort ? wxPD_CAN_ABORT : 0)) {}
  // An empty message keeps the one shown.
  bool Update(int percent) override { return dialog.Update(std::clamp(percent, 0, kRange), wxString()); }

 private:
  // Held by value, so destroying the wrapper also closes the dialog and ends its modal hold on the
  // application.
  wxProgressDialog dialog;
};

}  // namespace

std::unique_ptr<cProgressDialog> MakeProgressDialog(wxWindow* parent, const wxString& message, bool canAbort) {
  return std::make_unique<cWxProgressDialog>(parent, message, canAbort);
}
