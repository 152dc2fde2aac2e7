// Batch files that run without the user opening them (plug-ins, the start-up batch) must not be ones that
// somebody else could have put there or changed.
#pragma once
#include <wx/string.h>

// Why the file must not run, or "" when it may: the file and its folder must belong to the user or to root,
// and nobody else may write to either.
wxString UntrustedFileReason(const wxString& path);
