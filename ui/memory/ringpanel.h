// The memory panel of an instrument whose memory is a ring of datasets: its clock and memory state in five
// bound fields, the clock set from the PC, the memory cleared after a question, and a range downloaded into
// a cleared or a merged data set. It only posts; the device does the rest.
#pragma once
#include "core/commandprocessor.h"
#include "ui/memory/downloadpanel.h"
#include "ui/updateable.h"

class cDeviceValueViewField;
class wxButton;

class cRBPanel : public cDownloadPanel, public cCommandProcessor, public cUpdateable {
 public:
  cRBPanel(wxWindow* parent, int number);

  // Another device rebinds the fields and asks it for its memory parameters; the same device does nothing.
  void SetDevice(int number) override;
  void SetUpdateActive(bool on) override { cUpdateable::SetUpdateActive(on); }
  // The child controls draw themselves.
  void Update() override {}
  wxString GetProcessorName() const override { return "cRBPanel"; }

  cDeviceValueViewField* DateField() const { return date; }
  cDeviceValueViewField* TimeField() const { return time; }
  cDeviceValueViewField* DatasetsField() const { return datasets; }
  cDeviceValueViewField* StartField() const { return start; }
  cDeviceValueViewField* EndField() const { return end; }
  wxButton* DownloadButton() const { return download; }
  wxButton* ClearButton() const { return clear; }

 private:
  void SetFieldDevice(int number, bool send);
  void OnSize(wxSizeEvent& event);
  void OnDownload(wxCommandEvent& event);
  void OnClearMemory(wxCommandEvent& event);

  cDeviceValueViewField* date = nullptr;
  cDeviceValueViewField* time = nullptr;
  cDeviceValueViewField* datasets = nullptr;
  cDeviceValueViewField* start = nullptr;
  cDeviceValueViewField* end = nullptr;
  wxButton* download = nullptr;
  wxButton* clear = nullptr;
  wxDECLARE_EVENT_TABLE();
};
