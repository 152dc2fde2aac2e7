/*
 * Holds the global numbers, the global texts and the alias table, one of each for all engines of
 * the process, and carries out alias calls over them. An alias ties a command's values to global
 * names: inputs and constants are written to the globals, results are read back into program
 * variables. IsAliasCallComplete tells whether the required results exist, and DeliverAliasCall
 * moves the values. Both form names with BindAliasName, so they look at the same entries.
 */
#include "engine/run/globalvalues.h"

#include "batch/batchparser.h"
#include "engine/run/batchengine.h"
#include "engine/run/valueconversion.h"

std::map<wxString, cNumber>& GlobalNumbers() {
  static std::map<wxString, cNumber> numbers;
  return numbers;
}

std::map<wxString, wxString>& GlobalTexts() {
  static std::map<wxString, wxString> texts;
  return texts;
}

cAliasTable& AliasTable() {
  static cAliasTable table;
  return table;
}

void cAliasTable::Declare(cAliasDeclaration declaration) {
  auto entry = std::make_shared<const cAliasDeclaration>(std::move(declaration));
  for (cAliasPointer& old : declarations) {
    if (old->nameSpace == entry->nameSpace && old->command == entry->command) {
      // Replaces the pointer, not the declaration behind it: a call that still holds the old
      // pointer goes on with the old declaration.
      old = std::move(entry);
      return;
    }
  }
  declarations.push_back(std::move(entry));
}

cAliasPointer cAliasTable::Find(const wxString& nameSpace, const wxString& command) const {
  for (const cAliasPointer& declaration : declarations)
    if (declaration->nameSpace == nameSpace && declaration->command == command) return declaration;
  return nullptr;
}

// Puts the display text of a value in place of "*1" to "*9". With the values "A" and "B", "Rack*2"
// becomes "RackB", while "*3" stays as written. Only one digit is read, so "*12" is the first
// value followed by "2".
wxString BindAliasName(const wxString& name, const std::vector<cValuePointer>& values) {
  wxString bound;
  for (size_t i = 0; i < name.size(); ++i) {
    const wxUniChar c = name[i];
    if (c == '*' && i + 1 < name.size()) {
      const wxUniChar d = name[i + 1];
      // Anything but 1 to 9 gets an index past the end, which fails the next test and leaves the
      // '*' as an ordinary character.
      const size_t index = d >= '1' && d <= '9' ? static_cast<size_t>(d.GetValue() - '1') : values.size();
      if (index < values.size()) {
        bound += ValueToDisplayText(values[index]);
        ++i;
        continue;
      }
    }
    bound += c;
  }
  return bound;
}

bool IsAliasCallComplete(const cAliasDeclaration& declaration, const std::vector<cValuePointer>& values) {
  for (const cAliasDescriptor& d : declaration.descriptors) {
    // Inputs, constants and optional results never hold up a call.
    if (d.prefix != cAliasDescriptor::ePrefix::Result || !d.mustExist) continue;
    const wxString name = BindAliasName(d.name, values);
    if (d.text ? GlobalTexts().count(name) == 0 : GlobalNumbers().count(name) == 0) return false;
  }
  return true;
}

void cBatchEngine::DeliverAliasCall(const cAliasDeclaration& declaration, const std::vector<cValuePointer>& values) {
  // Counts values, not descriptors: a constant uses up none, and a descriptor without a prefix
  // uses up one and ignores it. For constant, input, result and two values, the input gets the
  // first and the result the second.
  size_t index = 0;
  using ePrefix = cAliasDescriptor::ePrefix;
  for (const cAliasDescriptor& d : declaration.descriptors) {
    if (d.prefix == ePrefix::Constant) {
      cNumber constant;
      constant.SetFromDouble(d.constant);
      GlobalNumbers()[BindAliasName(d.name, values)] = constant;
      continue;
    }
    // With too few values the delivery ends here, and what earlier descriptors moved stays.
    if (index >= values.size()) return;
    const cValuePointer& value = values[index++];
    if (d.prefix == ePrefix::None) continue;
    const wxString name = BindAliasName(d.name, values);
    if (d.prefix == ePrefix::Input) {
      if (d.text)
        GlobalTexts()[name] = ValueToText(value);
      else
        GlobalNumbers()[name] = ValueToNumber(value);
    } else if (d.text) {
      auto found = GlobalTexts().find(name);
      // A missing optional result sets the variable to an empty text, or to 0 for a number, rather
      // than leaving its old value.
      SetStringVariable(GetStringVariableName(value), found != GlobalTexts().end() ? found->second : wxString());
      if (d.remove && found != GlobalTexts().end()) GlobalTexts().erase(found);
    } else {
      auto found = GlobalNumbers().find(name);
      SetNumericVariable(value, found != GlobalNumbers().end() ? found->second : cNumber(0, 0));
      // Erased only after its value has been handed over; a later call that requires this result
      // must wait for a new one.
      if (d.remove && found != GlobalNumbers().end()) GlobalNumbers().erase(found);
    }
  }
}
