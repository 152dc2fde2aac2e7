// The full path that a file dialog was left with.
#pragma once
#include <wx/filedlg.h>

// The dialog's path; where the platform's dialog gives none without having been shown (a dialog answered
// by a script), its folder and file name.
wxString ChosenPath(const wxFileDialog& dialog);
