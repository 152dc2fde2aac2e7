// The latest value of every variable, per device, with the system's string variables and the current device.
// The router feeds it from every variable command before delivery; anybody may read it.
#pragma once
#include <map>
#include <memory>
#include <unordered_map>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/namehash.h"

class cBaseCommand;
class cVarCommand;

// The cached value of one variable.
class cVarEntry {
 public:
  cVarEntry(const wxString& text, int value, bool intValued) : text(text), value(value), intValued(intValued) {}
  virtual ~cVarEntry() = default;

  wxString text;
  int value;       // NO_VALUE for none
  bool intValued;  // the value text is value as an integer, not text
};

class cVariableStore {
 public:
  // Stores the command's value under its device. False for a device that the store has never seen and the
  // device collection does not know; nothing is stored then.
  bool Update(const cVarCommand& command);
  // Null for unknown names and devices and for declared variables without value. The entry dies at the next
  // update of that variable: keep no pointer across a post.
  const cVarEntry* Find(const wxString& name, int device) const;
  int GetVariableValue(const wxString& name, int device) const;
  wxString GetVariableText(const wxString& name, int device) const;
  // The text reads give "***" for a secret name (cCommandNameTable::IsSecret) that has a value.
  // The value text of "Name" or "Name(#3)": the integer for int-valued entries ("- 5"), else the text.
  wxString GetValueText(const wxString& name) const;
  wxString GetValueTextFor(const wxString& name, int device) const;
  // Declares "Name" or "Name(#3)" without a value; the device's map is made without asking the collection.
  void CreateVariable(const wxString& name);

  // Refused (false, nothing changes) for a device that the collection does not know or that is virtual.
  bool SetCurrentDevice(int device);
  int CurrentDevice() const { return currentDevice; }

  // Makes a string variable with the empty text unless it exists.
  void CreateStringVariable(const wxString& name);
  bool HasStringVariable(const wxString& name) const;
  wxString GetStringVariable(const wxString& name) const;
  // Sets an existing string variable from a cStringVarCommand; false only for a command of another class.
  bool UpdateStringVariable(const cBaseCommand* command);

  // The system-wide variables that the name table knows, then each device's in their device form.
  wxArrayString ListVariableNames() const;
  // The same, restricted to names that the table marks common.
  wxArrayString ListCommonVariableNames() const;

 private:
  using VariableMap = std::unordered_map<wxString, std::unique_ptr<cVarEntry>, cNameHash>;

  static const cVarEntry* FindIn(const VariableMap& map, const wxString& name);
  wxArrayString ListNames(bool commonOnly) const;

  int currentDevice = 0;
  VariableMap globalVariables;
  std::unordered_map<int, VariableMap> deviceVariables;
  std::map<wxString, wxString> stringVariables;
};

// The process's store.
cVariableStore* GetVariableStore();
// Makes GetVariableStore hand out store (not owned) instead of the process's own; null ends it. For tests.
void SetVariableStoreOverride(cVariableStore* store);
