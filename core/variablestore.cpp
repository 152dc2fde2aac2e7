/*
 * Caches the latest value of each variable, with one map for the application-wide ones (device -1)
 * and one map per device number. Update replaces entries, and the value and text reads go through
 * Find. CreateVariable stores a null entry, which makes a name known to the lists while reads
 * still find no value. String variables live in a separate map and change only once they are
 * declared.
 */
#include "core/variablestore.h"

#include "core/commandnametable.h"
#include "core/devicecollection.h"
#include "core/deviceform.h"
#include "core/tools/fixedpoint.h"
#include "core/varcommand.h"

bool cVariableStore::Update(const cVarCommand& command) {
  auto entry = std::make_unique<cVarEntry>(command.text, command.value, command.integerValued);
  if (command.device == -1) {
    globalVariables[command.name] = std::move(entry);
    return true;
  }
  auto inner = deviceVariables.find(command.device);
  if (inner == deviceVariables.end()) {
    // The collection is asked only while the device has no map yet. A device seen before, or named
    // in CreateVariable, is accepted without asking.
    if (DeviceIndexOf(command.device) < 0) return false;
    inner = deviceVariables.emplace(command.device, VariableMap()).first;
  }
  inner->second[command.name] = std::move(entry);
  return true;
}

const cVarEntry* cVariableStore::FindIn(const VariableMap& map, const wxString& name) {
  auto found = map.find(name);
  // The pointer in a found entry may itself be null, for a variable declared but not yet updated.
  return found == map.end() ? nullptr : found->second.get();
}

const cVarEntry* cVariableStore::Find(const wxString& name, int device) const {
  if (device == -1) return FindIn(globalVariables, name);
  auto inner = deviceVariables.find(device);
  return inner == deviceVariables.end() ? nullptr : FindIn(inner->second, name);
}

int cVariableStore::GetVariableValue(const wxString& name, int device) const {
  const cVarEntry* entry = Find(name, device);
  // 0 means that there is no entry; an entry without a value gives NO_VALUE. Use Find to tell a
  // missing variable from a real 0.
  return entry ? entry->value : 0;
}

wxString cVariableStore::GetVariableText(const wxString& name, int device) const {
  const cVarEntry* entry = Find(name, device);
  if (!entry) return wxString();
  return cCommandNameTable::IsSecret(name) ? wxString("***") : entry->text;
}

wxString cVariableStore::GetValueText(const wxString& name) const {
  size_t form = name.find("(#");
  if (form != wxString::npos) {
    // This is the first closing bracket of the whole name. In "a)(#3)" it stands before the form,
    // so the whole name is looked up as an application-wide one.
    size_t close = name.find(')');
    if (close != wxString::npos && close > form) {
      cDeviceForm split = SplitDeviceForm(name);
      return GetValueTextFor(split.name, split.device);
    }
  }
  return GetValueTextFor(name, -1);
}

wxString cVariableStore::GetValueTextFor(const wxString& name, int device) const {
  const cVarEntry* entry = Find(name, device);
  if (!entry) return wxString();
  // The DDE, HTTP and batch readers come this way: a password never leaves the store as text.
  if (cCommandNameTable::IsSecret(name)) return "***";
  // For a duration with value 90 and text "1:30" this gives "90", while GetVariableText gives
  // "1:30".
  return entry->intValued ? FormatFixedPoint(entry->value, 0, true) : entry->text;
}

void cVariableStore::CreateVariable(const wxString& name) {
  if (!HasDeviceForm(name)) {
    // try_emplace leaves an existing entry alone, so declaring a variable again does not lose its
    // value.
    globalVariables.try_emplace(name);
    return;
  }
  cDeviceForm split = SplitDeviceForm(name);
  deviceVariables[split.device].try_emplace(split.name);
}

bool cVariableStore::SetCurrentDevice(int device) {
  if (DeviceIndexOf(device) < 0 || IsVirtualOrUnknownDevice(device)) return false;
  currentDevice = device;
  return true;
}

void cVariableStore::CreateStringVariable(const wxString& name) { stringVariables.try_emplace(name); }

bool cVariableStore::HasStringVariable(const wxString& name) const { return stringVariables.count(name) > 0; }

wxString cVariableStore::GetStringVariable(const wxString& name) const {
  auto found = stringVariables.find(name);
  return found == stringVariables.end() ? wxString() : found->second;
}

bool cVariableStore::UpdateStringVariable(const cBaseCommand* command) {
  auto* stringVar = dynamic_cast<const cStringVarCommand*>(command);
  if (!stringVar) return false;
  auto found = stringVariables.find(stringVar->text);
  // The command's text is the variable's name and its value the new content. An undeclared name is
  // ignored, yet the answer is still true because the class matched.
  if (found != stringVariables.end()) found->second = stringVar->value;
  return true;
}

wxArrayString cVariableStore::ListNames(bool commonOnly) const {
  const cCommandNameTable* table = GetCommandNameTable();
  auto wanted = [&](const wxString& name) {
    return commonOnly ? table->IsCommon(name) : table->GetChannel(name) != kNoChannel;
  };
  wxArrayString names;
  // Entries are not looked at, so declared variables without a value are listed too. The maps are
  // unordered: callers that need sorted names must sort them.
  for (const auto& [name, entry] : globalVariables)
    if (wanted(name)) names.Add(name);
  for (const auto& [device, variables] : deviceVariables)
    for (const auto& [name, entry] : variables) {
      // The table is asked about the name with its device form, not about the bare name.
      wxString form = DeviceFormName(name, device);
      if (wanted(form)) names.Add(form);
    }
  return names;
}

wxArrayString cVariableStore::ListVariableNames() const { return ListNames(false); }

wxArrayString cVariableStore::ListCommonVariableNames() const { return ListNames(true); }

namespace {
cVariableStore* theStoreOverride = nullptr;
}

cVariableStore* GetVariableStore() {
  static cVariableStore store;
  // The override is looked up at each call, so a pointer fetched earlier still leads to the former
  // store.
  return theStoreOverride ? theStoreOverride : &store;
}

void SetVariableStoreOverride(cVariableStore* store) { theStoreOverride = store; }
