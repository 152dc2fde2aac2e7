// The warnings page, a text field of lines stamped with the local date and time, filled from the bus with
// every warning of one kind; and the small frame that floats next to the pointer as a graph's tool tip.
#pragma once
#include <cstdint>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/commandprocessor.h"

class cInfoPanel : public wxPanel {
 public:
  // The clock that stamps the lines: ms since 1970 UTC. Null restores the system clock.
  using Clock = int64_t (*)();
  static void SetClock(Clock clock);

  explicit cInfoPanel(wxWindow* parent);

  // Appends the text as one stamped line; the number is not used.
  void AddLine(const wxString& text, int number);
  wxTextCtrl* TextField() const { return text; }

 private:
  wxTextCtrl* text;
};

// Lists the text of every warning command whose kind is the given name, exactly.
class cCommandInfoPanel : public cInfoPanel, public cCommandProcessor {
 public:
  cCommandInfoPanel(wxWindow* parent, const wxString& commandName);
  void OnWarningCommand(cWarningCommand* command) override;

 private:
  wxString commandName;
};

// A borderless one-line frame that passes every mouse event on. It refuses a close request of the window
// system: the window that made it holds it and destroys it.
class cCustomTooltipWindow : public wxFrame {
 public:
  static constexpr int pointerOffset = 20;

  cCustomTooltipWindow(wxWindow* parent, const wxString& text);

  // Relabels the tip, fits it to the text and moves it next to the pointer.
  void ShowText(const wxString& text);
  // Puts the top-left corner 20 pixels right of and below the pointer, in screen coordinates.
  void FollowMouse();
  wxString Text() const { return label->GetLabel(); }

 private:
  void OnMouse(wxMouseEvent& event) { event.Skip(); }
  void OnCloseRequest(wxCloseEvent& event);

  wxStaticText* label;
  wxBoxSizer* sizer;
  wxDECLARE_EVENT_TABLE();
};
