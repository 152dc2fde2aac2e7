// The side bar's box per value type: a check box of its own drawing, labelled in the type's curve colour,
// whose tick becomes the type's chart marker, so that the box reads as a legend entry of the charts.
#pragma once
#include <wx/control.h>

class wxDC;

class cUpdateable;

class cValueCheckbox : public wxControl {
 public:
  cValueCheckbox(wxWindow* parent, cUpdateable* owner, int valueType);

  bool GetValue() const { return ticked; }
  // Raises no event.
  void SetValue(bool on);
  int GetValueType() const { return valueType; }
  // Repaints the whole box.
  bool Enable(bool enable = true) override;
  // What the paint handler draws, on any context of the box's size.
  void Draw(wxDC& dc);

 protected:
  wxSize DoGetBestSize() const override;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnMouse(wxMouseEvent& event);
  // A click: the state flips, the library's check-box event goes out, and the owner redraws.
  void Toggle();

  cUpdateable* owner;
  int valueType;
  bool ticked = false;
  bool pressed = false;
  bool current = false;
};
