// The values that all engines of the process share: global numbers and texts by name, and the alias commands
// that running plug-ins offer to other programs. None of them is ever cleared as a whole.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <vector>
#include <wx/string.h>

#include "batch/number.h"
#include "batch/values.h"

// Names compare case-sensitively.
std::map<wxString, cNumber>& GlobalNumbers();
std::map<wxString, wxString>& GlobalTexts();

// One value of an alias declaration. A bound name may hold "*1" to "*9", the display text of the call's
// first to ninth parameter value.
struct cAliasDescriptor {
  enum class ePrefix { None, Result, Input, Constant };  // none, "<", ">", "="
  ePrefix prefix = ePrefix::None;
  bool text = false;       // "T"; a constant is numeric
  bool mustExist = false;  // "!": the call waits until this result exists
  bool remove = false;     // "-": the global value goes once read
  double constant = 0;     // for "="
  wxString name;
};

struct cAliasDeclaration {
  wxString nameSpace;
  wxString command;
  std::vector<cAliasDescriptor> descriptors;
};

using cAliasPointer = std::shared_ptr<const cAliasDeclaration>;

// One declaration per namespace and command. A waiting call holds its declaration by the pointer it got, so
// a newer declaration that replaces the entry leaves the call as it was.
class cAliasTable {
 public:
  void Declare(cAliasDeclaration declaration);
  // Null when nothing is declared under the names.
  cAliasPointer Find(const wxString& nameSpace, const wxString& command) const;
  void Clear() { declarations.clear(); }

 private:
  std::vector<cAliasPointer> declarations;
};

cAliasTable& AliasTable();

// The descriptor's name with its parameter references replaced, in one pass from the left. A "*" not
// followed by the digit of a given parameter stays as it is, and substituted texts are not searched again.
wxString BindAliasName(const wxString& name, const std::vector<cValuePointer>& values);
// Every result that must exist is there.
bool IsAliasCallComplete(const cAliasDeclaration& declaration, const std::vector<cValuePointer>& values);
