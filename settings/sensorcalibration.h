// The calibration of the attached oxygen, pH, optical pH and auxiliary sensors: a button on the Sensors page
// follows the sensor's calibration variable and opens a modal frame while it is on. The frame shows the
// sensor's readings or stored values and posts the two confirmed calibration steps on "SettingsAdmin";
// "Close" sets the variable back to 0, which closes the frame.
#pragma once
#include <vector>
#include <wx/string.h>

#include "core/commandprocessor.h"
#include "settings/modality.h"

class cButton;
class cCheckbox;

class cSensorCalibrationDialog : public cModalFrame, public cCommandProcessor {
 public:
  cSensorCalibrationDialog(wxWindow* parent, const wxString& calibrationVariable, const wxString& commandStem);

  void BuildContent(const std::vector<int>& liveValueTypes, const std::vector<wxString>& names,
                    const std::vector<wxString>& labels);
  void OnVariableCommand(cVarCommand*) override {}
  virtual void BuildSettingsPage(wxWindow*) {}
  virtual bool HasSettingsPage() const { return false; }
  // A step: asks, then posts the stem and the number and ticks the box "sent".
  void OnBalibrationButtonClicked(int number);
  void OnCloseButton(wxCommandEvent& event);
  wxString GetProcessorName() const override { return "cSensorCalibrationDialog " + calibrationVariable; }

  cButton& CalibrateButton(int number) const { return number == 1 ? *firstButton : *secondButton; }
  cCheckbox& SentBox(int number) const { return number == 1 ? *firstBox : *secondBox; }
  cButton& CloseButton() const { return *closeButton; }
  const wxString& CalibrationVariable() const { return calibrationVariable; }

 protected:
  // A close of the window system is taken as "Close".
  void OnCloseRequest() override;

 private:
  void PostClose();

  wxString calibrationVariable;
  cButton* firstButton = nullptr;
  cButton* secondButton = nullptr;
  cCheckbox* firstBox = nullptr;
  cCheckbox* secondBox = nullptr;
  cButton* closeButton = nullptr;
  wxString commandStem;
};

class cOxySensorCalibrationDialog : public cSensorCalibrationDialog {
 public:
  using cSensorCalibrationDialog::cSensorCalibrationDialog;
  void BuildSettingsPage(wxWindow* page) override;
  bool HasSettingsPage() const override { return true; }
};

class cPyPHSensorCalibrationDialog : public cSensorCalibrationDialog {
 public:
  using cSensorCalibrationDialog::cSensorCalibrationDialog;
  void BuildSettingsPage(wxWindow* page) override;
  bool HasSettingsPage() const override { return true; }
};

// The frame of that calibration variable, built and not shown; null for a name without a calibration.
cSensorCalibrationDialog* CreateSensorCalibrationDialog(wxWindow* parent, const wxString& calibrationVariable);

// "Start Calibration": posts the calibration variable = 1 and opens the frame while the variable is on.
class cSensorCalibrationButton : public cModalFrameButton {
 public:
  cSensorCalibrationButton(const wxString& calibrationVariable, wxWindow* parent, int count,
                           const char* const* names);

 protected:
  cModalFrame* CreateFrame() override;

 private:
  wxString calibrationVariable;
};
