/*
 * Builds a panel of controls from a program's calls. Boxes and grids are pushed on a stack of
 * sizers, and a new control goes into the sizer on top; bound controls are also entered in an
 * element list. Values come in from the bus through OnVariableCommand and from the engine through
 * VariableChanged, and both ways end in ShowValue. What the user sets goes out through WriteValue
 * to the agent.
 */
#include "engine/windows/batchwindow.h"

#include <wx/statbox.h>

#include "core/channels.h"
#include "core/tools/texttools.h"
#include "core/tools/traceline.h"
#include "core/varcommand.h"
#include "engine/windows/windowelements.h"
#include "ui/pulsegraph.h"
#include "ui/widgets/statictext.h"

namespace {

void WarnAboutLayout(const wxString& text) {
  cCommandProcessor bus;
  bus.SendWarning(text);
}

}  // namespace

// A negative device means a variable without a device, whose name stays as it is.
wxString QualifiedVariableName(const wxString& name, int device) {
  if (device < 0) return name;
  return name + "(#" + wxString::Format("%d", device) + ")";
}

bool NamesVariable(const wxString& bound, const wxString& name, int device) {
  if (device < 0) return bound == name;
  // The shortest suffix, as in "(#2)", has four characters, so a bound name no more than three
  // longer than the variable's cannot match.
  if (bound.length() <= name.length() + 3 || !bound.StartsWith(name)) return false;
  // The whole rest is compared, not just its start: "Fo(#12)" is not taken for device 1 of "Fo".
  return bound.compare(name.length(), wxString::npos, "(#" + wxString::Format("%d", device) + ")") == 0;
}

cVariableSensitiveElement::cVariableSensitiveElement(const wxString& variable, cVariableSetAgent* agent)
    : variable(variable), agent(agent) {}

void cVariableSensitiveElement::SubscribeToVariables() {
  Subscribe({ch_DevSetting, ch_Status, ch_Setting, ch_ValueVar, ch_OtherVars, ch_UserVar}, cc_None, true);
}

void cVariableSensitiveElement::OnVariableCommand(cVarCommand* command) {
  if (NamesVariable(variable, command->name, command->device)) ShowValue(command->text);
}

void cVariableSensitiveElement::VariableChanged(const wxString& name, const wxString& value) {
  if (name == variable) ShowValue(value);
}

void cVariableSensitiveElement::WriteValue(const wxString& text) {
  if (agent != nullptr) agent->SetVariable(variable, text);
}

cBatchWindow::cBatchWindow(wxWindow* parent, cVariableSetAgent* agent, const wxString& title, bool fullScreen)
    : wxPanel(parent, 0, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      title(title),
      agent(agent),
      fullScreen(fullScreen) {
  // The root sizer is level 0 of the stack and counts in depth, which therefore starts at 1.
  sizers[0] = new wxBoxSizer(wxVERTICAL);
}

cBatchWindow::~cBatchWindow() {
  // A window that was never shown still owns its layout.
  if (!rootOwned) delete sizers[0];
}

void cBatchWindow::Show() {
  SetSizer(sizers[0], true);
  // From here on the panel deletes the root sizer, so the destructor must leave it alone.
  rootOwned = true;
}

bool cBatchWindow::HasRoomForBox() {
  if (depth < kMaxDepth) return true;
  // The root takes one of the 20 levels, which leaves 19 for boxes and grids.
  WarnAboutLayout(wxString::Format("Batch window: no more than %d boxes can be nested", int(kMaxDepth - 1)));
  return false;
}

// AddBound writes into a fixed array without a check of its own, so each caller asks here first,
// before it creates the control.
bool cBatchWindow::HasRoomForElement() {
  if (elementCount < kMaxElements) return true;
  WarnAboutLayout(
      wxString::Format("Batch window: no more than %d bound elements fit into one window", int(kMaxElements)));
  return false;
}

void cBatchWindow::PushSizer(wxSizer* sizer) {
  // The enclosing sizer takes ownership here; deleting the root therefore deletes every nested
  // sizer too.
  sizers[depth - 1]->Add(sizer, 0, wxEXPAND | wxALL, 5);
  sizers[depth++] = sizer;
}

void cBatchWindow::BeginBox(int orientation, const wxString& boxTitle) {
  if (!HasRoomForBox()) return;
  if (boxTitle.empty()) {
    PushSizer(new wxBoxSizer(orientation));
    return;
  }
  auto* box = new wxStaticBox(this, 0, boxTitle, wxDefaultPosition, wxDefaultSize, 0, "groupBox");
  PushSizer(new wxStaticBoxSizer(box, orientation));
}

void cBatchWindow::BeginGrid(int columns) {
  if (HasRoomForBox()) PushSizer(new wxFlexGridSizer(columns, 0, 0));
}

void cBatchWindow::EndBox() {
  // The root is never popped, so sizers[depth - 1] stays valid however many surplus calls come.
  if (depth > 1) --depth;
}

void cBatchWindow::AddControl(wxWindow* control) {
  wxSizer* sizer = sizers[depth - 1];
  // Centring across a vertical box is what it does anyway; the flag is only wanted where it has an effect.
  auto* box = dynamic_cast<wxBoxSizer*>(sizer);
  // The cast also matches titled boxes, as wxStaticBoxSizer derives from wxBoxSizer. A grid gives
  // null and keeps the centring flag.
  const int centre = box != nullptr && box->GetOrientation() == wxVERTICAL ? 0 : wxALIGN_CENTER_VERTICAL;
  sizer->Add(control, 0, centre | wxALL, fullScreen ? 8 : 2);
}

// A template because the control is needed both as a window for the sizer and as a
// variable-sensitive element for the list; the concrete type converts to either.
template <typename tControl>
void cBatchWindow::AddBound(tControl* control) {
  AddControl(control);
  elements[elementCount++] = control;
}

void cBatchWindow::AddLabel(const wxString& text) {
  if (fullScreen) AddControl(new cAltLabel(this, text));
  else AddControl(new cStaticText(this, 0, text));
}

void cBatchWindow::AddVariableViewField(const wxString& variable, int decimals, const wxString& label) {
  if (!HasRoomForElement()) return;
  if (fullScreen) AddBound(new cAltVariableViewField(this, label, variable));
  else AddBound(new cVariableViewField(this, variable, decimals));
}

void cBatchWindow::AddVariableInputField(const wxString& variable, cNumber minimum, cNumber maximum, cNumber step) {
  if (HasRoomForElement()) AddBound(new cVariableInputField(this, agent, variable, minimum, maximum, step));
}

void cBatchWindow::AddCheckbox(const wxString& text, const wxString& variable) {
  if (!HasRoomForElement()) return;
  WriteTraceLine(("BATCHWINDOW: Create checkbox " + BoundOutsideText(text)).utf8_string());
  AddBound(new cVariableCheckbox(this, text, agent, variable));
}

void cBatchWindow::AddActivationButton(const wxString& text, const wxString& variable) {
  if (!HasRoomForElement()) return;
  if (fullScreen) AddBound(new cAltActivationButton(this, text, agent, variable));
  else AddBound(new cActivationButton(this, text, agent, variable));
}

// The graph is not entered in the element list, so it needs no room there and VariableChanged does
// not reach it.
void cBatchWindow::AddSatGraphPanel(int channel) {
  // The graph of the touch screen goes without a border, the windowed one sunken.
  const wxSize size = fullScreen ? wxSize(200, 150) : wxSize(130, 100);
  AddControl(new cSatGraphPanel(this, true, channel, 100, wxDefaultPosition, size, nullptr, fullScreen));
}

void cBatchWindow::VariableChanged(const wxString& name, const wxString& value) {
  // Each element gets every change and compares the name itself, so several controls can show the
  // same variable.
  for (size_t i = 0; i < elementCount; ++i) elements[i]->VariableChanged(name, value);
}
