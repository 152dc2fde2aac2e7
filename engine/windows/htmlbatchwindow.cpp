/*
 * Describes a batch window to a monitoring server instead of drawing it. The layout calls only
 * record elements in order and mirror the variables they show; Show then posts the element list,
 * and later the changed values, as JSON text. One HTTP request runs at a time: SendNext starts it,
 * and RequestEnded frees it and calls SendNext again. Two pending flags remember what came up
 * meanwhile.
 */
#include "engine/windows/htmlbatchwindow.h"

#include "core/channels.h"
#include "core/commandnametable.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/traceline.h"
#include "core/varcommand.h"
#include "engine/windows/batchwindow.h"
#include "net/monitoringserver.h"

namespace {

void Trace(const wxString& text) { WriteTraceLine(text.utf8_string()); }

wxString Quoted(const wxString& text) { return "\"" + JsonEscaped(text) + "\""; }

void AppendUnicodeEscape(wxString& out, unsigned unit) { out += wxString::Format("\\u%04x", unit); }

}  // namespace

wxString JsonEscaped(const wxString& text) {
  wxString out;
  out.reserve(text.length() + 8);
  for (wxUniChar c : text) {
    const unsigned code = c.GetValue();
    switch (code) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (code < 0x20 || code >= 0x7f) {
          if (code > 0xffff) {
            const unsigned rest = code - 0x10000;
            AppendUnicodeEscape(out, 0xd800 + (rest >> 10));
            AppendUnicodeEscape(out, 0xdc00 + (rest & 0x3ff));
          } else {
            AppendUnicodeEscape(out, code);
          }
        } else {
          out += c;
        }
    }
  }
  return out;
}

// The agent is ignored, as this window never writes a variable.
cHtmlBatchWindow::cHtmlBatchWindow(cVariableSetAgent*, const wxString& title) : title(title) {
  Subscribe({ch_Unknown, ch_DevSetting, ch_Status, ch_Setting, ch_ValueVar, ch_OtherVars, ch_UserVar}, cc_None, true);
}

cHtmlBatchWindow::~cHtmlBatchWindow() { Unsubscribe(); }

void cHtmlBatchWindow::Record(const wxString& kind, const wxString& info, const wxString& additionalInfo) {
  elements.push_back({kind, info, additionalInfo});
}

// Passwords stay on this computer, whatever element shows them.
void cHtmlBatchWindow::AddMirroredVariable(const wxString& name) {
  Trace("HTML: Add variable " + name);
  if (cCommandNameTable::IsSecret(name) || mirroredIndex.count(name) != 0) return;
  // The index is taken before the push, when the size is still the position that the new entry
  // will get.
  mirroredIndex.emplace(name, mirrored.size());
  // The two values differ from the start, so the first TakeValueText reports the variable even if
  // no change has come by then.
  mirrored.push_back({name, "0", wxString()});
}

void cHtmlBatchWindow::BeginBox(int orientation, const wxString& boxTitle) {
  Record(orientation == wxVERTICAL ? "VerticalBoxSizer" : "HorizontalBoxSizer", boxTitle);
}

void cHtmlBatchWindow::BeginGrid(int columns) { Record("GridSizer", wxString::Format("%d", columns)); }

// The list is flat: the nesting shows only in the order of the begin and end records.
void cHtmlBatchWindow::EndBox() { Record("SizerEnd"); }

void cHtmlBatchWindow::AddLabel(const wxString& text) { Record("Label", text); }

void cHtmlBatchWindow::AddVariableViewField(const wxString& variable, int, const wxString&) {
  Record("VariableViewField", variable);
  AddMirroredVariable(variable);
}

void cHtmlBatchWindow::AddCheckbox(const wxString& text, const wxString& variable) {
  Record("Checkbox", text, variable);
  AddMirroredVariable(variable);
}

void cHtmlBatchWindow::AddActivationButton(const wxString& text, const wxString& variable) {
  Record("ActivationButton", text, variable);
  AddMirroredVariable(variable);
}

void cHtmlBatchWindow::AddSatGraphPanel(int channel) {
  Record("SatGraphPanel", FormatFixedPoint(channel, 0, true));
  // Channel 2 gives "%SATGraph(#2)", the same form that OnPlainCommand makes from the command
  // text, so that the two meet in the index.
  AddMirroredVariable(channel == -1 ? wxString("%SATGraph") : "%SATGraph(#" + wxString::Format("%d", channel) + ")");
}

wxString cHtmlBatchWindow::ElementListText() const {
  wxString text = " [ ";
  for (size_t i = 0; i < elements.size(); ++i) {
    const cElement& e = elements[i];
    text += " { " + Quoted("Element") + ": " + Quoted(e.kind);
    if (!e.info.empty()) text += ", " + Quoted("Info") + ": " + Quoted(e.info);
    if (!e.additionalInfo.empty()) text += ", " + Quoted("AInfo") + ": " + Quoted(e.additionalInfo);
    text += " }";
    if (i + 1 < elements.size()) text += ",\n";
  }
  return text + " ] ";
}

wxString cHtmlBatchWindow::TakeValueText() {
  wxString text = " [ ";
  bool first = true;
  for (cMirrored& variable : mirrored) {
    // Compared with the value last put into a text, not with each change: a variable that went
    // from 5 to 6 and back to 5 between two calls is left out.
    if (variable.current == variable.sent) continue;
    variable.sent = variable.current;
    if (!first) text += ",";
    first = false;
    text += " { " + Quoted("Variable") + ": " + Quoted(variable.name) + ", " + Quoted("Value") + ": " +
            Quoted(variable.current) + " } ";
  }
  return text + " ]\n";
}

// Without a host no request is made and request stays null, which SendNext relies on. The warning
// comes once per window.
void cHtmlBatchWindow::Post(const wxString& path, const wxString& text) {
  const cMonitoringServer server = ReadMonitoringServer();
  if (server.host.empty()) {
    if (!hostWarned) WarnAboutMonitoring("The HTML batch window is not sent: MonitoringServerHost is not set");
    hostWarned = true;
    return;
  }
  request = std::make_unique<cHttpClient>(server.host, server.port, path, "Datei", text, this);
}

// The element list goes first; the values follow once it has ended, so that the service knows the elements.
void cHtmlBatchWindow::Show() {
  listPending = true;
  SendNext();
}

void cHtmlBatchWindow::SendNext() {
  // The flags stay set while a request runs, and RequestEnded comes back here for them.
  if (request) return;
  if (listPending) {
    listPending = false;
    // The values are to follow the list even when no variable has changed.
    changesPending = true;
    Post(kWindowPath, ElementListText());
    // Still null when no host is set; then no notification will come, so the values are dealt with
    // at once.
    if (request) return;
  }
  if (!changesPending) return;
  changesPending = false;
  const wxString text = TakeValueText();
  Trace("HTTP: Sending: " + text);
  Post(kValuesPath, text);
}

void cHtmlBatchWindow::VariableChanged(const wxString& name, const wxString& value) {
  auto found = mirroredIndex.find(name);
  if (found == mirroredIndex.end()) return;
  // Only the newest value is kept, so changes that arrive during a request go out together in the
  // next one. Secret names never entered the index and have already been turned away above.
  mirrored[found->second].current = value;
  changesPending = true;
  SendNext();
}

void cHtmlBatchWindow::OnVariableCommand(cVarCommand* command) {
  // Mirrored names are as the program wrote them, so "Fo" of device 2 has to be looked up as
  // "Fo(#2)".
  VariableChanged(QualifiedVariableName(command->name, command->device), command->text);
}

void cHtmlBatchWindow::OnPlainCommand(cCommand* command) {
  if (!command->text.StartsWith("SATGraph")) return;
  const wxString name = command->text.BeforeFirst('=');
  Trace("HTML: Process satgraph command:" + name);
  // The split is at the first "=", so any further one stays part of the value.
  VariableChanged("%" + name, command->text.AfterFirst('='));
}

// An error and a response end alike, so a failed request does not hold up the next. The reset has
// to come before SendNext, which does nothing while a request exists.
void cHtmlBatchWindow::RequestEnded(const char* trace) {
  WriteTraceLine(trace);
  // The client's notification is its last act: it may go now.
  request.reset();
  SendNext();
}

void cHtmlBatchWindow::OnError() { RequestEnded("HTTP: BATCHWINDOW: ONERROR"); }

void cHtmlBatchWindow::OnResponse(const wxString&) { RequestEnded("HTTP: BATCHWINDOW: ONCOMPLETE"); }
