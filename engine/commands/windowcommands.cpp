// Window.*: the windows a program builds. The window side carries them out through the engine's window host;
// element commands go to the top level and do nothing while no level is open.
#include <algorithm>
#include <optional>
#include <wx/defs.h>

#include "core/tools/decimaltext.h"
#include "core/tools/texttools.h"
#include "engine/commands/commandtable.h"
#include "engine/run/batchengine.h"
#include "engine/run/valueconversion.h"

namespace {

// A command that namespace Window does not have is refused at once, without asking the plug-in aliases.
int32_t RejectUnknown(const cCommandCall& call) { return call.Fail("Unknown command " + BoundOutsideText(call.Name())); }

// The check of each command: whether its kinds fit, and the tail of the message when they do not. A tail that
// starts with the namespace is the whole message.
struct cWindowCheck {
  bool (*fits)(const std::vector<int32_t>& kinds);
  const char* message;
};

bool NoParameters(const std::vector<int32_t>& k) { return k.empty(); }
bool OneString(const std::vector<int32_t>& k) { return k.size() == 1 && IsString(k[0]); }
bool NoneOrOneString(const std::vector<int32_t>& k) { return k.empty() || OneString(k); }
bool VariableAndOptionalNumber(const std::vector<int32_t>& k) {
  return (k.size() == 1 || k.size() == 2) && IsVariable(k[0]) && (k.size() == 1 || IsNumeric(k[1]));
}
bool StringAndVariable(const std::vector<int32_t>& k) { return k.size() == 2 && IsString(k[0]) && IsVariable(k[1]); }
bool VariableAndThreeNumbers(const std::vector<int32_t>& k) {
  return k.size() == 4 && IsVariable(k[0]) && IsNumeric(k[1]) && IsNumeric(k[2]) && IsNumeric(k[3]);
}

int32_t CheckWith(const cCommandCall& call, const cWindowCheck& check) {
  if (check.fits(call.kinds)) return call.Accept();
  const wxString tail = check.message;
  return call.Fail(tail.StartsWith("Window.") ? tail : call.Name() + tail);
}

template <const cWindowCheck& check>
int32_t Check(const cCommandCall& call) {
  return CheckWith(call, check);
}

constexpr cWindowCheck none{NoParameters, " command does not take any parameters"};
constexpr cWindowCheck noneShort{NoParameters, " command takes no parameters"};
constexpr cWindowCheck oneString{OneString, " command takes one string as parameter"};
constexpr cWindowCheck viewField{VariableAndOptionalNumber,
                                 "Window.CreateVariableViewField command takes one variable as parameter"};
constexpr cWindowCheck labeledViewField{
    StringAndVariable, "Window.CreateLabeledVariableViewField command takes one string and one variable as parameter"};
constexpr cWindowCheck inputField{
    VariableAndThreeNumbers, "Window.CreateVariableInputField comand takes one variable and three numeric parameters"};
constexpr cWindowCheck textAndVariable{StringAndVariable, " command takes a string and a variable as parameters"};
constexpr cWindowCheck optionalTitle{NoneOrOneString, " command only takes one optional string parameter"};
constexpr cWindowCheck optionalChannel{NoneOrOneString, " command takes no parameters or a channel identifier"};

// The window of the top level, null when none is open.
cBatchWindowBase* Top(const cCommandCall& call) {
  const cBatchWindowLevel* top = call.engine.TopWindow();
  return top != nullptr ? top->window : nullptr;
}

// The text of a text parameter, nothing for any other value.
std::optional<wxString> TextOf(const cValuePointer& value) {
  if (AsText(value.Get()) == nullptr) return std::nullopt;
  return ValueToText(value);
}

// The name a numeric-variable parameter is bound by (Fo(#2) for one device's variable), nothing for any other.
std::optional<wxString> VariableOf(const cValuePointer& value) {
  const cVTVarBase* variable = AsNumericVariable(value.Get());
  if (variable == nullptr) return std::nullopt;
  return variable->GetName();
}

// Refuses the level beyond the last one with a warning, leaving the stack as it was.
bool HasRoomForLevel(cCommandCall& call) {
  if (call.engine.WindowCount() < cBatchEngine::kMaxWindowLevels) return true;
  call.engine.SendWarning(call.Name() + ": no more than 10 batch windows can be open at a time");
  return false;
}

template <eBatchWindowKind kind, bool fullScreen = false>
void CreateLevel(cCommandCall& call) {
  cBatchWindowHost* host = call.engine.WindowHost();
  if (host == nullptr || !HasRoomForLevel(call)) return;
  cBatchWindowBase* window = nullptr;
  switch (kind) {
    case eBatchWindowKind::Frame: window = host->CreateFrameWindow(call.engine, fullScreen); break;
    case eBatchWindowKind::NotebookTab: window = host->CreateTabWindow(call.engine); break;
    case eBatchWindowKind::WebWindow: window = host->CreateWebWindow(call.engine); break;
  }
  if (window != nullptr) call.engine.PushWindow({window, kind});
}

void Show(cCommandCall& call) {
  const cBatchWindowLevel* top = call.engine.TopWindow();
  if (top == nullptr) return;
  if (top->kind == eBatchWindowKind::Frame) {
    if (cBatchWindowHost* host = call.engine.WindowHost()) host->ShowFrame(top->window);
  } else if (top->kind == eBatchWindowKind::WebWindow) {
    top->window->Show();
  }
}

void Close(cCommandCall& call) {
  const cBatchWindowLevel* top = call.engine.TopWindow();
  if (top == nullptr || top->kind != eBatchWindowKind::Frame) return;
  cBatchWindowBase* window = top->window;
  call.engine.PopWindow();
  if (cBatchWindowHost* host = call.engine.WindowHost()) host->DestroyFrame(window);
}

void CloseAll(cCommandCall& call) { call.engine.CloseAllWindows(); }

void CreateLabel(cCommandCall& call) {
  cBatchWindowBase* top = Top(call);
  const std::optional<wxString> text = TextOf(call.values[0]);
  if (top != nullptr && text) top->AddLabel(*text);
}

// Decimals beyond what a field can show are limited to 0..3; without the parameter the text shows as it comes.
void CreateVariableViewField(cCommandCall& call) {
  cBatchWindowBase* top = Top(call);
  const std::optional<wxString> variable = VariableOf(call.values[0]);
  if (top == nullptr || !variable) return;
  int decimals = 100;
  if (call.values.size() == 2) decimals = std::clamp(ValueToInt(call.values[1]).value_or(0), 0, 3);
  top->AddVariableViewField(*variable, decimals, wxString());
}

void CreateLabeledVariableViewField(cCommandCall& call) {
  cBatchWindowBase* top = Top(call);
  const std::optional<wxString> label = TextOf(call.values[0]);
  const std::optional<wxString> variable = VariableOf(call.values[1]);
  if (top != nullptr && label && variable) top->AddVariableViewField(*variable, 0, *label);
}

// The limits and the step in the normal form of a number of three decimals at most.
cNumber NormalNumber(const cValuePointer& value) {
  cNumber number;
  if (ValueToNumber(value).HasValue()) number.SetFromDouble(ValueToDouble(value));
  else number = cNumber::None();
  return number;
}

void CreateVariableInputField(cCommandCall& call) {
  cBatchWindowBase* top = Top(call);
  const std::optional<wxString> variable = VariableOf(call.values[0]);
  if (top == nullptr || !variable) return;
  top->AddVariableInputField(*variable, NormalNumber(call.values[1]), NormalNumber(call.values[2]),
                             NormalNumber(call.values[3]));
}

template <void (cBatchWindowBase::*add)(const wxString&, const wxString&)>
void CreateBoundControl(cCommandCall& call) {
  cBatchWindowBase* top = Top(call);
  const std::optional<wxString> text = TextOf(call.values[0]);
  const std::optional<wxString> variable = VariableOf(call.values[1]);
  if (top != nullptr && text && variable) (top->*add)(*text, *variable);
}

template <int orientation>
void CreateBox(cCommandCall& call) {
  cBatchWindowBase* top = Top(call);
  if (top == nullptr) return;
  top->BeginBox(orientation, call.values.empty() ? wxString() : TextOf(call.values[0]).value_or(wxString()));
}

// A grid has two columns; a title given to it is not drawn.
void CreateGrid(cCommandCall& call) {
  if (cBatchWindowBase* top = Top(call)) top->BeginGrid(2);
}

void Finish(cCommandCall& call) {
  if (cBatchWindowBase* top = Top(call)) top->EndBox();
}

// A channel text with anything but digits, blanks and minus signs gives the no-value channel.
void CreateSatGraphPanel(cCommandCall& call) {
  cBatchWindowBase* top = Top(call);
  if (top == nullptr) return;
  int channel = -1;
  if (!call.values.empty()) channel = ParseIntOrNone(ValueToText(call.values[0]), true);
  top->AddSatGraphPanel(channel);
}

void CreateChartPanel(cCommandCall& call) {
  if (cBatchWindowBase* top = Top(call)) top->AddChartPanel();
}

const cCommandRow rows[] = {
    {"Window", "Create", Check<none>, CreateLevel<eBatchWindowKind::Frame>},
    {"Window", "CreateFullscreen", Check<none>, CreateLevel<eBatchWindowKind::Frame, true>},
    {"Window", "CreateTab", Check<none>, CreateLevel<eBatchWindowKind::NotebookTab>},
    {"Window", "CreateHtml", Check<none>, CreateLevel<eBatchWindowKind::WebWindow>},
    {"Window", "Show", Check<none>, Show},
    {"Window", "Close", Check<none>, Close},
    {"Window", "CloseAll", Check<none>, CloseAll},
    {"Window", "Finish", Check<none>, Finish},
    {"Window", "FinishRow", Check<none>, Finish},
    {"Window", "FinishColumn", Check<none>, Finish},
    {"Window", "FinishGrid", Check<none>, Finish},
    {"Window", "CreateChartPanel", Check<noneShort>, CreateChartPanel},
    {"Window", "CreateLabel", Check<oneString>, CreateLabel},
    {"Window", "CreateVariableViewField", Check<viewField>, CreateVariableViewField},
    {"Window", "CreateLabeledVariableViewField", Check<labeledViewField>, CreateLabeledVariableViewField},
    {"Window", "CreateVariableInputField", Check<inputField>, CreateVariableInputField},
    {"Window", "CreateActivationButton", Check<textAndVariable>,
     CreateBoundControl<&cBatchWindowBase::AddActivationButton>},
    {"Window", "CreateCheckbox", Check<textAndVariable>, CreateBoundControl<&cBatchWindowBase::AddCheckbox>},
    {"Window", "CreateRow", Check<optionalTitle>, CreateBox<wxHORIZONTAL>},
    {"Window", "CreateColumn", Check<optionalTitle>, CreateBox<wxVERTICAL>},
    {"Window", "CreateGrid", Check<optionalTitle>, CreateGrid},
    {"Window", "CreateSatGraphPanel", Check<optionalChannel>, CreateSatGraphPanel},
    {"Window", "*", RejectUnknown, nullptr},
};

}  // namespace

std::span<const cCommandRow> WindowCommandRows() { return rows; }
