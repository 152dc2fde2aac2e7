// The one dictionary of command and variable names: for every name, the channel a command of that name
// belongs on and whether a command line may use it. Registering a name on a Variable channel declares the
// variable in the store.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <wx/string.h>

#include "core/namehash.h"

struct cCommandNameEntry {
  int channel;
  bool common;  // accepted by the command-line parser
};

// Refers to the table's own entries: it owns none and must not outlive the table.
using cCommandNameMap = std::unordered_map<wxString, const cCommandNameEntry*, cNameHash>;

class cCommandNameTable {
 public:
  // Registers the built-in names (and declares their variables in the current store).
  cCommandNameTable();
  cCommandNameTable(const cCommandNameTable&) = delete;
  cCommandNameTable& operator=(const cCommandNameTable&) = delete;

  // The first registration of a name wins; later ones change nothing.
  void Register(const wxString& name, int channel, bool common);
  // On channel 10, common.
  void RegisterStatus(const wxString& name);
  // Registers the device form with the plain name's channel and flag; false for an unregistered name.
  bool RegisterForDevice(const wxString& name, int device);
  // Declares the string variable in the store and registers the name on channel 18, common.
  void RegisterStringVariable(const wxString& name);
  // The value type's internal name and its device form on channel 12, not common.
  void RegisterValueTypeNames(int valueType, int device);

  // kNoChannel, cc_None and false for unknown names.
  int GetChannel(const wxString& name) const;
  int GetClassKind(const wxString& name) const;
  bool IsCommon(const wxString& name) const;
  // The common flag of a known name; an unknown one becomes a common user variable (channel 28).
  bool EnsureUserVariable(const wxString& name);
  // Puts every name on the channel into target, overwriting names already there.
  void CollectByChannel(int channel, cCommandNameMap& target) const;

  // Passwords that must never reach a log, a debug view or an outside client: "GPRSPassword", "WIFI_PW" and
  // "UPLOAD_PASSWORD", with or without a device form, registered or not.
  static bool IsSecret(const wxString& name);
  // "Name=value" with the value shown as "***" when Name is secret; any other text unchanged.
  static wxString MaskSecretAssignment(const wxString& text);

  // Grows whenever any table gains a name or the override changes, so that a caller may keep an answer of
  // GetChannel or GetClassKind for as long as the count stays the same.
  static uint64_t ChangeCount() { return changeCount; }

 private:
  friend void SetCommandNameTableOverride(cCommandNameTable* table);
  // Read at every access of a batch variable, so inline. Starts at 1 so that a cache stamped 0 is never
  // current.
  static inline uint64_t changeCount = 1;

  const cCommandNameEntry* Find(const wxString& name) const;

  std::unordered_map<wxString, std::unique_ptr<cCommandNameEntry>, cNameHash> entries;
};

// The process's table, created on the first call.
cCommandNameTable* GetCommandNameTable();
// Makes GetCommandNameTable hand out table (not owned) instead of the process's own; null ends it. For tests.
void SetCommandNameTableOverride(cCommandNameTable* table);
