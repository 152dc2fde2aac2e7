/*
 * Stores the device number and lays the panel out again once it has a sizer.
 */
#include "ui/memory/downloadpanel.h"

cDownloadPanel::cDownloadPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel") {}

void cDownloadPanel::SetDevice(int number) {
  device = number;
  if (GetSizer()) Layout();
}
