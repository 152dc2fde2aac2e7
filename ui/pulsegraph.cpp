/*
 * Keeps one pulse trace and draws it. SetMeasure and OnPlainCommand each convert their source into
 * a new trace and pass it to Draw, which stores it and redraws through ClearBuffer; that override
 * works out the picture anew from the stored trace and the current buffer size. Export writes the
 * stored trace, so the file does not depend on the panel's size.
 */
#include "ui/pulsegraph.h"

#include <memory>
#include <vector>

#include <wx/graphics.h>
#include <wx/module.h>

#include "core/channels.h"
#include "data/satmeasure.h"
#include "ui/dataprompts_gui.h"

namespace {

// Returns the owning pointer by reference, so that OnRightDown can fill it and the module's OnExit
// can empty it.
std::unique_ptr<cSatGraphPanelContextMenu>& SharedMenu() {
  static std::unique_ptr<cSatGraphPanelContextMenu> menu;
  return menu;
}

// Deletes the shared menu while the window library still runs: a menu outliving it would be freed after
// the toolkit is gone.
class cSatGraphMenuModule : public wxModule {
 public:
  bool OnInit() override { return true; }
  void OnExit() override { SharedMenu().reset(); }

 private:
  wxDECLARE_DYNAMIC_CLASS(cSatGraphMenuModule);
};

wxColour ToColour(const cRgb& rgb) { return wxColour(rgb.red, rgb.green, rgb.blue); }

}  // namespace

// No code here creates the module: the library finds it through this class information and makes
// and initialises it at start-up.
wxIMPLEMENT_DYNAMIC_CLASS(cSatGraphMenuModule, wxModule);

cSatGraphPanelContextMenu::cSatGraphPanelContextMenu() { Append(idExport, "Export"); }

cSatGraphPanel::cSatGraphPanel(wxWindow* parent, bool listening, int deviceNumber, int timeSpanMs, const wxPoint& pos,
                               const wxSize& size, cMouseWheelEventReceiver* wheelTarget, bool borderless)
    : cGraphicPanel(parent, 0, pos, size, borderless ? long(wxTAB_TRAVERSAL) : long(wxSUNKEN_BORDER)),
      timeSpan(timeSpanMs),
      deviceNumber(deviceNumber),
      listening(listening),
      wheelTarget(wheelTarget) {
  if (listening) Subscribe({ch_Unknown}, cc_None, true);
}

void cSatGraphPanel::SetMeasure(const cSatMeasure& measure) {
  // Converted into a local first, so a pulse that yields no trace leaves the kept one untouched.
  cSatTrace stored;
  if (StoredSatTrace(measure, timeSpan, stored)) Draw(std::move(stored));
}

// Not marked handled: every panel of the device takes the same text.
void cSatGraphPanel::OnPlainCommand(cCommand* command) {
  cSatTrace posted;
  if (ParseSatTraceText(command->text, deviceNumber, timeSpan, posted)) Draw(std::move(posted));
}

void cSatGraphPanel::OnMouseWheel(wxMouseEvent& event) {
  // Without a target the wheel turn is simply dropped.
  if (wheelTarget) wheelTarget->OnMouseWheel(event);
}

void cSatGraphPanel::Draw(cSatTrace newTrace) {
  trace = std::move(newTrace);
  // Must be set before ClearBuffer, which otherwise takes its path for a panel without a trace and
  // draws no lines.
  drawn = true;
  ClearBuffer();
  BlitBuffer();
}

void cSatGraphPanel::ClearBuffer() {
  if (!drawn) {
    cGraphicPanel::ClearBuffer();
    return;
  }
  const wxSize size = GetBufferSize();
  // The picture comes before the base call because it supplies the background colour; the lines
  // come after it, on the cleared buffer.
  picture = SatGraphPicture(trace, size.x, size.y);
  backgroundColour = ToColour(picture.background);
  cGraphicPanel::ClearBuffer();
  buffer.SetPen(*wxBLACK_PEN);
  // One-pixel lines as plain pixels: smoothing them costs ten times the time on a long trace.
  if (wxGraphicsContext* context = buffer.GetGraphicsContext()) context->SetAntialiasMode(wxANTIALIAS_NONE);
  // A line needs two points; with fewer, only the background and any dashes appear.
  if (picture.trace.size() >= 2) {
    std::vector<wxPoint> points;
    points.reserve(picture.trace.size());
    for (const cGraphPoint& p : picture.trace) points.emplace_back(p.x, p.y);
    buffer.DrawLines(int(points.size()), points.data());
  }
  for (const auto* dashes : {&picture.fDashes, &picture.fmPrimeDashes})
    for (const cGraphSegment& d : *dashes) buffer.DrawLine(d.from.x, d.from.y, d.to.x, d.to.y);
}

void cSatGraphPanel::OnEnter(wxMouseEvent& event) {
  // The panel is the wheel receiver only while the pointer is over it; OnLeave gives that up
  // again.
  SetWheelReceiver();
  event.Skip();
}

void cSatGraphPanel::OnLeave(wxMouseEvent& event) {
  ReleaseWheelReceiver();
  event.Skip();
}

void cSatGraphPanel::OnRightDown(wxMouseEvent& event) {
  std::unique_ptr<cSatGraphPanelContextMenu>& menu = SharedMenu();
  if (!menu) menu = std::make_unique<cSatGraphPanelContextMenu>();
  // One menu can serve all the panels because its command goes to the window that popped it up, so
  // "Export" acts on the panel that was clicked.
  ShowContextMenu(*menu, event.GetPosition());
}

void cSatGraphPanel::ShowContextMenu(wxMenu& menu, const wxPoint& position) { PopupMenu(&menu, position); }

void cSatGraphPanel::OnExportMenu(wxCommandEvent&) { Export(); }

void cSatGraphPanel::Export() {
  wxString path;
  int filterIndex = 0;
  // False means that no file was chosen, and the export ends without a message.
  if (!GetControlPrompts().ChooseSaveFile(this, "Export Sat Chart", "*.csv", wxString(), path, filterIndex)) return;
  if (!WriteSatExport(path, trace)) SendError("The pulse trace could not be written to \"" + path + "\".");
}

// clang-format off
wxBEGIN_EVENT_TABLE(cSatGraphPanel, cGraphicPanel)
  EVT_ENTER_WINDOW(cSatGraphPanel::OnEnter)
  EVT_LEAVE_WINDOW(cSatGraphPanel::OnLeave)
  EVT_RIGHT_DOWN(cSatGraphPanel::OnRightDown)
  EVT_MENU(cSatGraphPanelContextMenu::idExport, cSatGraphPanel::OnExportMenu)
wxEND_EVENT_TABLE()
