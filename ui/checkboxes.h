// The check boxes and radio buttons bound to status and setting variables, and the curve program boxes that
// also follow the combined programs. Each takes its variable's commands and posts the user's clicks.
#pragma once
#include <wx/radiobut.h>

#include "core/commandprocessor.h"
#include "ui/binding.h"
#include "ui/controllogic.h"
#include "ui/widgets/buttons.h"

// A status switch: ticked while the variable is above 0; disabled while a name of its list is not 0 (or, with
// invertEnable, only enabled while one is). disableOnClick keeps a ticked box disabled until the next status.
class cStatusCheckbox : public cCheckbox, public cCommandProcessor {
 public:
  cStatusCheckbox(const wxString& name, wxWindow* parent, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, bool disableOnClick = false, int count = 0,
                  const char* const* names = nullptr, bool invertEnable = false);

  void OnVariableCommand(cVarCommand* command) override;
  wxString GetProcessorName() const override { return "cStatusCheckbox " + name.Text(); }

 protected:
  // The inverted box's constructor: ticked for 0 or below, clicks post the opposite, no macro lines.
  cStatusCheckbox(const wxString& name, wxWindow* parent, const wxString& label, const wxPoint& pos, const wxSize& size,
                  bool disableOnClick, int count, const char* const* names, bool invertEnable, bool inverted);

 private:
  void OnClicked(wxCommandEvent& event);

  cBoundName name;
  cDisableList disableList;
  bool disableOnClick;
  bool invertEnable;
  bool inverted;
};

class cInvertedStatusCheckbox : public cStatusCheckbox {
 public:
  cInvertedStatusCheckbox(const wxString& name, wxWindow* parent, const wxString& label,
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                          bool disableOnClick = false, int count = 0, const char* const* names = nullptr);
};

// Mirrors a status variable; always disabled.
class cShowStatusCheckbox : public cCheckbox, public cCommandProcessor {
 public:
  cShowStatusCheckbox(const wxString& name, wxWindow* parent, const wxString& label, bool invert = false,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

  void OnVariableCommand(cVarCommand* command) override;
  wxString GetProcessorName() const override { return "cShowStatusCheckbox " + name.Text(); }

 private:
  cBoundName name;
  bool invert;
};

// An on/off device setting; the third state stands for any other value, the no-value marker included.
class cSettingCheckbox : public cCheckbox, public cCommandProcessor {
 public:
  cSettingCheckbox(wxWindow* parent, const wxString& label, const wxString& name, int uncheckedValue = 0,
                   int checkedValue = 1);

  void OnVariableCommand(cVarCommand* command) override;
  wxString GetProcessorName() const override { return "cSettingCheckbox " + name.Text(); }

 private:
  void OnClicked(wxCommandEvent& event);

  cBoundName name;
  int checkedValue;
  int uncheckedValue;
};

// One value of a choice: ticked while the variable holds it. The box of 0 cannot be unticked by hand.
class cValueChoiceCheckbox : public cCheckbox, public cCommandProcessor {
 public:
  cValueChoiceCheckbox(wxWindow* parent, const wxString& name, int chosenValue, int channel);

  void OnVariableCommand(cVarCommand* command) override;
  wxString GetProcessorName() const override { return "cValueChoiceCheckbox " + name.Text(); }

 private:
  void OnClicked(wxCommandEvent& event);

  cBoundName name;
  int chosenValue;
  int channel;
};

// One value of a setting of one device (or the global one, -1) in a radio group.
class cSettingRadioButton : public wxRadioButton, public cCommandProcessor {
 public:
  // startsGroup gives it the library's group-start style.
  cSettingRadioButton(wxWindow* parent, const wxString& label, const wxPoint& pos, const wxSize& size, bool startsGroup,
                      const wxString& name, int device, int value);

  void OnVariableCommand(cVarCommand* command) override;
  wxString GetProcessorName() const override { return "cSettingRadioButton " + name.Text(); }

 private:
  void OnClicked(wxCommandEvent& event);

  cBoundName name;
  int value;
  int device;
};

// The status box of a curve program "LC", "IC" or "REC": ticked also while a combined program ("LCR",
// "ICR") runs the curve it stands for.
class cCurveStatusCheckbox : public cCheckbox, public cCommandProcessor {
 public:
  cCurveStatusCheckbox(const wxString& name, wxWindow* parent, const wxString& label,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, int count = 0,
                       const char* const* names = nullptr);

  void OnVariableCommand(cVarCommand* command) override;
  wxString GetProcessorName() const override { return "cCurveStatusCheckbox " + name.Text(); }

 private:
  void OnClicked(wxCommandEvent& event);

  cBoundName name;
  cDisableList disableList;
  cCurvePrograms programs;
};

// Posts a status switch's click: the variable on channel 10, then the batch line while a macro is recorded.
void PostStatusClick(cCommandProcessor& sender, const wxString& name, int value, bool recordMacro = true);
