// What a logger program can name: the predefined settings and values with their codes, the program's own
// variables in registers 90 to 118, and the compile-time register stack of expression registers 0 to 89.
#pragma once
#include <wx/string.h>

#include <cstdint>
#include <map>

struct SarnPredefined {
  int32_t kind = 0;  // 0 not predefined, 1 a setting (read and write), 2 a value (read only)
  int32_t code = 0;  // the 16-bit operand of GET, SET and their kin
};

struct SarnPredefinedRow {
  const char* name;
  int32_t kind;
  int32_t code;
  int32_t valueType;  // the value-type id whose internal name this is; 0 for settings and computed values
};

// The rows that fill the predefined table, in the order of their codes within each group.
const SarnPredefinedRow* SarnPredefinedRows(size_t& count);

// The program-wide table of predefined names, filled by the first compiler that finds it empty.
void InitSarnPredefinedVariables();
bool IsSarnPredefinedTableEmpty();
SarnPredefined LookupSarnPredefined(const wxString& name);

struct SarnOperand {
  wxString name;
  int32_t kind = 3;         // 0 user variable, 1 predefined setting, 2 predefined value, 3 not valid
  int32_t channelKind = 0;  // 0 none, 1 a number, 2 a variable's register, 3 not valid
  int32_t reg = 0;          // the user variable's register or the predefined code
  int32_t channel = 0;      // the channel number or the register that holds it
};

class cSarnVariables {
 public:
  virtual ~cSarnVariables() = default;

  bool IsKnownVariable(const wxString& name) const;
  // A predefined name's code, a user variable's register, else -1.
  int32_t GetRegister(const wxString& name) const;
  // A known name's register; a new one gets the next register while there is room, else -1.
  int32_t AddVariable(const wxString& name);
  int32_t GetCount() const { return count; }

 private:
  int32_t firstRegister = 90;
  int32_t capacity = 30;
  int32_t count = 0;
  std::map<wxString, int32_t> names;
};

class cSarnBatchVariables : public cSarnVariables {
 public:
  SarnOperand ResolveOperand(const wxString& reference) const;

  // The register number is the stack position: push gives the new top, or -1 when the stack is full.
  int32_t PushRegister();
  // The top before the pop; -1 on an empty stack.
  int32_t PopRegister();
  int32_t TopRegister() const { return registerCounter; }

  // Takes the next label number.
  int32_t NewLabel() { return labelCounter++; }
  int32_t GetLabelCounter() const { return labelCounter; }

  // Appends to the operand's code the operation in place on the top register; on an empty stack the code is
  // emptied and the result false. The code grows where it is: an expression's text is never copied whole.
  bool AppendUnaryOp(wxString& code, const wxString& mnemonic, const wxString& tag) const;
  // Appends to the left operand's code the right one's and the operation that combines the two top registers
  // into the lower one, releasing the upper; with fewer than two the code is emptied and the result false.
  bool AppendBinaryOp(wxString& code, const wxString& mnemonic, const wxString& rightCode, const wxString& tag);
  // Leaves the smaller of the two top registers in the lower one, releasing the upper.
  wxString EmitKeepSmaller(const wxString& tag);

 private:
  int32_t registerCounter = -1;
  int32_t registerLimit = 90;
  int32_t labelCounter = 0;
};
