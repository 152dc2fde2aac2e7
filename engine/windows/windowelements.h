// The controls of a batch window. The bound ones show their variable's value and the operable ones write it
// back; a full-screen window uses drawn forms of the label, the view field and the button instead: bold
// 20-point text on rounded panels, large enough for a finger.
#pragma once
#include <wx/panel.h>

#include "batch/number.h"
#include "engine/windows/batchwindow.h"
#include "ui/buttons.h"
#include "ui/viewfield.h"
#include "ui/widgets/buttons.h"

class cVariableViewField : public cVariableSensitiveElement, public cViewField {
 public:
  // decimals 0 to 3 round the value, 100 shows it as it comes.
  cVariableViewField(wxWindow* parent, const wxString& variable, int decimals);
  void ShowValue(const wxString& text) override;

 private:
  int decimals;
};

// The label at the left, the value ending one digit-width from the right edge.
class cAltVariableViewField : public cVariableSensitiveElement, public wxPanel {
 public:
  cAltVariableViewField(wxWindow* parent, const wxString& label, const wxString& variable);
  void ShowValue(const wxString& text) override;
  const wxString& Label() const { return label; }
  const wxString& ValueText() const { return valueText; }

 private:
  void OnPaint(wxPaintEvent& event);

  wxString label;
  wxString valueText;
};

// A value between minimum and maximum on a grid of steps from the minimum, moved by two arrow buttons or typed
// after a double click. All in batch numbers, so that the steps land exactly where decimal arithmetic puts
// them.
class cVariableInputField : public wxPanel, public cVariableSensitiveElement, public cSpinTarget {
 public:
  cVariableInputField(wxWindow* parent, cVariableSetAgent* agent, const wxString& variable, cNumber minimum,
                      cNumber maximum, cNumber step);
  void ShowValue(const wxString& text) override;
  void Step(int direction) override;
  // The typed entry, asked through the control prompts: below the minimum gives the minimum, above the
  // maximum the maximum, otherwise the entry moved down onto the grid of steps. An entry that gives no
  // number writes nothing; with step 0 the entry is only kept within the range.
  void EnterValue();
  cNumber Value() const { return value; }
  cViewField& Field() const { return *field; }

 private:
  void WriteNumber(cNumber number);

  cNumber minimum;
  cNumber maximum;
  cNumber step;
  cNumber value;
  cViewField* field = nullptr;  // a child window
};

class cVariableCheckbox : public cCheckbox, public cVariableSensitiveElement {
 public:
  cVariableCheckbox(wxWindow* parent, const wxString& text, cVariableSetAgent* agent, const wxString& variable);
  void ShowValue(const wxString& text) override;

 private:
  void OnClicked(wxCommandEvent& event);
};

// Starts what its variable stands for: enabled while the variable is 0, a click writes 1.
class cActivationButton : public cButton, public cVariableSensitiveElement {
 public:
  cActivationButton(wxWindow* parent, const wxString& text, cVariableSetAgent* agent, const wxString& variable);
  void ShowValue(const wxString& text) override;

 private:
  void OnClicked(wxCommandEvent& event);
};

// Green while ready (the variable is exactly "0"), grey otherwise; every release over it writes 1.
class cAltActivationButton : public wxPanel, public cVariableSensitiveElement {
 public:
  cAltActivationButton(wxWindow* parent, const wxString& text, cVariableSetAgent* agent, const wxString& variable);
  void ShowValue(const wxString& text) override;
  bool IsReady() const { return ready; }
  const wxString& Caption() const { return caption; }
  void OnLeftUp(wxMouseEvent& event);

 private:
  void OnPaint(wxPaintEvent& event);

  wxString caption;
  bool ready = true;
};

// White text on black.
class cAltLabel : public wxPanel {
 public:
  cAltLabel(wxWindow* parent, const wxString& text);
  const wxString& Text() const { return text; }

 private:
  void OnPaint(wxPaintEvent& event);

  wxString text;
};
