// The data of a parsed batch program: literals, texts, tokens, channel numbers and references to variables.
// A reference holds a name and the program's variable scope; the scope keeps in it where the name led the
// last time, so that reads and writes in a loop do not search by name again.
#pragma once
#include "batch/countedptr.h"
#include "batch/number.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <wx/string.h>

class cVariables;
class cVTBase;

class cValuePointer : public cCountedPtrBI<cVTBase> {
 public:
  cValuePointer() = default;
  explicit cValuePointer(cVTBase* fresh) : cCountedPtrBI<cVTBase>(fresh) {}
  ~cValuePointer() override = default;
  cValuePointer(const cValuePointer&) = default;
  cValuePointer& operator=(const cValuePointer&) = default;

  // Forwards to the value's Print; an empty pointer must not be printed.
  virtual std::ostream& Print(std::ostream& out) const;
};

// The concrete type of a value, so that the step loop tells values apart without a type test.
enum class eValueKind : uint8_t { Other, Number, Var, VarCh, Text, StringVar, Token, Channel };

class cVTBase {
 public:
  cVTBase() = default;
  virtual ~cVTBase() = default;
  virtual std::ostream& Print(std::ostream& out) const = 0;
  virtual cValuePointer Clone() const = 0;
  eValueKind Kind() const { return valueKind; }

 protected:
  explicit cVTBase(eValueKind kind) : valueKind(kind) {}

 private:
  eValueKind valueKind = eValueKind::Other;
};

class cVTNumberBase : public cVTBase {
 public:
  virtual cNumber GetNumber() const = 0;

 protected:
  explicit cVTNumberBase(eValueKind kind) : cVTBase(kind) {}
};

class cVTNumber : public cVTNumberBase {
 public:
  explicit cVTNumber(cNumber n) : cVTNumberBase(eValueKind::Number), number(n) {}
  // A literal as the scanner reads it: a decimal number, or with isClock a time such as 8:00 or 1:30:15.
  cVTNumber(const std::string& literal, bool isClock);

  std::ostream& Print(std::ostream& out) const override;
  cValuePointer Clone() const override;
  cNumber GetNumber() const override { return number; }
  // GetNumber without the virtual call, for the step loop.
  cNumber StoredNumber() const { return number; }
  void SetNumber(cNumber n) { number = n; }

 private:
  cNumber number;
};

class cVTVarBase : public cVTNumberBase {
 public:
  cVTVarBase(const wxString& name, cVariables* scope, eValueKind kind = eValueKind::Var)
      : cVTNumberBase(kind), name(name), scope(scope) {}

  // The name, " (", the current value, ")".
  std::ostream& Print(std::ostream& out) const override;
  cNumber GetNumber() const override;
  // The full name by which the scope finds the variable.
  virtual wxString GetName() const { return name; }

  // The base name: for a channel variable the name without its channel.
  const wxString& GetBaseName() const { return name; }
  cVariables* GetScope() const { return scope; }
  // Assigns a number or a numeric variable's value; anything else is reported on stdout and dropped.
  void SetValue(const cValuePointer& value) const;

  // Where the scope found this name. Only the scope reads and writes it; a copy starts without.
  struct Slot {
    uint64_t frames = 0;       // the stamp of the innermost frame that localIndex belongs to; 0 is never current
    cNumber* local = nullptr;  // unused, kept for the layout of the slot
    int32_t localIndex = -1;   // the entry in that frame, -1 for none
    cNumber* batch = nullptr;  // the batch variable's entry, which lives as long as the scope
    int32_t builtIn = -1;      // the eBuiltIn of the name, -1 until looked up
    // Whether the name is a device variable, as the command-name table said at its change count nameStamp;
    // devices register names while a program runs, so a changed count asks again.
    uint64_t nameStamp = 0;
    bool deviceVariable = false;
    // The change count at which the whole search last ended at the batch entry; 0 is never current.
    uint64_t batchStamp = 0;
  };
  mutable Slot slot;

 private:
  wxString name;      // without the leading "$"
  cVariables* scope;  // not owned; the program object outlives its values
};

class cVTVar : public cVTVarBase {
 public:
  using cVTVarBase::cVTVarBase;
  cValuePointer Clone() const override;
};

// A variable of one device: Fo(#3), or Fo(#n) with the channel taken from the variable n at each use.
class cVTVarCh : public cVTVarBase {
 public:
  cVTVarCh(const wxString& name, cVariables* scope) : cVTVarBase(name, scope, eValueKind::VarCh) {}
  cValuePointer Clone() const override;
  // The name, "(#", the channel, ")"; empty when the channel has no value.
  wxString GetName() const override;

  // Accepts a cVTChannel or a cVTVar (not a cVTVarCh); false leaves the channel as it was.
  bool SetChannel(const cValuePointer& value);
  // NO_VALUE when the channel is empty, not a channel or names a variable without value.
  int32_t GetChannelNumber() const;

 private:
  cValuePointer channel;  // empty until set
};

class cVTText : public cVTBase {
 public:
  static constexpr int32_t kindLiteral = 0;
  static constexpr int32_t kindIdentifier = 1;
  static constexpr int32_t kindStringVariable = 2;

  cVTText(const wxString& text, int32_t kind, eValueKind valueKind = eValueKind::Text)
      : cVTBase(valueKind), text(text), kind(kind) {}

  // Writes GetText, so a string variable prints its current text.
  std::ostream& Print(std::ostream& out) const override;
  cValuePointer Clone() const override;
  virtual wxString GetText() const { return text; }
  int32_t GetKind() const { return kind; }
  // The literal's own text, to be filled in place.
  wxString& LiteralText() { return text; }

 private:
  wxString text;
  int32_t kind;
};

class cVTStringVar : public cVTText {
 public:
  cVTStringVar(const wxString& name, cVariables* scope)
      : cVTText(wxString(), kindStringVariable, eValueKind::StringVar), name(name), scope(scope) {}

  cValuePointer Clone() const override;
  wxString GetText() const override;

  const wxString& GetName() const { return name; }
  // Assigns any text value; anything else is reported on stdout and dropped.
  void SetValue(const cValuePointer& value) const;

 private:
  wxString name;      // without the leading "&"
  cVariables* scope;  // not owned
};

class cVTToken : public cVTBase {
 public:
  cVTToken(int32_t code, int32_t line) : cVTBase(eValueKind::Token), code(code), line(line) {}
  std::ostream& Print(std::ostream& out) const override;
  cValuePointer Clone() const override;
  int32_t GetCode() const { return code; }
  int32_t GetLine() const { return line; }

 private:
  int32_t code;  // a token id of the scanner
  int32_t line;
};

class cVTChannel : public cVTBase {
 public:
  explicit cVTChannel(int32_t number) : cVTBase(eValueKind::Channel), number(number) {}
  std::ostream& Print(std::ostream& out) const override;
  cValuePointer Clone() const override;
  int32_t GetNumber() const { return number; }

 private:
  int32_t number;
};

// The value as a number (a literal or a numeric variable), else null.
inline const cVTNumberBase* AsNumber(const cVTBase* value) {
  if (value == nullptr) return nullptr;
  eValueKind kind = value->Kind();
  bool number = kind == eValueKind::Number || kind == eValueKind::Var || kind == eValueKind::VarCh;
  return number ? static_cast<const cVTNumberBase*>(value) : nullptr;
}
// The value as a numeric variable, with or without a channel, else null.
inline const cVTVarBase* AsNumericVariable(const cVTBase* value) {
  bool var = value != nullptr && (value->Kind() == eValueKind::Var || value->Kind() == eValueKind::VarCh);
  return var ? static_cast<const cVTVarBase*>(value) : nullptr;
}
// The value as a text (a literal, an identifier or a string variable), else null.
inline const cVTText* AsText(const cVTBase* value) {
  bool text = value != nullptr && (value->Kind() == eValueKind::Text || value->Kind() == eValueKind::StringVar);
  return text ? static_cast<const cVTText*>(value) : nullptr;
}
inline const cVTStringVar* AsStringVariable(const cVTBase* value) {
  return value != nullptr && value->Kind() == eValueKind::StringVar ? static_cast<const cVTStringVar*>(value) : nullptr;
}
