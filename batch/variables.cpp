#include "batch/variables.h"

#include "batch/batchclock.h"
#include "batch/builtins.h"
#include "core/channels.h"
#include "core/commandnametable.h"
#include "core/deviceform.h"
#include "core/sourcedcommand.h"
#include "core/tools/fixedpoint.h"
#include "core/varcommand.h"
#include "core/variablestore.h"

#include <memory>
#include <type_traits>

namespace {

constexpr cNumber one(1, 0);

bool IsVariableClassName(const wxString& name) { return GetCommandNameTable()->GetClassKind(name) == cc_Variable; }

// Accepts exactly "Name(#n)" for a device number 0-255, as the device form is written; nothing else.
bool ParseDeviceForm(const wxString& text, wxString& base, int32_t& device) {
  if (!HasDeviceForm(text)) return false;
  cDeviceForm form = SplitDeviceForm(text);
  if (form.name.empty() || form.device < 0 || form.device > 255) return false;
  if (DeviceFormName(form.name, form.device) != text) return false;
  base = form.name;
  device = form.device;
  return true;
}

// A channel reference's full name, Name(#n) or empty, is never built-in; any other's is its base name, which
// does not change, so the answer is kept in the reference.
eBuiltIn BuiltInOf(const cVTVarBase& var) {
  if (var.slot.builtIn < 0) {
    eBuiltIn found = var.Kind() == eValueKind::VarCh ? eBuiltIn::None : FindBuiltIn(var.GetBaseName());
    var.slot.builtIn = static_cast<int32_t>(found);
  }
  return static_cast<eBuiltIn>(var.slot.builtIn);
}

}  // namespace

bool IsBuiltInVariable(const cVTVarBase& var) { return BuiltInOf(var) != eBuiltIn::None; }

bool IsDeviceVariable(const cVTVarBase& var) {
  if (var.Kind() == eValueKind::VarCh) return true;
  uint64_t stamp = cCommandNameTable::ChangeCount();
  if (var.slot.nameStamp != stamp) {
    var.slot.deviceVariable = IsVariableClassName(var.GetBaseName());
    var.slot.nameStamp = stamp;
  }
  return var.slot.deviceVariable;
}

cVariables::cVariables() : timerBase(static_cast<int32_t>(static_cast<uint32_t>(BatchClock().NowMs()))) {}

void cVariables::Reset() {
  for (auto& [name, value] : numericVariables) value = cNumber();
  for (auto& [name, text] : stringVariables) text.clear();
  localFrames.clear();
  localDepth = 0;
  frameStamp = scopeStamp;
}

const cNumber* cVariables::FindLocal(const wxString& baseName) const {
  if (localDepth == 0) return nullptr;
  const FlatFrame& frame = localFrames[localDepth - 1];
  for (size_t i = 0; i < frame.names.size(); ++i)
    if (frame.names[i] == baseName) return &frame.values[i];
  return nullptr;
}

cNumber* cVariables::FindLocalVariable(const cVTVarBase& var) { return LocalSlot(var); }

cNumber* cVariables::LocalSlot(const cVTVarBase& var) {
  if (localDepth == 0) return nullptr;
  // A reference of another scope must not keep this one's entries.
  if (var.GetScope() != this) return const_cast<cNumber*>(FindLocal(var.GetBaseName()));
  FlatFrame& frame = localFrames[localDepth - 1];
  if (var.slot.frames != frame.stamp) {
    const cNumber* found = FindLocal(var.GetBaseName());
    var.slot.localIndex = found != nullptr ? static_cast<int32_t>(found - frame.values.data()) : -1;
    var.slot.frames = frame.stamp;
  }
  return var.slot.localIndex < 0 ? nullptr : &frame.values[static_cast<size_t>(var.slot.localIndex)];
}

cNumber* cVariables::BatchSlot(const cVTVarBase& var) {
  // Entries are never removed, so a found one stays valid; a missing name is looked up again next time,
  // since it may be declared later.
  if (var.slot.batch != nullptr && var.GetScope() == this) return var.slot.batch;
  auto it = numericVariables.find(var.GetBaseName());
  if (it == numericVariables.end()) return nullptr;
  if (var.GetScope() == this) var.slot.batch = &it->second;
  return &it->second;
}

cNumber* cVariables::DirectEntry(const cVTVarBase& var, bool& batch) {
  // The order of SearchNumericValue and StoreNumericValue, as far as it leads to an entry.
  batch = false;
  if (var.GetScope() != this) return nullptr;
  if (cNumber* local = LocalSlot(var)) return local;
  if (BuiltInOf(var) != eBuiltIn::None || IsDeviceVariable(var)) return nullptr;
  batch = true;
  return BatchSlot(var);
}

cNumber* cVariables::SearchedBatchSlot(const cVTVarBase& var) {
  // Reached only past the local, built-in and device steps, whose answers are current at nameStamp.
  cNumber* batch = BatchSlot(var);
  if (batch != nullptr && var.GetScope() == this) var.slot.batchStamp = var.slot.nameStamp;
  return batch;
}

cNumber cVariables::SearchNumericValue(const cVTVarBase& var) {
  if (const cNumber* local = LocalSlot(var)) return *local;
  eBuiltIn builtIn = BuiltInOf(var);
  if (builtIn != eBuiltIn::None) return ReadBuiltIn(builtIn, *this);
  if (IsDeviceVariable(var)) {
    // The store has "" for names it does not hold, which reads as no value.
    cNumber n;
    n.SetFromText(GetVariableStore()->GetValueText(var.GetName()));
    return n;
  }
  const cNumber* batch = SearchedBatchSlot(var);
  return batch == nullptr ? cNumber() : *batch;
}

void cVariables::StoreNumericValue(const cVTVarBase& var, cNumber value) {
  if (cNumber* local = LocalSlot(var)) {
    *local = value;
    return;
  }
  if (WriteBuiltInOrDevice(var, value)) return;
  cNumber* batch = SearchedBatchSlot(var);
  if (batch == nullptr) return;
  TellListener(var.GetBaseName(), value);
  *batch = value;
}

void cVariables::SetValueByName(const wxString& name, cNumber value) {
  if (name.Contains("(")) {
    wxString base;
    int32_t device = 0;
    if (!ParseDeviceForm(name, base, device) || !IsVariableClassName(base)) return;
    cVTVarCh var(base, this);
    var.SetChannel(cValuePointer(new cVTChannel(device)));
    WriteDeviceVariable(var, value);
    return;
  }
  if (WriteBuiltInOrDevice(cVTVar(name, this), value)) return;
  auto it = numericVariables.find(name);
  if (it == numericVariables.end()) return;
  it->second = value;
  TellListener(name, value);
}

bool cVariables::WriteBuiltInOrDevice(const cVTVarBase& var, cNumber value) {
  eBuiltIn builtIn = BuiltInOf(var);
  if (builtIn != eBuiltIn::None) {
    WriteBuiltIn(builtIn, value, *this);
    return true;
  }
  if (!IsDeviceVariable(var)) return false;
  WriteDeviceVariable(var, value);
  return true;
}

void cVariables::StepValue(const cVTVarBase& var, bool up) {
  if (cNumber* local = LocalSlot(var)) {
    *local = up ? cNumber::Add(*local, one) : cNumber::Subtract(*local, one);
    return;
  }
  eBuiltIn builtIn = BuiltInOf(var);
  if (builtIn != eBuiltIn::None) {
    StepBuiltIn(builtIn, up, *this);
    return;
  }
  // First match wins, as for reads and writes: a device variable's step is the device's alone.
  if (IsDeviceVariable(var)) {
    StepDeviceVariable(var, up);
    return;
  }
  cNumber* batch = BatchSlot(var);
  if (batch == nullptr) return;
  *batch = up ? cNumber::Add(*batch, one) : cNumber::Subtract(*batch, one);
}

void cVariables::WriteDeviceVariable(const cVTVarBase& var, cNumber value) {
  ParseCommandLine(var.GetName() + "=" + FormatFixedPoint(value.scaled, value.decimals, false), commandSource);
}

void cVariables::StepDeviceVariable(const cVTVarBase& var, bool up) {
  int channel = GetCommandNameTable()->GetChannel(var.GetBaseName());
  if (channel == ch_Status) {
    int32_t n = cNumber::Truncate(GetNumericValue(var)).scaled;
    if ((up && n == 0) || (!up && n == 1)) {
      // As a command line, so that a step passes the same source check as an assignment.
      ParseCommandLine(var.GetName() + (up ? "=1" : "=0"), commandSource);
    }
  } else if (channel == ch_Setting) {
    PostCommand(std::make_unique<cSourcedCommand>(ch_Unknown, (up ? "++" : "--") + var.GetName(), commandSource), false,
                false);
  }
}

void cVariables::TellListener(const wxString& name, cNumber value) const {
  if (changeListener != nullptr) changeListener->OnVariableChanged(name, value.Format());
}

cNumber cVariables::GetStoredValue(const wxString& name) const {
  if (const cNumber* local = FindLocal(name)) return *local;
  auto it = numericVariables.find(name);
  return it == numericVariables.end() ? cNumber() : it->second;
}

wxString cVariables::GetStringValue(const wxString& name) const {
  if (IsBuiltInString(name)) return ReadBuiltInString(name);
  cVariableStore* store = GetVariableStore();
  if (store->HasStringVariable(name)) return store->GetStringVariable(name);
  auto it = stringVariables.find(name);
  return it == stringVariables.end() ? wxString() : it->second;
}

void cVariables::SetStringValue(const cVTStringVar& var, const wxString& text) {
  SetStringValueByName(var.GetName(), text);
}

void cVariables::SetStringValueByName(const wxString& name, const wxString& text) {
  auto it = stringVariables.find(name);
  if (it != stringVariables.end()) it->second = text;
}

bool cVariables::StringVariableExists(const wxString& name) const {
  return IsBuiltInString(name) || GetVariableStore()->HasStringVariable(name) || stringVariables.count(name) > 0;
}

bool cVariables::DeclareVariable(const cValuePointer& value) {
  auto var = dynamic_cast<const cVTVarBase*>(value.Get());
  if (var == nullptr) return false;
  if (dynamic_cast<const cVTVar*>(var) != nullptr && !VariableExists(*var) &&
      numericVariables.emplace(var->GetBaseName(), cNumber()).second)
    Restamp();
  return true;
}

void cVariables::Restamp() {
  // A reference's local slot keeps a frame's stamp as well: it finds its entry again, the same one.
  scopeStamp = ++lastFrameStamp;
  for (FlatFrame& frame : localFrames)
    if (frame.stamp != 0) frame.stamp = ++lastFrameStamp;
  frameStamp = localDepth > 0 ? localFrames[localDepth - 1].stamp : scopeStamp;
}

bool cVariables::VariableExists(const cVTVarBase& var) const {
  if (FindLocal(var.GetBaseName()) != nullptr) return true;
  if (IsBuiltInVariable(var) || IsDeviceVariable(var)) return true;
  if (dynamic_cast<const cVTVar*>(&var) == nullptr) return true;
  return numericVariables.count(var.GetBaseName()) > 0;
}

bool cVariables::DeclareStringVariable(const cValuePointer& value) {
  auto var = dynamic_cast<const cVTStringVar*>(value.Get());
  if (var == nullptr) return false;
  if (!StringVariableExists(var->GetName())) stringVariables.emplace(var->GetName(), wxString());
  return true;
}

cNumber* cVariables::PushNewLocalFrame(const std::vector<wxString>& names, uint64_t listId) {
  // A reference's direct entry in a frame stays where it is while the frame keeps its stamp, also when the
  // list of frames grows: the frames move, their values with them.
  static_assert(std::is_nothrow_move_constructible_v<FlatFrame>);
  if (localDepth == localFrames.size()) localFrames.emplace_back();
  FlatFrame& frame = localFrames[localDepth++];
  // A name listed twice is one local, found at its first place.
  if (frame.stamp == 0 || listId == 0 || frame.listId != listId) {
    if (frame.stamp == 0 || frame.names != names) {
      frame.names = names;
      frame.stamp = ++lastFrameStamp;
    }
    frame.listId = listId;
  }
  frame.values.assign(names.size(), cNumber());
  frameStamp = frame.stamp;
  return frame.values.data();
}
