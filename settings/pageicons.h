// The 16 x 16 icons of the settings pages' and the PAR list editor's file buttons.
#pragma once
#include <wx/bitmap.h>

wxBitmap OpenFileIcon();
wxBitmap SaveFileIcon();
wxBitmap PrintIcon();
