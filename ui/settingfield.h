// The editable numeric fields: a setting field steps a device setting by its arrows and the wheel, or sends a
// typed value once it passes the entry pattern; a spin field holds a local number within limits. Built on them:
// the labelled setting row and the device clock box.
#pragma once
#include <wx/panel.h>

#include "core/commandprocessor.h"
#include "core/wheelreceiver.h"
#include "ui/binding.h"
#include "ui/buttons.h"
#include "ui/viewfield.h"

class cDeviceValueViewField;

// A field that owns a setting box: the box hands it the typed values and the wheel steps.
class cSettingViewFieldParent : public wxPanel, public cSpinTarget {
 public:
  using wxPanel::wxPanel;
  virtual void SendValue(const wxString& text) = 0;
};

// The value box of a setting field. A double click asks for a value.
class cSettingViewField : public cViewField, public cMouseWheelEventReceiver {
 public:
  cSettingViewField(wxWindow* parent, const wxString& text, const wxPoint& pos, const wxSize& size, bool allowNoValue);

  void OnMouseWheel(wxMouseEvent& event) override;
  // The "Enter Value" question and its check; sends a valid entry to the owning field.
  void AskValue();

 private:
  bool allowNoValue;
};

// A device setting (-1 for the global one) with its two arrows. With autoDisable it is grey and inert while the
// setting has no value.
class cSettingField : public cSettingViewFieldParent, public cCommandProcessor {
 public:
  cSettingField(wxWindow* parent, const wxPoint& pos, const wxSize& size, const wxString& name, int device = -1,
                bool autoDisable = false);

  void SendValue(const wxString& text) override;
  void Step(int count) override;
  void SetEditable(bool on);
  bool IsEditable() const { return editable; }
  const wxString& GetText() const { return box->GetText(); }
  cSettingViewField* Box() const { return box; }
  cSpinButton* UpButton() const { return up; }
  cSpinButton* DownButton() const { return down; }

  void OnVariableCommand(cVarCommand* command) override;
  wxString GetProcessorName() const override { return "cSettingField " + name.Text(); }

 private:
  cBoundName name;
  int device;
  bool autoDisable;
  bool editable = true;
  cSettingViewField* box;
  cSpinButton* up;
  cSpinButton* down;
};

// A local integer within limits; inert and empty when maximum is below minimum.
class cSpinViewField : public cViewField, public cMouseWheelEventReceiver, public cSpinTarget {
 public:
  cSpinViewField(wxWindow* parent, int minimum, int maximum, const wxString& text,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

  void OnMouseWheel(wxMouseEvent& event) override;
  void Step(int count) override;

 private:
  int minimum;
  int maximum;
};

class cSpinField : public wxPanel {
 public:
  cSpinField(wxWindow* parent, int minimum, int maximum, const wxString& text, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize);

  const wxString& GetText() const { return box->GetText(); }
  cSpinViewField* Box() const { return box; }

 private:
  cSpinViewField* box;
};

// A label and a global setting field with auto-disable in one row.
class cSettingPanel : public wxPanel {
 public:
  cSettingPanel(wxWindow* parent, const wxString& label, const wxPoint& pos, const wxSize& size, const wxString& name);

  cSettingField* Field() const { return field; }

 private:
  cSettingField* field;
};

// The device's date and time with a button that sets the instrument clock from the PC.
class cSyncDeviceTimePanel : public wxPanel {
 public:
  cSyncDeviceTimePanel(wxWindow* parent, int device);

  // Follows another device with both clock fields.
  void SetDevice(int device);
  cDeviceValueViewField* DateField() const { return date; }
  cDeviceValueViewField* TimeField() const { return time; }

 private:
  cDeviceValueViewField* date;
  cDeviceValueViewField* time;
};
