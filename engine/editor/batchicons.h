// The 16 x 16 pictures of the batch buttons, drawn at run time.
#pragma once
#include <wx/bitmap.h>

wxBitmap FloppyDiskIcon();
wxBitmap BlankPageIcon();
wxBitmap OpenFolderIcon();
