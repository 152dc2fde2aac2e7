// The push buttons of the panels: buttons that post a command text, status buttons that start a device
// action, switch buttons for status switches, and the arrow buttons that step a numeric field while held.
#pragma once
#include <vector>
#include <wx/bmpbuttn.h>

#include "core/commandprocessor.h"
#include "core/globaltimer.h"
#include "ui/binding.h"
#include "ui/controllogic.h"
#include "ui/widgets/buttons.h"

// Asks before a button acts, once its owner set a question.
class cControlWithConfirmationDialog {
 public:
  virtual ~cControlWithConfirmationDialog() = default;
  void SetConfirmation(const wxString& message, const wxString& caption);
  // True at once without a question; otherwise only when the user answers OK.
  bool Confirm();

 private:
  bool questionOn = false;
  wxString message;
  wxString caption;
};

// Posts its command text on its channel when clicked (and confirmed).
class cCommandButton : public cButton, public cCommandProcessor, public cControlWithConfirmationDialog {
 public:
  cCommandButton(const wxString& command, wxWindow* parent, const wxString& label, int channel = ch_Unknown);
  wxString GetProcessorName() const override { return "cCommandButton " + command; }

 private:
  void OnClicked(wxCommandEvent& event);

  wxString command;
  int channel;
};

class cCommandBitmapButton : public wxBitmapButton, public cCommandProcessor {
 public:
  cCommandBitmapButton(const wxString& command, int channel, wxWindow* parent, const wxBitmap& bitmap);
  wxString GetProcessorName() const override { return "cCommandBitmapButton " + command; }

 private:
  void OnClicked(wxCommandEvent& event);

  wxString command;
  int channel;
};

// Starts a device action: a click posts the status variable as 1; the device sets it back to 0 when done.
// The button is disabled while a name of its list was last reported above 0.
class cStatusButton : public cButton, public cCommandProcessor, public cControlWithConfirmationDialog {
 public:
  cStatusButton(const wxString& name, wxWindow* parent, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, bool disableOnClick = false, int count = 0,
                const char* const* names = nullptr);

  void OnVariableCommand(cVarCommand* command) override;
  wxString GetProcessorName() const override { return "cStatusButton " + name.Text(); }
  bool IsOn() const { return on; }

 protected:
  // A refusal here stops the click before anything is posted.
  virtual bool CanPost(wxCommandEvent& event);
  virtual void OnStateChanged(bool on);
  // Calls OnStateChanged only on a change.
  void SetOn(bool state);

  // Clear for a button whose state only the device's report changes, never its own click.
  bool stateFollowsClick = true;

 private:
  void OnClicked(wxCommandEvent& event);

  cBoundName name;
  cDisableList disableList;
  bool disableOnClick;
  bool on = false;
};

// The Fo, Fm button: refuses while the measuring light is off or the actinic light on.
class cFoFmButton : public cStatusButton {
 public:
  using cStatusButton::cStatusButton;

 protected:
  bool CanPost(wxCommandEvent& event) override;
};

// A toggle for status switches: on (on label) while the switch name that turned it on is not 0. A click
// posts the active name as 1 or 0.
class cStatusSwitchButton : public cButton, public cCommandProcessor {
 public:
  cStatusSwitchButton(const wxString& name, wxWindow* parent, const wxString& offLabel, const wxString& onLabel,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, int count = 0,
                      const char* const* names = nullptr, bool subscribeNow = true);

  // The button also shows this variable's state.
  void AddStatusName(const wxString& name);
  void OnVariableCommand(cVarCommand* command) override;
  wxString GetProcessorName() const override { return "cStatusSwitchButton " + switchNames[0].Text(); }
  bool IsOn() const { return on; }
  const wxString& ActiveName() const { return activeName; }

 protected:
  virtual bool CanPost(wxCommandEvent& event);

  bool offline = false;  // while set, status commands change nothing

 private:
  void OnClicked(wxCommandEvent& event);

  std::vector<cBoundName> switchNames;
  cDisableList disableList;
  wxString activeName;
  wxString offLabel;
  wxString onLabel;
  bool on = false;
};

// A switch button that stays as it is while the device collection is offline.
class cStatusSwitchButtonDisableOffline : public cStatusSwitchButton {
 public:
  cStatusSwitchButtonDisableOffline(const wxString& name, wxWindow* parent, const wxString& offLabel,
                                    const wxString& onLabel, const wxPoint& pos = wxDefaultPosition,
                                    const wxSize& size = wxDefaultSize, int count = 0,
                                    const char* const* names = nullptr);

  void OnPlainCommand(cCommand* command) override;
};

// What an arrow button steps: positive up, negative down; 1 a small step, more a big one.
class cSpinTarget {
 public:
  virtual ~cSpinTarget() = default;
  virtual void Step(int delta) = 0;
};

// A small arrow that steps its target at the press and, while held, again after a pause, then faster.
class cSpinButton : public wxBitmapButton, public cGlobalTimer {
 public:
  cSpinButton(wxWindow* parent, wxWindowID id, bool up, int step, cSpinTarget* target);

  void OnSlowTick() override;
  wxString GetTimerName() const override { return "cSpinButton"; }
  bool Enable(bool enable = true) override;
  // The window's enabled state; the timer client's is IsStarted.
  using wxBitmapButton::IsEnabled;
  bool IsStarted() const { return cGlobalTimer::IsEnabled(); }
  bool IsRepeating() const { return repeating; }

 private:
  void OnMouse(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void StopRepeat();

  int step;
  cSpinTarget* target;
  int counter = 0;
  bool repeating = false;

  wxDECLARE_EVENT_TABLE();
};

// The triangle of an arrow button: 5 by 7 pixels, black on transparent.
wxBitmap SpinArrowBitmap(bool up);
