// The panels of the memory page below its device choice, one per kind of memory: the base that holds the
// device number and the empty panel of a device without a downloadable memory.
#pragma once
#include <wx/panel.h>

class cDownloadPanel : public wxPanel {
 public:
  explicit cDownloadPanel(wxWindow* parent);

  // Shows the memory of that device; the base stores the number and lays the panel out again.
  virtual void SetDevice(int number);
  int GetDevice() const { return device; }

 protected:
  int device = -1;
};

class cEmptyDownloadPanel : public cDownloadPanel {
 public:
  explicit cEmptyDownloadPanel(wxWindow* parent) : cDownloadPanel(parent) {}
};
