// What the batch-window tests share: a real engine with the command table and the window manager installed, a
// frame that holds windows made by hand, an agent that records what the controls write, a subscriber that
// plays the devices on the bus, and a text form of a window's sizer tree.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/statbox.h>

#include "core/channels.h"
#include "core/varcommand.h"
#include "engine/windows/batchwindow.h"
#include "engine/windows/windowelements.h"
#include "engine/windows/windowmanager.h"
#include "tests/engine/commands/commandsfixture.h"
#include "tests/ui/support/controltest.h"
#include "ui/pulsegraph.h"
#include "ui/widgets/statictext.h"

namespace windowstest {

// Every write of a control as "name=text".
class RecordingAgent : public cVariableSetAgent {
 public:
  wxString GetAgentKeyword() override { return "TEST"; }
  void SetVariable(const wxString& name, const wxString& valueText) override {
    writes.push_back((name + "=" + valueText).utf8_string());
  }
  // The writes since the last call.
  std::vector<std::string> Take() { return std::exchange(writes, {}); }

  std::vector<std::string> writes;
};

// The flags of a sizer item that the windows set, in a fixed order.
inline std::string FlagText(int flags) {
  std::string text;
  if ((flags & wxEXPAND) != 0) text += "expand ";
  if ((flags & wxALIGN_CENTER_VERTICAL) != 0) text += "centre ";
  if ((flags & wxALL) == wxALL) text += "all ";
  return text.empty() ? "-" : text.substr(0, text.size() - 1);
}

inline std::string Utf8(const wxString& text) { return text.utf8_string(); }

inline std::string WindowText(wxWindow* w) {
  if (auto* c = dynamic_cast<cVariableViewField*>(w)) return "view " + Utf8(c->Variable());
  if (auto* c = dynamic_cast<cAltVariableViewField*>(w)) return "altview " + Utf8(c->Label()) + " " + Utf8(c->Variable());
  if (auto* c = dynamic_cast<cVariableInputField*>(w)) return "input " + Utf8(c->Variable());
  if (auto* c = dynamic_cast<cVariableCheckbox*>(w)) return "checkbox " + Utf8(c->GetLabel()) + " " + Utf8(c->Variable());
  if (auto* c = dynamic_cast<cActivationButton*>(w)) return "button " + Utf8(c->GetLabel()) + " " + Utf8(c->Variable());
  if (auto* c = dynamic_cast<cAltActivationButton*>(w)) return "altbutton " + Utf8(c->Caption()) + " " + Utf8(c->Variable());
  if (auto* c = dynamic_cast<cAltLabel*>(w)) return "altlabel " + Utf8(c->Text());
  if (auto* c = dynamic_cast<cStaticText*>(w)) return "label " + Utf8(c->GetLabel());
  if (auto* c = dynamic_cast<cSatGraphPanel*>(w)) {
    const wxSize size = c->GetSize();
    const bool sunken = (c->GetWindowStyleFlag() & wxSUNKEN_BORDER) != 0;
    return "satgraph " + std::to_string(size.x) + "x" + std::to_string(size.y) + (sunken ? " sunken" : "");
  }
  return "window";
}

// "V{ H(0 expand all 5){ label a(0 centre all 2) } }": each sizer with its items, each item with its
// proportion, flags and border.
inline std::string SizerText(wxSizer* sizer) {
  std::string text;
  if (auto* box = dynamic_cast<wxStaticBoxSizer*>(sizer))
    text = "box[" + Utf8(box->GetStaticBox()->GetLabel()) + "] " + (box->GetOrientation() == wxVERTICAL ? "V" : "H");
  else if (auto* grid = dynamic_cast<wxFlexGridSizer*>(sizer))
    text = "grid" + std::to_string(grid->GetCols()) + " gaps " + std::to_string(grid->GetHGap()) + "," +
           std::to_string(grid->GetVGap());
  else if (auto* box = dynamic_cast<wxBoxSizer*>(sizer))
    text = box->GetOrientation() == wxVERTICAL ? "V" : "H";
  text += "{";
  for (wxSizerItem* item : sizer->GetChildren()) {
    text += " ";
    text += item->IsSizer() ? SizerText(item->GetSizer()) : WindowText(item->GetWindow());
    text += "(" + std::to_string(item->GetProportion()) + " " + FlagText(item->GetFlag()) + " " +
            std::to_string(item->GetBorder()) + ")";
  }
  return text + " }";
}

class WindowsTest : public commandtest::CommandsTest {
 protected:
  WindowsTest() : frame(new wxFrame(nullptr, wxID_ANY, "windows", wxPoint(0, 0), wxSize(600, 400))) {
    frame->Show();
    cBatchEngine::InstallWindowHost(&manager);
    table->Register("Fo", ch_ValueVar, true);
    for (int number : {1, 2, 12}) devices.Add(number);
    instruments = &Make("instruments", {}, cc_None, false);
  }
  ~WindowsTest() override {
    engine.reset();
    cBatchEngine::InstallWindowHost(nullptr);
    frame->DestroyChildren();
    frame->Destroy();
    FlushDestroyed();
  }

  // Lets the windows that went with Destroy go now.
  static void FlushDestroyed() {
    for (int i = 0; i < 3; ++i) wxTheApp->ProcessIdle();
  }
  // The program is left running after its lines, so that its end does not close the windows.
  void Start(const std::string& program) { NewEngine(program + "delay 1000\n"); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine->Step();
  }
  cBatchWindow* NewWindow(bool fullScreen = false) {
    return new cBatchWindow(frame, &agent, "Batch Window", fullScreen);
  }
  // A device's variable command on the bus; device -1 for the global variable.
  void PostVariable(const wxString& name, const wxString& text, int device = -1, int channel = ch_ValueVar) {
    instruments->PostCommand(std::make_unique<cVarCommand>(channel, name, text, device));
  }

  qvtest::cModalGuard guard;
  wxFrame* frame;
  RecordingAgent agent;
  cBatchWindowManager manager;
  bustest::RecordingProcessor* instruments = nullptr;  // plays the devices
};

}  // namespace windowstest
