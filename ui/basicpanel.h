// The everyday controls of the current device: the actinic intensity "AI" with its PAR "AIIntPar", the
// clock time "CW", the current channel and the amount of data in memory. A plain composition of bound
// controls; it posts nothing itself.
#pragma once
#include <wx/panel.h>
#include <wx/sizer.h>

class cSettingPanel;
class cStaticText;
class cValueViewField;

class cBasicPanel : public wxPanel {
 public:
  explicit cBasicPanel(wxWindow* parent);

  // The actinic-intensity rows are for fluorometers (kind 0) only.
  void SetDeviceKind(int kind);

  cSettingPanel& IntensitySetting() const { return *intensity; }
  cValueViewField& IntensityPar() const { return *intensityPar; }
  cStaticText& IntensityParUnit() const { return *intensityParUnit; }
  cValueViewField& MemoryAmount() const { return *memoryAmount; }
  cStaticText& KiloLabel() const { return *kiloLabel; }

 private:
  cSettingPanel* intensity;
  wxBoxSizer* intensityParRow;
  cValueViewField* intensityPar;
  cStaticText* intensityParUnit;
  cValueViewField* memoryAmount;
  cStaticText* kiloLabel;
};
