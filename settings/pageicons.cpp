/*
 * Turns the PNG images compiled into the program into a new bitmap at each call.
 */
#include "settings/pageicons.h"

#include <wx/image.h>
#include <wx/mstream.h>

namespace {

#include "settings/icons/pageicons.inc"

template <size_t N>
wxBitmap FromPng(const unsigned char (&data)[N]) {
  // wxImage decodes PNG only with this handler registered; a second one is not added.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxMemoryInputStream stream(data, N);
  return wxBitmap(wxImage(stream, wxBITMAP_TYPE_PNG));
}

}  // namespace

wxBitmap OpenFileIcon() { return FromPng(kOpenIcon); }
wxBitmap SaveFileIcon() { return FromPng(kSaveIcon); }
wxBitmap PrintIcon() { return FromPng(kPrintIcon); }
