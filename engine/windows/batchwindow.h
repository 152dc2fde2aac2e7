// The on-screen batch window: a panel that a program fills with controls bound to its variables, laid out in
// a stack of nested sizers, inside a frame of its own or on a notebook page. The controls hear their device
// variables on the bus and their batch variables from the engine, and write back what the user sets.
#pragma once
#include <array>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "core/commandprocessor.h"
#include "engine/run/batchengine.h"

// The name a variable command stands for as a program writes it: the name, or Fo(#2) for device 2.
wxString QualifiedVariableName(const wxString& name, int device);
// Whether the variable command names the bound variable, without building the qualified name.
bool NamesVariable(const wxString& bound, const wxString& name, int device);

// The part of every bound control that follows its variable.
class cVariableSensitiveElement : public cCommandProcessor {
 public:
  // Without an agent the element never writes (view fields).
  cVariableSensitiveElement(const wxString& variable, cVariableSetAgent* agent);

  // From the engine: a batch variable changed.
  virtual void VariableChanged(const wxString& name, const wxString& value);
  // The user's value; it shows only once it comes back as a change.
  virtual void WriteValue(const wxString& text);
  virtual void ShowValue(const wxString& text) = 0;

  void OnVariableCommand(cVarCommand* command) override;
  wxString GetProcessorName() const override { return "cVariableSensitiveElement " + variable; }
  const wxString& Variable() const { return variable; }

 protected:
  // Called by the control once its window exists: the replay brings the device variable's present value.
  void SubscribeToVariables();

 private:
  wxString variable;
  cVariableSetAgent* agent;  // not owned
};

class cBatchWindow : public wxPanel, public cBatchWindowBase {
 public:
  static constexpr size_t kMaxDepth = 20;
  static constexpr size_t kMaxElements = 200;

  cBatchWindow(wxWindow* parent, cVariableSetAgent* agent, const wxString& title, bool fullScreen);
  ~cBatchWindow() override;

  void Show() override;
  void BeginBox(int orientation, const wxString& title) override;
  void BeginGrid(int columns) override;
  void EndBox() override;
  void AddActivationButton(const wxString& text, const wxString& variable) override;
  void AddSatGraphPanel(int channel) override;
  void AddChartPanel() override {}
  void AddVariableViewField(const wxString& variable, int decimals, const wxString& label) override;
  void AddVariableInputField(const wxString& variable, cNumber minimum, cNumber maximum, cNumber step) override;
  void AddCheckbox(const wxString& text, const wxString& variable) override;
  void AddLabel(const wxString& text) override;
  void VariableChanged(const wxString& name, const wxString& value) override;

  const wxString& Title() const { return title; }
  bool IsFullScreen() const { return fullScreen; }
  size_t Depth() const { return depth; }
  wxSizer* RootSizer() const { return sizers[0]; }
  size_t ElementCount() const { return elementCount; }

 private:
  // False, with a warning, when the sizer stack or the element list is full; the window stays as it was.
  bool HasRoomForBox();
  bool HasRoomForElement();
  void PushSizer(wxSizer* sizer);
  void AddControl(wxWindow* control);
  template <typename tControl>
  void AddBound(tControl* control);

  wxString title;
  cVariableSetAgent* agent;  // not owned
  bool fullScreen;
  std::array<wxSizer*, kMaxDepth> sizers{};  // owned by the panel once shown, each nested in the one below
  size_t depth = 1;
  std::array<cVariableSensitiveElement*, kMaxElements> elements{};  // child windows of the panel
  size_t elementCount = 0;
  bool rootOwned = false;  // the panel holds the root sizer
};
