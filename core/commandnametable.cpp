/*
 * Keeps the command names with their channel and a flag that says whether they are common, which
 * command lines require. Nearly every registration goes through Register, which also creates the
 * variable behind a name on a variable channel. Lookups go through Find, and an unknown name
 * yields kNoChannel, cc_None or false. One shared table serves all callers unless an override is
 * set.
 */
#include "core/commandnametable.h"

#include "core/builtinnames.h"
#include "core/channels.h"
#include "core/deviceform.h"
#include "core/tools/texttools.h"
#include "core/valuetypes.h"
#include "core/variablestore.h"

namespace {

const wchar_t* const kSecretNames[] = {L"GPRSPassword", L"GPRSAccessCode", L"WIFI_PW", L"UPLOAD_PASSWORD"};

}  // namespace

cCommandNameTable::cCommandNameTable() {
  for (const cBuiltinName& builtin : BuiltinCommandNames()) {
    if (builtin.channel == ch_StringVar)
      RegisterStringVariable(builtin.name);
    else
      Register(builtin.name, builtin.channel, builtin.common);
  }
}

void cCommandNameTable::Register(const wxString& name, int channel, bool common) {
  // The first registration wins: a known name keeps its channel and flag, and changeCount stays as
  // it is.
  auto [where, inserted] = entries.try_emplace(name);
  if (!inserted) return;
  ++cCommandNameTable::changeCount;
  where->second = std::make_unique<cCommandNameEntry>(cCommandNameEntry{channel, common});
  if (ChannelClassKind(channel) == cc_Variable) GetVariableStore()->CreateVariable(name);
}

void cCommandNameTable::RegisterStatus(const wxString& name) { Register(name, ch_Status, true); }

// The device form takes over the channel and flag of the plain name, which must therefore be
// registered first.
bool cCommandNameTable::RegisterForDevice(const wxString& name, int device) {
  const cCommandNameEntry* entry = Find(name);
  if (!entry) return false;
  Register(DeviceFormName(name, device), entry->channel, entry->common);
  return true;
}

void cCommandNameTable::RegisterStringVariable(const wxString& name) {
  // The string variable is created here because ch_StringVar has the kind cc_String, for which
  // Register creates nothing.
  GetVariableStore()->CreateStringVariable(name);
  Register(name, ch_StringVar, true);
}

// Registers the plain name and the form for this device, both not common, so a command line cannot
// use them.
void cCommandNameTable::RegisterValueTypeNames(int valueType, int device) {
  wxString name = GetValueTypes().GetName(valueType);
  Register(name, ch_ValueVar, false);
  Register(DeviceFormName(name, device), ch_ValueVar, false);
}

const cCommandNameEntry* cCommandNameTable::Find(const wxString& name) const {
  auto found = entries.find(name);
  return found == entries.end() ? nullptr : found->second.get();
}

int cCommandNameTable::GetChannel(const wxString& name) const {
  const cCommandNameEntry* entry = Find(name);
  return entry ? entry->channel : kNoChannel;
}

int cCommandNameTable::GetClassKind(const wxString& name) const {
  const cCommandNameEntry* entry = Find(name);
  return entry ? ChannelClassKind(entry->channel) : cc_None;
}

bool cCommandNameTable::IsCommon(const wxString& name) const {
  const cCommandNameEntry* entry = Find(name);
  return entry && entry->common;
}

bool cCommandNameTable::EnsureUserVariable(const wxString& name) {
  // An existing name is never moved to ch_UserVar; the answer is then its common flag, whatever
  // its channel.
  if (const cCommandNameEntry* entry = Find(name)) return entry->common;
  Register(name, ch_UserVar, true);
  return true;
}

// Adds to the target without clearing it. The entries still belong to this table, so the pointers
// must not outlive it.
void cCommandNameTable::CollectByChannel(int channel, cCommandNameMap& target) const {
  for (const auto& [name, entry] : entries)
    if (entry->channel == channel) target[name] = entry.get();
}

bool cCommandNameTable::IsSecret(const wxString& name) {
  // "WIFI_PW(#3)" is cut to "WIFI_PW", so the device form counts as secret too.
  wxString plain = HasDeviceForm(name) ? name.BeforeFirst('(') : name;
  for (const wchar_t* secret : kSecretNames)
    if (plain == secret) return true;
  return false;
}

// "WIFI_PW=abc" becomes "WIFI_PW=***"; text without "=" or with an ordinary name comes back
// unchanged.
wxString cCommandNameTable::MaskSecretAssignment(const wxString& text) {
  size_t equals = text.find('=');
  if (equals == wxString::npos) return text;
  // A pass-through reply to the settings poll carries the network and upload passwords.
  const bool settingsReply =
      text.StartsWith("ReceivedBatchBusComJobResponse(") && ReplyCommandCode("00" + text.substr(equals + 1)) == "S";
  if (!settingsReply && !IsSecret(text.substr(0, equals))) return text;
  return text.substr(0, equals + 1) + "***";
}

namespace {

// Not owned: whoever sets it must reset it to null before deleting that table.
cCommandNameTable* theTableOverride = nullptr;

}  // namespace

cCommandNameTable* GetCommandNameTable() {
  if (theTableOverride) return theTableOverride;
  static std::unique_ptr<cCommandNameTable> table = std::make_unique<cCommandNameTable>();
  return table.get();
}

void SetCommandNameTableOverride(cCommandNameTable* table) {
  theTableOverride = table;
  // Known names may differ from now on, so the count rises as it does for a new name.
  ++cCommandNameTable::changeCount;
}

