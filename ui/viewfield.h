// The read-only value displays: a small sunken box with one right-aligned bold line of text. cViewField only
// draws what its owner sets; the others follow a bus variable, colour themselves by a status variable, blink,
// or show the teaching instrument's light level as PAR.
#pragma once
#include <wx/panel.h>

#include "core/commandprocessor.h"
#include "core/globaltimer.h"
#include "ui/binding.h"

class cViewField : public wxPanel {
 public:
  // Sizes itself in bold zeros: six for the default size, n for a size of (n, 0); any other size is kept.
  cViewField(wxWindow* parent, const wxString& text, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize);

  // Repaints only when the text changes.
  void SetText(const wxString& text);
  const wxString& GetText() const { return shown; }
  // Every colour change repaints the field.
  bool SetBackgroundColour(const wxColour& colour) override;

 private:
  void OnPaint(wxPaintEvent& event);

  wxString shown;
};

// Shows a global variable: the value text of its variable commands, and the value of plain commands
// "name=value".
class cValueViewField : public cViewField, public cCommandProcessor {
 public:
  // subscribeNow false leaves the subscription to a derived class, once its own binding is in place.
  cValueViewField(const wxString& name, int channel, wxWindow* parent, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, bool subscribeNow = true);
  // Bound to the value type's internal name on channel 12, in the value type's colour; kNoValueType binds
  // nothing.
  cValueViewField(int valueType, wxWindow* parent, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, bool subscribeNow = true);

  // Binds the field to another value type and shows the store's text for it at once; the colour stays.
  void SetValueType(int valueType);
  const wxString& GetVariableName() const { return name.Text(); }
  virtual void ShowStoredValue();

  void OnPlainCommand(cCommand* command) override;
  void OnVariableCommand(cVarCommand* command) override;
  wxString GetProcessorName() const override { return "cValueViewField " + name.Text(); }

 protected:
  void SubscribeTo(std::initializer_list<int> channels);
  // Marks the command handled and shows its text.
  void ShowCommand(cVarCommand& command);

  cBoundName name;
};

// Shows one device's variable; ignores global and plain commands.
class cDeviceValueViewField : public cValueViewField {
 public:
  cDeviceValueViewField(const wxString& name, int channel, wxWindow* parent, int device,
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
  cDeviceValueViewField(int valueType, wxWindow* parent, int device, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize);

  // Follows another device and shows the store's text for it at once.
  void SetDevice(int number);
  int GetDevice() const { return device; }
  void ShowStoredValue() override;

  void OnPlainCommand(cCommand* command) override;
  void OnVariableCommand(cVarCommand* command) override;

 private:
  int device;
};

// A value type's field whose background turns to the status colour while a global status variable is not 0.
class cValueViewFieldWithStatusColourChange : public cValueViewField {
 public:
  cValueViewFieldWithStatusColourChange(wxWindow* parent, int valueType, const wxString& statusName,
                                        const wxColour& statusColour);

  void OnVariableCommand(cVarCommand* command) override;

 private:
  cBoundName statusName;
  wxColour statusColour;
  wxColour normalColour;
};

// A field that its owner switches to blinking: 20 slow ticks of blue, 20 of white. It is not on the bus.
class cBlinkingViewField : public cViewField, public cGlobalTimer {
 public:
  cBlinkingViewField(wxWindow* parent, const wxString& text, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize);

  // Blinking starts from the normal colour; switching it on again while on does not restart the count, and
  // switching it off restores the normal colour at once.
  void SetBlinking(bool on);
  bool IsBlinking() const { return blinking; }

  void OnSlowTick() override { OnBlinkTick(); }
  virtual void OnBlinkTick();

 private:
  struct cPhase {
    int ticks;
    wxColour colour;
  };
  cPhase blink;
  cPhase normal;
  int counter = 0;
  bool blinking = false;
};

// The teaching instrument's actinic light level "SI" of one device, shown as its PAR.
class cBramelParViewField : public cViewField, public cCommandProcessor {
 public:
  cBramelParViewField(wxWindow* parent, int device);

  void OnVariableCommand(cVarCommand* command) override;
  wxString GetProcessorName() const override { return "cBramelParViewField"; }

 private:
  int device;
};
