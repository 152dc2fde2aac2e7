// The progress window of cWinProgress as the window library shows it: application-modal with a smooth bar,
// titled "Please wait", with the library's Cancel button only when the opener allows an abort, and never
// hidden by reaching the end of its range.
#pragma once
#include <memory>
#include <wx/string.h>

#include "data/winprogress.h"

class wxWindow;

std::unique_ptr<cProgressDialog> MakeProgressDialog(wxWindow* parent, const wxString& message, bool canAbort);
